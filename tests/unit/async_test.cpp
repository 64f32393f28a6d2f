#include "core/async.h"
#include "coro_test.h"

#include <QTest>
#include <stdexcept>

class AsyncTest : public QObject {
    Q_OBJECT

    static QCoro::Task<int> slowValue(int ms, int value, bool *finished)
    {
        co_await zq::delay(ms);
        *finished = true;
        co_return value;
    }
    static QCoro::Task<void> failing()
    {
        co_await zq::delay(5);
        throw std::runtime_error("boom");
    }

private slots:
    void valueArrivesBeforeLimit()
    {
        bool finished = false;
        const auto v = awaitTask(zq::withTimeout(slowValue(5, 42, &finished), 1000));
        QVERIFY(v.has_value());
        QCOMPARE(*v, 42);
    }

    void limitEndsTheWaitButNotTheWork()
    {
        bool finished = false;
        QElapsedTimer t;
        t.start();
        const auto v = awaitTask(zq::withTimeout(slowValue(200, 1, &finished), 20));
        QVERIFY(!v.has_value());
        QVERIFY(t.elapsed() < 150);
        QVERIFY(!finished);
        QTRY_VERIFY_WITH_TIMEOUT(finished, 2000);
    }

    void errorsReachTheCaller()
    {
        bool threw = false;
        auto probe = [&]() -> QCoro::Task<void> {
            try {
                co_await zq::withTimeout(failing(), 1000);
            } catch (const std::runtime_error &) {
                threw = true;
            }
        };
        awaitTask(probe());
        QVERIFY(threw);
    }

    void orThrowVariantThrowsTimeout()
    {
        bool timedOut = false;
        bool finished = false;
        auto probe = [&]() -> QCoro::Task<void> {
            try {
                co_await zq::withTimeoutOrThrow(slowValue(200, 1, &finished), 10);
            } catch (const TimeoutError &) {
                timedOut = true;
            }
        };
        awaitTask(probe());
        QVERIFY(timedOut);
    }

    void serialQueueRunsJobsOneAfterAnother()
    {
        zq::SerialQueue queue;
        QStringList log;
        auto job = [&](QString name, int ms) {
            return queue.run<void>([&log, name, ms]() -> QCoro::Task<void> {
                log << name + QStringLiteral(":start");
                co_await zq::delay(ms);
                log << name + QStringLiteral(":end");
            });
        };
        // The first job is the slowest; the others must still wait for it.
        auto a = job(QStringLiteral("a"), 40);
        auto b = job(QStringLiteral("b"), 1);
        auto c = job(QStringLiteral("c"), 1);
        awaitTask(std::move(c));
        QCOMPARE(log, (QStringList{"a:start", "a:end", "b:start", "b:end", "c:start", "c:end"}));
        QVERIFY(!queue.busy());
    }
};

QTEST_MAIN(AsyncTest)
#include "async_test.moc"
