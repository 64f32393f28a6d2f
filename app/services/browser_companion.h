#pragma once

#include "base/async.h"
#include "core/notifier.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>

// The companion channel's runtime. Nothing in this build starts it; sign-out
// and account deletion stop it.
class BrowserCompanionRuntime : public ChangeNotifier {
    Q_OBJECT
public:
    using ChangeNotifier::ChangeNotifier;

    QString status() const { return m_status; }
    int pendingJobs() const { return m_pendingJobs.size(); }

    // Queued after any earlier operation; forgets every pending job and passes
    // through "signed-out" back to "stopped". Never fails.
    QCoro::Task<void> stop();

private:
    void setStatus(const QString &status);

    QString m_status = QStringLiteral("stopped");
    QHash<QString, QString> m_pendingJobs;
    zq::SerialQueue m_chain;
};

class BrowserCompanionChatService {
public:
    static BrowserCompanionChatService &instance();

    BrowserCompanionRuntime &runtime();
    int generation() const { return m_generation; }
    int conversationCount() const { return m_conversations.size(); }

    // Raises the generation, forgets every conversation and stops the runtime.
    QCoro::Task<void> stop();

    static void resetForTests();

private:
    std::unique_ptr<BrowserCompanionRuntime> m_runtime;
    QHash<QString, QString> m_conversations;
    int m_generation = 0;
};
