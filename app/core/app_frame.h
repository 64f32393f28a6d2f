#pragma once

#include <QPointer>
#include <QWidget>

// The window's content: shows one application widget at a time (the root
// view, or the start-up failure application) and reports the first frame.
// Until the first application arrives it shows the splash's opening picture
// (the splash's page in the theme start-up resolves), never a blank window.
class AppFrame : public QWidget {
    Q_OBJECT
public:
    explicit AppFrame(QWidget *parent = nullptr);

    // Replaces the shown application; the frame takes ownership.
    void setApplication(QWidget *application);
    QWidget *application() const { return m_application; }

    // Whether the opening picture is dark: the configured theme mode, or the
    // platform's for the system mode.
    static bool openingPictureIsDark();

signals:
    // After the first frame of whichever application is shown first.
    void firstFrame();
    // Another application is shown.
    void applicationChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_application;
    bool m_firstFrameDrawn = false;
};
