/*
 * Exercises the coroutine helpers: limits, delays, signal waits, the latch, completion, shared
 * load and serial queue. The common rule is that a wait must not hang: besides its normal result
 * it can end through a limit, the loss of its sender or owner, or endAllWaits(), and these last
 * ones report that the owner is gone. A limit ends the wait but not the work behind it, so cases
 * keep alive what that work uses until it has finished. record() turns the ending of a detached
 * task into a text that the case can poll.
 */
#include "base/async.h"
#include "base/completion.h"
#include "services/shared_load.h"
#include "coro_test.h"

#include <QPointer>
#include <QTest>
#include <memory>
#include <stdexcept>

// Something to wait on.
class Pinger : public QObject {
    Q_OBJECT
signals:
    void ping();
};

// Lets the enum be used as a column type in the table of endings.
Q_DECLARE_METATYPE(zq::WaitEnd)

class AsyncTest : public QObject {
    Q_OBJECT

    enum class Ending { Signal, Limit, SenderDestroyed, OwnerDestroyed, EndAllWaits };

    // Runs a task on its own and records how it ended: "done" or the error.
    static QCoro::Task<void> record(QCoro::Task<void> task, std::shared_ptr<QString> outcome)
    {
        // Callers drop the returned task, so the outcome is held through a shared pointer that the
        // running coroutine keeps alive. While the text is empty, the task has not ended.
        try {
            co_await std::move(task);
            *outcome = QStringLiteral("done");
        } catch (const OwnerGoneError &) {
            *outcome = QStringLiteral("owner gone");
        } catch (const TimeoutError &) {
            *outcome = QStringLiteral("timeout");
        }
    }

    // finished points into the caller's frame. A caller whose limit comes first must therefore
    // wait for it to turn true before it returns.
    static QCoro::Task<int> slowValue(int ms, int value, bool *finished)
    {
        co_await zq::delay(ms);
        *finished = true;
        co_return value;
    }
    static QCoro::Task<void> failing()
    {
        // The short delay makes the error come after a suspension, not during the first run of the
        // coroutine.
        co_await zq::delay(5);
        throw std::runtime_error("boom");
    }

private slots:
    void valueArrivesBeforeLimit()
    {
        bool finished = false;
        // The result is an optional: it holds the value if the work beats the limit and is empty
        // otherwise.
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
        // Well under the 200 ms of the work, so it was the 20 ms limit that ended the wait.
        QVERIFY(t.elapsed() < 150);
        QVERIFY(!finished);
        // Proves that the work went on, and keeps the flag alive until the work has written to it.
        QTRY_VERIFY_WITH_TIMEOUT(finished, 2000);
    }

    void errorsReachTheCaller()
    {
        bool threw = false;
        // A lambda coroutine reaches its captures through the lambda object, so probe is a named
        // local that lives until the task is done.
        auto probe = [&]() -> QCoro::Task<void> {
            try {
                // The work's own error must come through unchanged, not as a timeout or an empty
                // result.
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
                // This variant reports the limit as a TimeoutError, where withTimeout() returns an
                // empty result.
                co_await zq::withTimeoutOrThrow(slowValue(200, 1, &finished), 10);
            } catch (const TimeoutError &) {
                timedOut = true;
            }
        };
        awaitTask(probe());
        QVERIFY(timedOut);
        QTRY_VERIFY_WITH_TIMEOUT(finished, 2000); // the work still writes to this frame
    }

