/*
 * Runs Xvfb, and openbox on it when asked, as child processes and ends them again. start() forks
 * the server and learns its display number through a pipe; useForQt() and startWindowManager() use
 * that number and so come after it. A pid of -1 stands for no child, and endChild() restores it
 * after reaping, so stop() may run by hand and again from the destructor.
 */
#include "xvfb_server.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

XvfbServer::~XvfbServer() { stop(); }

bool XvfbServer::start(const QString &screenSize, QString *why, int limitMs)
{
    auto fail = [why](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return fail(QStringLiteral("no pipe"));
    // "1280x800" becomes "1280x800x24", with a colour depth of 24 bits. Both strings are made
    // before the fork, so the child has nothing to allocate.
    const QByteArray size = screenSize.toLatin1() + "x24";
    const QByteArray fd = QByteArray::number(fds[1]);
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return fail(QStringLiteral("fork failed"));
    }
    if (pid == 0) {
        // The child keeps only the write end, across exec.
        fcntl(fds[1], F_SETFD, 0);
        const int devnull = open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            dup2(devnull, STDIN_FILENO);
            dup2(devnull, STDOUT_FILENO);
            dup2(devnull, STDERR_FILENO);
        }
        execlp("Xvfb", "Xvfb", "-displayfd", fd.constData(), "-screen", "0", size.constData(), "-nolisten", "tcp",
               "-noreset", static_cast<char *>(nullptr));
        // Reached only when exec failed. _exit skips the exit handlers and buffers copied from the
        // parent, and it closes the pipe, which ends the parent's wait at once.
        _exit(127);
    }
    // If the parent kept its write end, read() would not report the end of the pipe when Xvfb
    // dies, and the loop would wait out the whole limit.
    close(fds[1]);
    m_pid = pid;

    // Xvfb writes its display number and a line break once it accepts clients.
    QByteArray number;
    QElapsedTimer clock;
    clock.start();
    while (!number.endsWith('\n')) {
        // Worked out anew in each round, so bytes that trickle in and interrupted polls do not
        // stretch the limit.
        const qint64 left = limitMs - clock.elapsed();
        if (left <= 0)
            break;
        pollfd p{fds[0], POLLIN, 0};
        const int ready = poll(&p, 1, int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        char c;
        const ssize_t n = read(fds[0], &c, 1);
        if (n <= 0)
            break;
        number.append(c);
    }
    close(fds[0]);
    if (!number.endsWith('\n')) {
        stop();
        return fail(QStringLiteral("Xvfb did not start (is it installed?)"));
    }
    // "99" and a line break become ":99".
    m_display = ':' + number.trimmed();
    return true;
}

void XvfbServer::useForQt() const
{
    qputenv("DISPLAY", m_display);
    qputenv("QT_QPA_PLATFORM", "xcb");
}

namespace {
// Ends a child: SIGTERM, and SIGKILL when it has not left after two seconds.
void endChild(pid_t &pid)
{
    // Needed before kill(), which takes 0 as the caller's process group and -1 as every process it
    // may signal.
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        // waitpid also reaps the child, so no zombie is left; 200 rounds of 10 ms make the two
        // seconds.
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;
            return;
        }
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}
} // namespace

bool XvfbServer::startWindowManager(QString *why, int limitMs)
{
    auto fail = [why](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (m_pid <= 0)
        return fail(QStringLiteral("no X server"));
    // Openbox runs its start-up command once it manages the screen: the
    // command leaves a file behind.
    QTemporaryDir dir;
    if (!dir.isValid())
        return fail(QStringLiteral("no temporary directory"));
    const QByteArray ready = QFile::encodeName(dir.filePath(QStringLiteral("ready")));
    // openbox splits this command into words, and the quotes keep a path with blanks whole.
    const QByteArray startup = "touch '" + ready + "'";
    const pid_t pid = fork();
    if (pid < 0)
        return fail(QStringLiteral("fork failed"));
    if (pid == 0) {
        const int devnull = open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            dup2(devnull, STDIN_FILENO);
            dup2(devnull, STDOUT_FILENO);
            dup2(devnull, STDERR_FILENO);
        }
        setenv("DISPLAY", m_display.constData(), 1);
        execlp("openbox", "openbox", "--sm-disable", "--startup", startup.constData(), static_cast<char *>(nullptr));
        _exit(127);
    }
    m_windowManager = pid;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < limitMs) {
        if (QFile::exists(QFile::decodeName(ready)))
            return true;
        // Gone before the file appeared, for example because exec failed. It is reaped here, so
        // the pid is cleared: the system may give that number to another process, which stop()
        // would then signal.
        if (waitpid(m_windowManager, nullptr, WNOHANG) == m_windowManager) {
            m_windowManager = -1;
            return fail(QStringLiteral("openbox did not start (is it installed?)"));
        }
        usleep(20000);
    }
    // Only the window manager is ended; the server keeps running, and the caller may try again.
    endChild(m_windowManager);
    return fail(QStringLiteral("openbox did not take the screen in time"));
}

void XvfbServer::stop()
{
    // The manager goes first, while its server is still there, so it can leave on SIGTERM instead
    // of losing its connection.
    endChild(m_windowManager);
    endChild(m_pid);
}
