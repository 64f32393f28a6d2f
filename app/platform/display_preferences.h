#pragma once

#include <QObject>

// The platform's motion and display settings.
class DisplayPreferences : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool reduceMotion() const = 0;
    virtual bool darkMode() const = 0;
    virtual double textScale() const = 0;
    // Whether the window system blends a translucent window with what lies
    // under it. Not on X11 without a compositing manager: there the clear
    // corners of a rounded popup would show black.
    virtual bool blendsTranslucentWindows() const { return true; }

signals:
    void changed();
};
