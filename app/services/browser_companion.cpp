/*
 * Stops the companion channel in two layers. The chat service raises its generation and drops its
 * conversations first, then awaits the runtime's own stop, which runs as one step of the runtime's
 * serial queue. The runtime is made on first use, so a stop creates one when none exists yet.
 */
#include "services/browser_companion.h"

#include <QDebug>

void BrowserCompanionRuntime::setStatus(const QString &status)
{
    if (status == m_status)
        return;
    m_status = status;
    emit changed();
}

QCoro::Task<void> BrowserCompanionRuntime::stop()
{
    try {
        // A named function, not a converted temporary: GCC 12 destroys such
        // coroutine arguments twice.
        std::function<QCoro::Task<void>()> step = [this]() -> QCoro::Task<void> {
            m_pendingJobs.clear();
            // Starting from "stopped", listeners get changed() twice here: setStatus() skips only
            // a value equal to the current one, and both of these differ from the one before.
            setStatus(QStringLiteral("signed-out"));
            setStatus(QStringLiteral("stopped"));
            co_return;
        };
        co_await m_chain.run<void>(std::move(step));
    } catch (...) {
        qDebug().noquote() << "[BrowserCompanion] Stop step failed";
    }
}

BrowserCompanionChatService &BrowserCompanionChatService::instance()
{
    static BrowserCompanionChatService service;
    return service;
}

BrowserCompanionRuntime &BrowserCompanionChatService::runtime()
{
    if (!m_runtime)
        m_runtime = std::make_unique<BrowserCompanionRuntime>();
    return *m_runtime;
}

QCoro::Task<void> BrowserCompanionChatService::stop()
{
    ++m_generation;
    m_conversations.clear();
    co_await runtime().stop();
}

void BrowserCompanionChatService::resetForTests()
{
    BrowserCompanionChatService &s = instance();
    s.m_runtime.reset();
    s.m_conversations.clear();
    s.m_generation = 0;
}
