#pragma once

#include <QWidget>

class ZQText;

// Shown in place of a view that failed to build: one short centred text, in
// grey that follows the system's brightness (the app's theme may be what
// failed), always left to right.
class ReleaseErrorSurface : public QWidget {
    Q_OBJECT
public:
    explicit ReleaseErrorSurface(QWidget *parent = nullptr);

    static QColor textColor(bool systemDark);
    ZQText *textView() const { return m_text; }

    // Start-up makes this the error view of the whole process once the cloud
    // back end is up; before that, views fall back to their own handling.
    static void install();
    static bool installed();
    static void resetForTests();

private:
    ZQText *m_text = nullptr;
};
