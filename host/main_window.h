#pragma once

#include <QWidget>

class AppFrame;
class MethodChannel;

// The one application window: 920 wide, as tall as the screen's visible area,
// not resizable, and the host end of the updater channel.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *kUpdaterChannel = "com.zarqelin.ai/updater";
    static constexpr int kQuitDelayMs = 300;

    explicit MainWindow(QWidget *parent = nullptr);
    AppFrame *frame() const { return m_frame; }
    MethodChannel *updaterChannel() const { return m_updaterChannel; }

protected:
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QRectF visibleArea() const;
    void fitToVisibleArea();

    AppFrame *m_frame = nullptr;
    MethodChannel *m_updaterChannel = nullptr;
    bool m_constraining = false;
};
