#pragma once

#include <QMargins>
#include <QWidget>

#include <optional>

class AppFrame;
class FrameExtentsWatch;
class MethodChannel;

// The one application window: 920 wide, as tall as the screen's visible area,
// not resizable, and the host end of the updater channel.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *kUpdaterChannel = "com.zarqelin.ai/updater";
    static constexpr int kQuitDelayMs = 300;
    // How long the window waits for its first content before it shows the
    // opening picture instead.
    static constexpr int kFirstContentWaitMs = 400;

    explicit MainWindow(QWidget *parent = nullptr);
    AppFrame *frame() const { return m_frame; }
    // Shows the window once the frame holds an application, so its first
    // picture is the application's; after waitMs without one it shows
    // anyway, with the frame's opening picture.
    void showWhenReady(int waitMs = kFirstContentWaitMs);
    MethodChannel *updaterChannel() const { return m_updaterChannel; }
    // Brings the window in front of the others and gives it the focus,
    // from the task bar if it was minimised. A window not yet shown shows
    // itself once it has content.
    void comeForward();

protected:
    void changeEvent(QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QRectF visibleArea() const;
    // What the window manager's frame adds on each side; none before it
    // has framed the window.
    QMargins frameExtents() const;
    void fitToVisibleArea();

    AppFrame *m_frame = nullptr;
    MethodChannel *m_updaterChannel = nullptr;
    FrameExtentsWatch *m_frameExtents = nullptr;
    bool m_constraining = false;
    // Where the frame opens, until the window manager has framed the window.
    std::optional<int> m_openingFrameX;
};
