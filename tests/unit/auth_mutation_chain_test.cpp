/*
 * Checks that AuthMutationChain runs queued coroutines one at a time in call order, however long
 * each takes. The tests queue small steps, most of them made by action(), which write start and
 * end marks to a shared log around a delay. Comparing the whole log shows an overlap as
 * interleaved marks. Results come back through the task that each queue call returns, as an
 * optional that is empty when the guard refuses the turn.
 */
#include "base/async.h"
#include "coro_test.h"
#include "services/auth_mutation_chain.h"

#include <QTest>

#include <stdexcept>

class AuthMutationChainTest : public QObject {
    Q_OBJECT

    static QCoro::Task<int> step(QStringList *log, QString name, int ms, bool fail, int value)
    {
        *log << name + ":start";
        co_await zq::delay(ms);
        *log << name + ":end";
        // The end mark is written before the throw, so a failed step still logs both marks.
        if (fail)
            throw std::runtime_error("step failed");
        co_return value;
    }

    static std::function<QCoro::Task<int>()> action(QStringList *log, QString name, int ms, bool fail = false,
                                                    int value = 0)
    {
        // Nothing runs until the chain calls this function. It captures by value, but log is a
        // pointer, so the list must outlive the queued steps.
        return [=] { return step(log, name, ms, fail, value); };
    }

private slots:
    void mutationsRunOneAfterAnotherInCallOrder()
    {
        AuthMutationChain chain;
        QStringList log;
        // The first is the slowest: call order, not speed, decides.
        auto a = chain.queue<int>(action(&log, "a", 40, false, 1), {});
        auto b = chain.queue<int>(action(&log, "b", 5, false, 2), {});
        auto c = chain.queue<int>(action(&log, "c", 1, false, 3), {});
        QCOMPARE(awaitTask(std::move(c)), std::optional<int>(3));
        QCOMPARE(log, (QStringList{"a:start", "a:end", "b:start", "b:end", "c:start", "c:end"}));
        QCOMPARE(awaitTask(std::move(a)), std::optional<int>(1));
        QCOMPARE(awaitTask(std::move(b)), std::optional<int>(2));
    }

    void aFailedMutationPassesItsErrorOnAndReleasesTheChain()
    {
        AuthMutationChain chain;
        QStringList log;
        auto failing = chain.queue<int>(action(&log, "a", 10, true), {});
        auto next = chain.queue<int>(action(&log, "b", 1, false, 7), {});
        QCOMPARE(errorText(awaitFailure(std::move(failing))), QStringLiteral("step failed"));
        QCOMPARE(awaitTask(std::move(next)), std::optional<int>(7));
        QCOMPARE(log, (QStringList{"a:start", "a:end", "b:start", "b:end"}));
    }

    void theGuardIsAskedWhenTheTurnComes()
    {
        AuthMutationChain chain;
        QStringList log;
        bool allowed = true;
        auto first = chain.queue<int>(action(&log, "a", 20), {});
        auto guarded = chain.queue<int>(action(&log, "b", 1, false, 5), [&] { return allowed; });
        allowed = false; // changed while b waits for its turn
        auto after = chain.queueVoid([&]() -> QCoro::Task<void> {
            log << "c";
            co_return;
        }, {});
        // The guard is read only after a ends, when allowed is already false: b never starts and
        // its task gives an empty optional.
        QCOMPARE(awaitTask(std::move(guarded)), std::optional<int>());
        QVERIFY(awaitTask(std::move(after)));
        QCOMPARE(log, (QStringList{"a:start", "a:end", "c"}));
        awaitTask(std::move(first));
    }

    void settledWaitsForEverythingQueuedSoFar()
    {
        AuthMutationChain chain;
        QStringList log;
        auto a = chain.queue<int>(action(&log, "a", 20), {});
        bool settled = false;
        auto wait = [&]() -> QCoro::Task<void> {
            co_await chain.settled();
            settled = true;
        };
        // The task is dropped but the coroutine runs on. It reaches the captured variables through
        // the lambda, so wait has to stay alive until settled is true.
        wait();
        QVERIFY(!settled);
        QTRY_VERIFY(settled);
        QCOMPARE(log, (QStringList{"a:start", "a:end"}));
        awaitTask(std::move(a));
    }
};

QTEST_MAIN(AuthMutationChainTest)
#include "auth_mutation_chain_test.moc"
