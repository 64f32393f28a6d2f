#pragma once

#include <memory>

class MainWindow;
class TerminationSignals;

// The running program: registers the native services, opens the window and
// runs start-up; SIGTERM and SIGINT quit the event loop as closing the window
// does. After the loop, everything is torn down in order while the
// application object is still alive.
class HostSession {
public:
    HostSession();
    ~HostSession();

    // The organisation and program names the data folder is named after;
    // before any path is asked for.
    static void nameProgram();

    MainWindow *window() const { return m_window.get(); }
    // Starts the library, and shows the window once it has content to show.
    void start();
    // Runs the event loop, then shuts down. Answers the loop's exit code.
    int exec();
    // The window first (its pages end their waits), then the library's end.
    // Runs once; the destructor runs it if nobody did.
    void shutdown();

private:
    std::unique_ptr<TerminationSignals> m_signals;
    std::unique_ptr<MainWindow> m_window;
    bool m_shutDown = false;
};