    void serialQueueRunsJobsOneAfterAnother()
    {
        zq::SerialQueue queue;
        QStringList log;
        auto job = [&](QString name, int ms) {
            // The name and delay are copied because the outer lambda has returned by the time a
            // waiting job runs; the log lives in the test's frame and can be a reference.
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
        // Waiting for the last job is enough, since it cannot start before the other two have
        // ended.
        awaitTask(std::move(c));
        QCOMPARE(log, (QStringList{"a:start", "a:end", "b:start", "b:end", "c:start", "c:end"}));
        QVERIFY(!queue.busy());
    }

    void signalWaitEndsEveryWay_data()
    {
        // The enum has no meta-type declaration, so it travels as an int and is cast back in the
        // switch.
        QTest::addColumn<int>("ending");
        QTest::addColumn<int>("limitMs");
        QTest::addColumn<zq::WaitEnd>("expected");
        QTest::newRow("signal") << int(Ending::Signal) << zq::kNoLimit << zq::WaitEnd::Signalled;
        QTest::newRow("own limit") << int(Ending::Limit) << 20 << zq::WaitEnd::TimedOut;
        QTest::newRow("sender destroyed") << int(Ending::SenderDestroyed) << zq::kNoLimit << zq::WaitEnd::OwnerGone;
        QTest::newRow("owner destroyed") << int(Ending::OwnerDestroyed) << zq::kNoLimit << zq::WaitEnd::OwnerGone;
        QTest::newRow("every wait ended") << int(Ending::EndAllWaits) << zq::kNoLimit << zq::WaitEnd::OwnerGone;
    }
    void signalWaitEndsEveryWay()
    {
        QFETCH(int, ending);
        QFETCH(int, limitMs);
        QFETCH(zq::WaitEnd, expected);
        auto sender = std::make_unique<Pinger>();
        auto owner = std::make_unique<QObject>();
        // The wait has to be in place before the switch acts, or a signal emitted there would be
        // missed.
        auto task = zq::waitForSignal(sender.get(), &Pinger::ping, limitMs, owner.get());
        auto end = std::make_shared<std::optional<zq::WaitEnd>>();
        // The callback may run after the switch, so it shares the result by pointer; an empty
        // optional means still waiting.
        task.then([end](zq::WaitEnd e) { *end = e; });

        switch (Ending(ending)) {
        case Ending::Signal:
            emit sender->ping();
            // Never resumed inside the emitter.
            QVERIFY(!*end);
            break;
        case Ending::Limit:
            // Nothing to trigger: the 20 ms limit runs out while the check below spins the event
            // loop.
            break;
        case Ending::SenderDestroyed:
            sender.reset();
            // Destroying the sender ends the wait, but the waiter resumes later from the event
            // loop, not inside the destructor.
            QVERIFY(!*end);
            break;
        case Ending::OwnerDestroyed:
            owner.reset();
            QVERIFY(!*end);
            break;
        case Ending::EndAllWaits:
            zq::endAllWaits();
            // Before it returns: nothing may be left for a loop that may not run again.
            QVERIFY(*end);
            break;
        }
        QTRY_VERIFY_WITH_TIMEOUT(end->has_value(), 2000);
        QCOMPARE(**end, expected);
    }

    void delayEndsWithItsOwner_data()
    {
        QTest::addColumn<bool>("endAll");
        QTest::newRow("owner destroyed") << false;
        QTest::newRow("every wait ended") << true;
    }
    void delayEndsWithItsOwner()
    {
        QFETCH(bool, endAll);
        auto owner = std::make_unique<QObject>();
        auto outcome = std::make_shared<QString>();
        // One minute is far beyond the 2 second check below, so the delay cannot pass by simply
        // running out.
        record(zq::delay(60000, owner.get()), outcome);
        if (endAll)
            zq::endAllWaits();
        else
            owner.reset();
        QTRY_COMPARE_WITH_TIMEOUT(*outcome, QStringLiteral("owner gone"), 2000);
    }

    void workLeftBehindByALimitStillEnds_data()
    {
        QTest::addColumn<bool>("endAll");
        QTest::newRow("its sender destroyed") << false;
        QTest::newRow("every wait ended") << true;
    }
    void workLeftBehindByALimitStillEnds()
    {
        QFETCH(bool, endAll);
        auto sender = std::make_unique<Pinger>();
        auto work = std::make_shared<QString>();
        // The pointer and the outcome are parameters, which are copied into the coroutine, so the
        // work can go on after the limit without relying on captures.
        auto waitsForPing = [](Pinger *p, std::shared_ptr<QString> outcome) -> QCoro::Task<void> {
            co_await record(zq::waitForSignalOrThrow(p, &Pinger::ping), outcome);
        };
        // For a task without a value the result is a bool, false when the limit came first.
        const bool inTime = awaitTask(zq::withTimeout(waitsForPing(sender.get(), work), 10));
        QVERIFY(!inTime);
        QVERIFY(work->isEmpty()); // the limit ended the wait, not the work
        if (endAll)
            zq::endAllWaits();
        else
            sender.reset();
        QTRY_COMPARE_WITH_TIMEOUT(*work, QStringLiteral("owner gone"), 2000);
    }

    // The shared waits: what ends them when nothing completes what they wait on.
    void sharedWaitsEnd_data()
    {
        QTest::addColumn<QString>("primitive");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QString>("expected");
        QTest::newRow("latch fired") << "latch" << "completed" << "done";
        // The latch is the one primitive here that is given an owner, so it alone has this ending.
        QTest::newRow("latch, owner destroyed") << "latch" << "owner destroyed" << "owner gone";
        QTest::newRow("latch, every wait ended") << "latch" << "every wait ended" << "owner gone";
        QTest::newRow("completion completed") << "completion" << "completed" << "done";
        QTest::newRow("completion, every wait ended") << "completion" << "every wait ended" << "owner gone";
        QTest::newRow("shared load loaded") << "shared load" << "completed" << "done";
        QTest::newRow("shared load, every wait ended") << "shared load" << "every wait ended" << "owner gone";
    }
    void sharedWaitsEnd()
    {
        QFETCH(QString, primitive);
        QFETCH(QString, ending);
        QFETCH(QString, expected);
        // Declared before the load, whose work keeps waiting on this object.
        Pinger gate;
        auto owner = std::make_unique<QObject>();
        zq::Latch latch;
        auto completion = std::make_shared<zq::Completion>();
        // Work that outlives endAllWaits() by waiting again, as a load whose
        // own waits do not end at quit would.
        auto stubborn = [&gate]() -> QCoro::Task<int> {
            try {
                co_await zq::waitForSignalOrThrow(&gate, &Pinger::ping);
                co_return 7;
            } catch (const OwnerGoneError &) {
            }
            // co_await is not allowed inside a catch handler, so the second wait has to stand
            // after it.
            co_await zq::waitForSignalOrThrow(&gate, &Pinger::ping);
            co_return 7;
        };
        auto load = SharedLoad<int>::start(stubborn, [](const SharedLoad<int> &) {});

        auto outcome = std::make_shared<QString>();
        auto wait = [&]() -> QCoro::Task<void> {
            if (primitive == QLatin1String("latch")) {
                const zq::WaitEnd end = co_await latch.wait(zq::kNoLimit, owner.get());
                // The latch returns how it ended while the other two throw. Turning its result
                // into the same error lets record() treat all three alike.
                if (end != zq::WaitEnd::Signalled)
                    throw OwnerGoneError();
            } else if (primitive == QLatin1String("completion")) {
                co_await zq::Completion::wait(completion);
            } else {
                const int value = co_await SharedLoad<int>::wait(load);
                if (value != 7)
                    throw std::runtime_error("the load's value was lost");
            }
        };
        record(wait(), outcome);
        // Gives a wait that ends too early the chance to show it; the outcome must still be empty.
        QCoreApplication::processEvents();
        QVERIFY(outcome->isEmpty());

        if (ending == QLatin1String("completed")) {
            // All three are completed, but the outcome depends just on the one that this row waits
            // for.
            latch.fire();
            completion->complete();
            emit gate.ping();
        } else if (ending == QLatin1String("owner destroyed")) {
            owner.reset();
        } else {
            // For the shared load this ends the waiter while the load itself goes on, because its
            // work catches the error and waits again.
            zq::endAllWaits();
        }
        QTRY_COMPARE_WITH_TIMEOUT(*outcome, expected, 2000);
        // Whatever the load still waits on ends with the test.
        emit gate.ping();
        // The work refers to gate, so the test must not return before the load is done.
        QTRY_VERIFY_WITH_TIMEOUT(load->done(), 2000);
    }

    void queuedJobsEndWithTheirQueue()
    {
        // Held by pointer so that the queue can be destroyed while one job runs and another waits.
        auto queue = std::make_unique<zq::SerialQueue>();
        Pinger gate;
        auto first = std::make_shared<QString>();
        auto second = std::make_shared<QString>();
        bool secondRan = false;
        auto blocking = [&gate]() -> QCoro::Task<void> { co_await zq::waitForSignalOrThrow(&gate, &Pinger::ping); };
        auto quick = [&secondRan]() -> QCoro::Task<void> {
            secondRan = true;
            co_return;
        };
        record(queue->run<void>(blocking), first);
        // The first job is stopped at the gate, so this one is still waiting for its turn when the
        // queue goes. It must fail without its body having run.
        record(queue->run<void>(quick), second);
        queue.reset();
        QTRY_COMPARE_WITH_TIMEOUT(*second, QStringLiteral("owner gone"), 2000);
        QVERIFY(!secondRan);
        emit gate.ping(); // the job that was running still finishes
        QTRY_COMPARE_WITH_TIMEOUT(*first, QStringLiteral("done"), 2000);
    }

    void queueServesLaterJobsAfterAnEndedWait()
    {
        zq::SerialQueue queue;
        Pinger gate;
        // A running job that outlives endAllWaits() by waiting again.
        auto stubborn = [&gate]() -> QCoro::Task<void> {
            // The first wait ends with an error that is swallowed, and the job then waits a second
            // time. It thus still holds the queue after endAllWaits().
            try {
                co_await zq::waitForSignalOrThrow(&gate, &Pinger::ping);
            } catch (const OwnerGoneError &) {
            }
            co_await zq::waitForSignalOrThrow(&gate, &Pinger::ping);
        };
        auto nothing = []() -> QCoro::Task<void> { co_return; };
        auto first = std::make_shared<QString>();
        auto abandoned = std::make_shared<QString>();
        record(queue.run<void>(stubborn), first);
        record(queue.run<void>(nothing), abandoned);
        zq::endAllWaits();
        // Checked without running the event loop: endAllWaits() has already resumed the job that
        // was waiting in line.
        QCOMPARE(*abandoned, QStringLiteral("owner gone"));
        QVERIFY(queue.busy());

        // The place left in line must not block the jobs behind it.
        auto later = std::make_shared<QString>();
        record(queue.run<void>(nothing), later);
        // One ping releases the running job's second wait. The queue must then step over the
        // abandoned place and start the job behind it.
        emit gate.ping();
        QTRY_COMPARE_WITH_TIMEOUT(*later, QStringLiteral("done"), 2000);
        // No polling needed here: the later job could run only after the first had ended.
        QCOMPARE(*first, QStringLiteral("done"));
        QVERIFY(!queue.busy());
    }
};

QTEST_MAIN(AsyncTest)
#include "async_test.moc"
