/*
 * Carries a termination signal from its handler through a pipe to the event loop. The handler
 * finds the pipe's write end in a file-wide atomic, which also marks that an instance is watching.
 * The constructor stores it before installing the handler, and the destructor undoes the two in
 * reverse.
 */
#include "termination_signals.h"

#include <QDebug>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

std::atomic<int> s_writeFd{-1};

constexpr int kSignals[] = {SIGTERM, SIGINT};

extern "C" void onTerminationSignal(int signalNumber)
{
    // Only async-signal-safe calls here.
    const int savedErrno = errno;
    const int fd = s_writeFd.load();
    if (fd >= 0) {
        const unsigned char byte = static_cast<unsigned char>(signalNumber);
        // The write end is non-blocking, so a full pipe drops the byte instead of stalling the
        // handler; the bytes already waiting still wake the loop.
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

void setHandler(void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : kSignals)
        ::sigaction(signalNumber, &action, nullptr);
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent)
{
    if (s_writeFd.load() >= 0) {
        qWarning().noquote() << "[Host] Termination signals are already watched";
        return;
    }
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning().noquote() << "[Host] No pipe for termination signals; they end the process at once";
        return;
    }
    m_readFd = fds[0];
    m_writeFd = fds[1];
    m_notifier = new QSocketNotifier(m_readFd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::drain);
    s_writeFd.store(m_writeFd);
    setHandler(onTerminationSignal);
}

TerminationSignals::~TerminationSignals()
{
    if (!m_notifier)
        return;
    // Default handlers first, so no handler writes to a closed descriptor.
    setHandler(SIG_DFL);
    s_writeFd.store(-1);
    delete m_notifier;
    ::close(m_readFd);
    ::close(m_writeFd);
}

void TerminationSignals::drain()
{
    unsigned char buffer[16];
    int first = 0;
    ssize_t n;
    // Reads until the pipe is empty, as the notifier fires again while bytes remain; signals that
    // arrive together, say 15 then 2, emit received(15) once.
    while ((n = ::read(m_readFd, buffer, sizeof buffer)) > 0) {
        if (!first)
            first = buffer[0];
    }
    if (first)
        emit received(first);
}
