#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM and SIGINT (log-out, Ctrl+C) into a Qt signal on the event
// loop. The handler only writes the signal number into a pipe; a socket
// notifier reads it on the loop, where quitting is safe. One instance at a
// time; its destruction restores the default handlers.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    // False when the pipe or the handlers could not be set up.
    bool isActive() const { return m_notifier != nullptr; }

signals:
    void received(int signalNumber);

private:
    void drain();

    int m_readFd = -1;
    int m_writeFd = -1;
    QSocketNotifier *m_notifier = nullptr;
};
