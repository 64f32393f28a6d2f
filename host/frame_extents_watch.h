#pragma once

#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <optional>

class QWidget;

// The frame the window manager draws around a window, as it publishes it
// (on X11, _NET_FRAME_EXTENTS), and when it changes. Qt keeps the extents it
// read after the window's last configuration and reports no change of its
// own, while a window manager may publish new extents after the move that
// comes with them (leaving full screen, for one): read here, they are never
// older than the window manager's. Nothing on other platforms.
class FrameExtentsWatch : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit FrameExtentsWatch(QWidget *window);
    ~FrameExtentsWatch() override;

    // The published extents; none where there are none (yet) or the
    // platform has no such thing.
    std::optional<QMargins> extents() const;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

signals:
    // The window manager published new extents.
    void changed();

private:
    QPointer<QWidget> m_window;
    std::uint32_t m_atom = 0;
};
