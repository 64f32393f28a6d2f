/*
 * Checks how the static functions of DesktopWebViewRuntime share a preparation, clear a session
 * and hand out pages and cookies. Coroutines are run to their end with awaitTask, against the fake
 * runtime in env->web that init() renews for each test. That fake can delay, fail or stall, and it
 * records prepare calls and clear steps for the tests to compare.
 */
#include "services/desktop_web_view_runtime.h"

#include "coro_test.h"
#include "platform/native_services.h"
#include "platform/page_controller.h"
#include "test_environment.h"

#include <QTest>

class DesktopWebViewRuntimeTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;

    // Completes with the preparation's error text, or "" on success.
    static QCoro::Task<QString> outcome()
    {
        // Turning the exception into text lets a test start several tasks and compare each result
        // with QCOMPARE.
        try {
            co_await DesktopWebViewRuntime::prepare();
            co_return QString();
        } catch (const std::exception &e) {
            co_return QString::fromUtf8(e.what());
        }
    }

private slots:
    void init() { env = std::make_unique<TestEnvironment>(); }
    void cleanup() { env.reset(); }

    void callsDuringAPreparationShareIt()
    {
        env->web->delayMs = 40;
        // QCoro tasks start running when called, so both are under way before either is awaited.
        // The 40 ms delay keeps the first preparation open while the second call joins it.
        auto first = outcome();
        auto second = outcome();
        QVERIFY(DesktopWebViewRuntime::isPreparing());
        QCOMPARE(awaitTask(std::move(first)), QString());
        QCOMPARE(awaitTask(std::move(second)), QString());
        QCOMPARE(env->web->prepareCalls, 1);
        QVERIFY(!DesktopWebViewRuntime::isPreparing());

        // After it ended, the next call prepares again.
        QCOMPARE(awaitTask(outcome()), QString());
        QCOMPARE(env->web->prepareCalls, 2);
    }

    void aFailureReachesEveryWaiterAndIsForgotten()
    {
        env->web->delayMs = 20;
        env->web->fail = true;
        auto first = outcome();
        auto second = outcome();
        QCOMPARE(awaitTask(std::move(first)), QStringLiteral("runtime missing"));
        QCOMPARE(awaitTask(std::move(second)), QStringLiteral("runtime missing"));
        // Both waiters got the error from a single preparation. The failure is not kept: the next
        // call prepares again and succeeds, taking the count to 2.
        QCOMPARE(env->web->prepareCalls, 1);

        env->web->fail = false;
        QCOMPARE(awaitTask(outcome()), QString());
        QCOMPARE(env->web->prepareCalls, 2);
    }

    void clearSessionRunsEveryStepInOrder_data()
    {
        QTest::addColumn<QStringList>("failing");
        QTest::newRow("none fail") << QStringList{};
        QTest::newRow("cookies fail") << QStringList{"cookies"};
        QTest::newRow("storage unsupported") << QStringList{"storage"};
        QTest::newRow("all fail") << QStringList{"cookies", "cache", "storage"};
    }
    void clearSessionRunsEveryStepInOrder()
    {
        QFETCH(QStringList, failing);
        // Names the steps that must fail in this row; the empty set lets them all succeed.
        env->web->failingClearSteps = QSet<QString>(failing.cbegin(), failing.cend());
        env->web->cookieView.addCookie(QStringLiteral("SID"), QStringLiteral(".provider.test"));
        awaitTask(DesktopWebViewRuntime::clearSession());
        // The same log is expected in every row, so a failing step neither stops the later ones
        // nor changes their order. Clearing also has to finish without an exception, even when all
        // three steps fail.
        QCOMPARE(env->web->clearLog, (QStringList{"cookies", "cache", "storage"}));
    }

    void aStepThatHangsIsGivenUp()
    {
        // With a 20 ms limit, three steps that all run into it take about 60 ms, far below the
        // 2000 ms bound. Waiting out even one stalled step would take a minute.
        DesktopWebViewRuntime::setClearStepLimitMsForTests(20);
        env->web->clearDelayMs = 60 * 1000;
        QElapsedTimer timer;
        timer.start();
        awaitTask(DesktopWebViewRuntime::clearSession());
        QVERIFY(timer.elapsed() < 2000);
    }

    void withoutARuntimeNothingIsOffered()
    {
        // With no runtime registered, cookies() and createPage() return null, while clearing and
        // preparing still complete without an error.
        NativeServices::instance().webView.reset();
        QVERIFY(!DesktopWebViewRuntime::cookies());
        QVERIFY(!DesktopWebViewRuntime::createPage());
        awaitTask(DesktopWebViewRuntime::clearSession());
        QCOMPARE(awaitTask(outcome()), QString());
    }

    void pagesComeFromTheRegisteredRuntime()
    {
        auto page = DesktopWebViewRuntime::createPage();
        QVERIFY(page);
        QCOMPARE(env->web->pages.size(), 1);
        // Compared by address: the caller gets the runtime's own cookie view, not a copy.
        QCOMPARE(DesktopWebViewRuntime::cookies(), &env->web->cookieView);
    }
};

QTEST_MAIN(DesktopWebViewRuntimeTest)
#include "desktop_web_view_runtime_test.moc"
