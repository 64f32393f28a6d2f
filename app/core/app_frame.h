#pragma once

#include <QPointer>
#include <QWidget>

// The window's content: shows one application widget at a time (the root
// view, or the start-up failure application) and reports the first frame.
class AppFrame : public QWidget {
    Q_OBJECT
public:
    explicit AppFrame(QWidget *parent = nullptr);

    // Replaces the shown application; the frame takes ownership.
    void setApplication(QWidget *application);
    QWidget *application() const { return m_application; }

signals:
    // After the first frame of whichever application is shown first.
    void firstFrame();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_application;
    bool m_firstFrameDrawn = false;
};
