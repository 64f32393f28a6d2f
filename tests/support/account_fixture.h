#pragma once

#include "coro_test.h"
#include "fast_auth_timings.h"
#include "services/agent_session_manager.h"
#include "services/auth_service.h"
#include "services/browser_companion.h"
#include "test_environment.h"

#include <QObject>

// Fakes for sign-out and deletion tests with one log that every fake and
// clean-up step writes to, in the order things happened: "cloud:<call>",
// "google:<call>", "web:<step>", "companion:<status>", "closeAll" (the
// assistant tabs closed), and preference writes as "key=value" / "-key". One
// cached notebook address is stored from the start, so its removal
// ("-" + kCachedAddressKey) marks where the cached addresses are dropped.
struct AccountFixture {
    static constexpr const char *kCachedAddressKey = "zq_assigned_notebook_v1_ana@mail.test|n1";

    TestEnvironment env;
    QStringList log;
    AuthTimings timings = fastAuthTimings();
    QObject context;

    AccountFixture()
    {
        AuthService::setTimingsForTests(timings);
        env.auth->eventLog = &log;
        env.google->eventLog = &log;
        env.web->eventLog = &log;
        env.preferences->sharedWriteLog = &log;
        store(QString::fromLatin1(kCachedAddressKey), QStringLiteral("https://notebook.test/notebook/n1"));
        QObject::connect(&AgentSessionManager::instance(), &ChangeNotifier::changed, &context,
                         [this] { log << QStringLiteral("closeAll"); });
        BrowserCompanionRuntime &runtime = BrowserCompanionChatService::instance().runtime();
        QObject::connect(&runtime, &ChangeNotifier::changed, &context,
                         [this, &runtime] { log << QStringLiteral("companion:") + runtime.status(); });
    }

    void applyTimings() { AuthService::setTimingsForTests(timings); }
    void startCloud() { awaitTask(env.cloud->initializeDefault()); }
    void store(const QString &key, const QVariant &value) { env.preferences->values.insert(key, value); }
    bool stored(const QString &key) const { return env.preferences->values.contains(key); }

    // The entries of the log that start with one of `prefixes`.
    QStringList logOf(const QStringList &prefixes) const
    {
        QStringList picked;
        for (const QString &entry : log) {
            for (const QString &p : prefixes) {
                if (entry.startsWith(p)) {
                    picked << entry;
                    break;
                }
            }
        }
        return picked;
    }
};
