/*
 * Copies Qt's log messages into a file while they still reach the handler that was installed
 * before.
 */
#include "log_capture.h"

#include <cstdio>
#include <cstdlib>

namespace {
// Qt's message handler is a plain function pointer and carries no object, so handle() finds the
// live capture here.
LogCapture *g_capture = nullptr;
QtMessageHandler g_previous = nullptr;
} // namespace

LogCapture::LogCapture(const QString &path) : m_file(path)
{
    // When the file does not open, Qt's handler stays as it was and addLine() drops what it is
    // given.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    g_capture = this;
    g_previous = qInstallMessageHandler(&LogCapture::handle);
    m_previous = g_previous;
}

LogCapture::~LogCapture()
{
    // A capture that never opened its file has no handler to put back.
    if (g_capture != this)
        return;
    qInstallMessageHandler(m_previous);
    g_capture = nullptr;
    g_previous = nullptr;
}

void LogCapture::addLine(const QString &line)
{
    if (!m_file.isOpen())
        return;
    m_file.write(line.toUtf8());
    m_file.write("\n");
    m_file.flush(); // a run that ends badly still leaves what it logged
}

void LogCapture::addConsoleMessage(int level, const QString &message, int line, const QString &source)
{
    addLine(QStringLiteral("[console:%1] %2:%3 %4").arg(level).arg(source).arg(line).arg(message));
}

void LogCapture::handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (g_capture)
        g_capture->addLine(message);
    if (g_previous) {
        g_previous(type, context, message);
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        if (type == QtFatalMsg)
            std::abort();
    }
}
