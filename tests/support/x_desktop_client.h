#pragma once

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QStringList>

#include <cstdint>

struct xcb_connection_t;

// A client of its own on an X server, as a pager, a task bar or wmctrl would
// be: it reads what the window manager publishes about the windows it
// manages and asks it for state changes, so a test sees and drives a window
// the way the desktop does, whichever process the window belongs to.
class XDesktopClient {
public:
    using Window = std::uint32_t;

    XDesktopClient() = default;
    ~XDesktopClient();
    XDesktopClient(const XDesktopClient &) = delete;
    XDesktopClient &operator=(const XDesktopClient &) = delete;

    // Connects to the display (":N"). False when the server cannot be reached.
    bool connect(const QByteArray &display);

    // The windows the window manager manages, oldest first.
    QList<Window> managedWindows() const;
    // Those of them that belong to the process (by _NET_WM_PID).
    QList<Window> windowsOfProcess(qint64 pid) const;
    // The window the window manager holds active; 0 for none.
    Window activeWindow() const;
    // The window's title (_NET_WM_NAME).
    QString title(Window window) const;
    // Its _NET_WM_STATE atoms by name ("_NET_WM_STATE_FULLSCREEN", ...).
    QStringList states(Window window) const;
    // Whether it is iconified (WM_STATE).
    bool isIconic(Window window) const;
    // The window's own area, and that of its frame (the window manager's
    // decoration around it), in root coordinates.
    QRect geometry(Window window) const;
    QRect frameGeometry(Window window) const;

    // Asks the window manager to add a _NET_WM_STATE ("_NET_WM_STATE_FULLSCREEN")
    // or two at once, as a user's key binding or wmctrl -b add does.
    void addStates(Window window, const QByteArray &first, const QByteArray &second = {});
    // Asks the window manager to move the window's frame to (x, y), as the
    // end of a drag by the title bar does.
    void moveFrame(Window window, int x, int y);
    void iconify(Window window);
    // Asks the window manager to close the window (_NET_CLOSE_WINDOW), as the
    // title bar's close button does.
    void close(Window window);

private:
    std::uint32_t atom(const QByteArray &name) const;
    Window root() const;
    Window topLevelOf(Window window) const;
    QList<std::uint32_t> cardinals(Window window, const QByteArray &property, std::uint32_t type) const;
    void sendToRoot(Window window, const QByteArray &type, const std::uint32_t (&data)[5]);

    xcb_connection_t *m_connection = nullptr;
    Window m_root = 0;
};
