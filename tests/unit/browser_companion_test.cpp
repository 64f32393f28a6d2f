/*
 * Follows the companion's status through stop(), which reports signed-out, then stopped, and
 * raises the generation by one. The tests collect the status at each change signal, so they see
 * the passing states as well as the last one. The service is one shared instance, and init()
 * resets it before each test so that the generation counts start afresh.
 */
#include "services/browser_companion.h"

#include "coro_test.h"

#include <QTest>

class BrowserCompanionTest : public QObject {
    Q_OBJECT

private slots:
    void init() { BrowserCompanionChatService::resetForTests(); }

    void stopPassesThroughSignedOutBackToStopped()
    {
        BrowserCompanionChatService &service = BrowserCompanionChatService::instance();
        BrowserCompanionRuntime &runtime = service.runtime();
        QStringList seen;
        connect(&runtime, &ChangeNotifier::changed, this, [&] { seen << runtime.status(); });
        awaitTask(service.stop());
        QCOMPARE(seen, (QStringList{"signed-out", "stopped"}));
        QCOMPARE(runtime.status(), QStringLiteral("stopped"));
        QCOMPARE(service.generation(), 1);
    }

    void stopsMadeAtOnceRunOneAfterTheOther()
    {
        BrowserCompanionChatService &service = BrowserCompanionChatService::instance();
        BrowserCompanionRuntime &runtime = service.runtime();
        QStringList seen;
        connect(&runtime, &ChangeNotifier::changed, this, [&] { seen << runtime.status(); });
        // Both tasks are created before either is awaited. If they overlapped, signed-out could
        // appear twice in a row.
        auto first = service.stop();
        auto second = service.stop();
        awaitTask(std::move(first));
        awaitTask(std::move(second));
        QCOMPARE(seen, (QStringList{"signed-out", "stopped", "signed-out", "stopped"}));
        QCOMPARE(service.generation(), 2);
    }
};

QTEST_MAIN(BrowserCompanionTest)
#include "browser_companion_test.moc"
