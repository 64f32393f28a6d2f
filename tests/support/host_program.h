#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

#include <sys/types.h>

// The program itself (Zarqelin_AI, built beside the tests) in a process of
// its own, under a home folder of the test's: its data, settings and caches
// go there, its local sockets to a runtime folder inside it. Everything it
// logs is kept. A program still running when this ends is killed.
class HostProgram {
public:
    explicit HostProgram(QString home);
    ~HostProgram();
    HostProgram(const HostProgram &) = delete;
    HostProgram &operator=(const HostProgram &) = delete;

    static QString path();
    // The data folder the program uses under a home folder.
    static QString dataFolder(const QString &home);

    // Before start: runs the program on that X server (":N") rather than the
    // tests' platform, or under another file mode mask.
    void useDisplay(const QByteArray &display) { m_display = display; }
    void useUmask(mode_t mask) { m_umask = int(mask); }
    void setVariable(const QString &name, const QString &value) { m_environment.insert(name, value); }

    bool start();
    qint64 pid() const { return m_process.processId(); }
    bool isRunning() const { return m_process.state() == QProcess::Running; }

    // Waits (at most limitMs) until the program has logged a line holding
    // `text`. False when it did not, or ended first.
    bool waitForLog(const QByteArray &text, int limitMs);
    // What it logged so far.
    QByteArray log();
    // Whether the log holds a report of the sanitizers.
    bool logHasSanitizerReport();

    void sendSignal(int signalNumber);
    // Waits (at most limitMs) until the program has ended.
    bool waitForExit(int limitMs);
    // Its exit status once it ended by itself; -1 when a signal ended it.
    int exitCode() const;

private:
    void readLog();

    QString m_home;
    QByteArray m_display;
    int m_umask = -1;
    QProcessEnvironment m_environment;
    QProcess m_process;
    QByteArray m_log;
};
