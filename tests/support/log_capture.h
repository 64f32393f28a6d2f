#pragma once

#include <QFile>
#include <QString>

// Everything a run logs, written line by line to one file as it happens: the
// application's log lines (through Qt's message handler, which still passes
// them on to the handler before it) and what pages write to their consoles.
// One at a time per process.
class LogCapture {
public:
    explicit LogCapture(const QString &path);
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    bool isOpen() const { return m_file.isOpen(); }
    // One console message of a page, as "[console] <source>:<line> <message>".
    void addConsoleMessage(int level, const QString &message, int line, const QString &source);
    void addLine(const QString &line);

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message);

    QFile m_file;
    QtMessageHandler m_previous = nullptr;
};
