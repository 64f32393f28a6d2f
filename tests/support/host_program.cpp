#include "host_program.h"

#include "test_paths.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include <algorithm>

#include <csignal>
#include <sys/stat.h>

HostProgram::HostProgram(QString home) : m_home(std::move(home)), m_environment(QProcessEnvironment::systemEnvironment())
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
}

HostProgram::~HostProgram()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(10000);
}

QString HostProgram::path() { return TestPaths::siblingProgram(QStringLiteral("../host/Zarqelin_AI")); }

QString HostProgram::dataFolder(const QString &home)
{
    return home + QStringLiteral("/.local/share/Zarqelin/Zarqelin AI");
}

bool HostProgram::start()
{
    QProcessEnvironment environment = m_environment;
    // Every folder the program uses follows from the home folder.
    for (const char *variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        environment.remove(QString::fromLatin1(variable));
    environment.insert(QStringLiteral("HOME"), m_home);
    const QString runtime = m_home + QStringLiteral("/run");
    QDir().mkpath(runtime);
    ::chmod(QFile::encodeName(runtime).constData(), S_IRWXU);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    if (!m_display.isEmpty()) {
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_display));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    }
    m_process.setProcessEnvironment(environment);
    if (m_umask >= 0) {
        const mode_t mask = mode_t(m_umask);
        m_process.setChildProcessModifier([mask] { ::umask(mask); });
    }
    m_process.start(path(), {});
    return m_process.waitForStarted(10000);
}

void HostProgram::readLog() { m_log += m_process.readAll(); }

bool HostProgram::waitForLog(const QByteArray &text, int limitMs)
{
    QDeadlineTimer deadline(limitMs);
    for (;;) {
        readLog();
        if (m_log.contains(text))
            return true;
        if (m_process.state() != QProcess::Running || deadline.hasExpired())
            return false;
        m_process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
    }
}

QByteArray HostProgram::log()
{
    readLog();
    return m_log;
}

bool HostProgram::logHasSanitizerReport()
{
    const QByteArray all = log();
    return all.contains("Sanitizer") || all.contains("runtime error");
}

void HostProgram::sendSignal(int signalNumber)
{
    if (m_process.state() == QProcess::Running)
        ::kill(pid_t(m_process.processId()), signalNumber);
}

bool HostProgram::waitForExit(int limitMs)
{
    if (m_process.state() == QProcess::NotRunning)
        return true;
    const bool ended = m_process.waitForFinished(limitMs);
    readLog();
    return ended;
}

int HostProgram::exitCode() const
{
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}
