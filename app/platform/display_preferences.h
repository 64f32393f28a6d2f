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

signals:
    void changed();
};
