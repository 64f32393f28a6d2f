#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// A private X server (Xvfb) for checks that need a real one: what the X
// server shows of a window, not what the window renders for itself. Start it
// before the QApplication, so that the application connects to it.
class XvfbServer {
public:
    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer &) = delete;
    XvfbServer &operator=(const XvfbServer &) = delete;

    // Starts Xvfb with one screen of the given size and waits (at most
    // limitMs) for it to name its display. False, with the reason, when
    // Xvfb is missing or does not come up.
    bool start(const QString &screenSize, QString *why = nullptr, int limitMs = 15000);
    // ":N" once started.
    QByteArray display() const { return m_display; }
    // Sets DISPLAY and QT_QPA_PLATFORM=xcb for the application to come.
    void useForQt() const;
    // Starts a window manager (openbox) on the running server and waits (at
    // most limitMs) until it manages the screen, so that windows get frames
    // and title bars as on a desktop. False, with the reason, when openbox is
    // missing or does not come up.
    bool startWindowManager(QString *why = nullptr, int limitMs = 15000);
    // Ends the window manager, then the server.
    void stop();

private:
    pid_t m_pid = -1;
    pid_t m_windowManager = -1;
    QByteArray m_display;
};
