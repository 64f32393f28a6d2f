#include "host_session.h"

#include "main_window.h"
#include "native_registration.h"
#include "termination_signals.h"

#include "assembly/app_entry.h"

#include <QApplication>
#include <QDebug>

void HostSession::nameProgram()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Zarqelin"));
    QCoreApplication::setApplicationName(QStringLiteral("Zarqelin AI"));
}

HostSession::HostSession()
{
    nameProgram();
    registerNativeServices();
    m_window = std::make_unique<MainWindow>();
    m_signals = std::make_unique<TerminationSignals>();
    // Ends the loop like closing the window: exec() returns and the same
    // teardown follows.
    QObject::connect(m_signals.get(), &TerminationSignals::received, [](int signalNumber) {
        qDebug().noquote() << "[Host] Quitting on signal" << signalNumber;
        QCoreApplication::quit();
    });
}

HostSession::~HostSession() { shutdown(); }

void HostSession::start()
{
    zarqelinMain(m_window->frame()); // runs on its own
    // Start-up usually has the root view in place by now: the window's first
    // picture is then the splash, never an empty window.
    m_window->showWhenReady();
}

int HostSession::exec()
{
    const int code = QApplication::exec();
    shutdown();
    return code;
}

void HostSession::shutdown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    m_window.reset();
    zarqelinShutdown();
    // Signals keep quitting quietly until here.
    m_signals.reset();
}
