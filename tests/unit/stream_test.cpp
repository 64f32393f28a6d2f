/*
 * Exercises streams of two kinds: a controller that sends each event to those listening, and a
 * stream that opens a separate source for each listener. Events are queued and delivered on a
 * later turn of the event loop, so the tests check that nothing has arrived yet and then wait with
 * QTRY. A subscription is the handle that keeps delivery going; cancelling or dropping it stops
 * delivery at once, while the release of the source may take longer.
 */
#include "base/async.h"
#include "base/stream.h"
#include "coro_test.h"

#include <QTest>

#include <stdexcept>

class StreamTest : public QObject {
    Q_OBJECT

    // A stream whose every listener gets its own sink; the sinks are kept so
    // the test can feed each listener, and releases are counted once they
    // finished (after `releaseDelayMs`).
    struct Source {
        // In the order of listening, so the front sink belongs to the first listener.
        std::vector<zq::Sink<int>> sinks;
        int released = 0;
        int releaseDelayMs = 0;
    };
    // The source is passed by value because the coroutine may outlive its caller during the delay.
    // The count rises only after the delay, which lets a test tell a release that has begun from
    // one that has finished.
    static QCoro::Task<void> release(std::shared_ptr<Source> source)
    {
        if (source->releaseDelayMs > 0)
            co_await zq::delay(source->releaseDelayMs);
        ++source->released;
    }
    // The inner function runs once per listener and hands back the release step, which runs when
    // that listener's subscription ends.
    static zq::Stream<int> perListener(std::shared_ptr<Source> source)
    {
        return zq::Stream<int>([source](zq::Sink<int> sink) -> zq::Stream<int>::Release {
            source->sinks.push_back(sink);
            return [source] { return release(source); };
        });
    }

private slots:
    // The listener `late` joins after 1 and 2 were added but before they are delivered, and still
    // must not get them: who receives an event is settled when it is added.
    void eventsArriveOnALaterTurnToThoseListeningAtTheTime()
    {
        zq::StreamController<int> controller;
        QList<int> first, second, late;
        zq::Subscription a = controller.stream().listen([&](const int &v) { first << v; });
        zq::Subscription b = controller.stream().listen([&](const int &v) { second << v; });
        controller.add(1);
        controller.add(2);
        QVERIFY(first.isEmpty()); // nothing runs inside add()
        zq::Subscription c = controller.stream().listen([&](const int &v) { late << v; });
        QTRY_COMPARE(first, (QList<int>{1, 2}));
        QCOMPARE(second, (QList<int>{1, 2}));
        controller.add(3);
        QTRY_COMPARE(late, QList<int>{3}); // nothing buffered from before it listened
        QCOMPARE(first, (QList<int>{1, 2, 3}));
    }

    // With `true` the controller keeps its last value. After 7 and 8 a new listener gets 8, then
    // the live 9; after clearLast() a new one starts with nothing.
    void aLateListenerFirstGetsTheLastValue()
    {
        zq::StreamController<int> controller(true);
        zq::Subscription early = controller.stream().listen([](const int &) {});
        controller.add(7);
        controller.add(8);
        QList<int> late;
        zq::Subscription s = controller.stream().listen([&](const int &v) { late << v; });
        controller.add(9);
        QTRY_COMPARE(late, (QList<int>{8, 9}));

        controller.clearLast();
        QList<int> afterClear;
        zq::Subscription t = controller.stream().listen([&](const int &v) { afterClear << v; });
        // Something that must not happen can't be awaited, so the loop runs briefly to give a
        // wrong delivery its chance.
        QTest::qWait(5);
        QVERIFY(afterClear.isEmpty());
    }

    void cancellingStopsDeliveryAtOnceAndWaitsForTheSource()
    {
        auto source = std::make_shared<Source>();
        source->releaseDelayMs = 30;
        zq::Stream<int> stream = perListener(source);
        QList<int> seen;
        zq::Subscription s = stream.listen([&](const int &v) { seen << v; });
        source->sinks.front().add(1); // queued, then cancelled before its turn
        bool cancelled = false;
        // Kept in a named variable because a coroutine lambda reaches its captures through the
        // closure object, which must live until the coroutine ends.
        auto cancel = [&]() -> QCoro::Task<void> {
            co_await s.cancel();
            cancelled = true;
        };
        // Not awaited: it runs up to its first suspension, so the checks below see the state while
        // the source is still being released.
        cancel();
        QVERIFY(!s.isActive());
        QVERIFY(!source->sinks.front().isActive());
        QCOMPARE(source->released, 0);
        QTRY_VERIFY(cancelled);
        QCOMPARE(source->released, 1); // the cancel completed only after the source let go
        QVERIFY(seen.isEmpty());

        awaitTask(s.cancel()); // a second cancel is harmless
        QCOMPARE(source->released, 1);
    }

    void eachListenerHasItsOwnSubscription()
    {
        auto source = std::make_shared<Source>();
        zq::Stream<int> stream = perListener(source);
        QList<int> a, b;
        std::exception_ptr error;
        zq::Subscription sa = stream.listen([&](const int &v) { a << v; });
        zq::Subscription sb = stream.listen([&](const int &v) { b << v; }, [&](std::exception_ptr e) { error = e; });
        QCOMPARE(source->sinks.size(), size_t(2));
        source->sinks[0].add(1);
        source->sinks[1].add(2);
        source->sinks[1].addError(std::make_exception_ptr(std::runtime_error("broken")));
        // The error was added last, so once it is here the values sent before it are expected to
        // have arrived too.
        QTRY_VERIFY(error);
        QCOMPARE(a, QList<int>{1});
        QCOMPARE(b, QList<int>{2});
        QCOMPARE(errorText(error), QStringLiteral("broken"));

        awaitTask(sa.cancel());
        QCOMPARE(source->released, 1);
        QVERIFY(sb.isActive());
    }

    // The inner block ends the subscription while the value 1 is still queued. The wait at the end
    // gives that value a turn, in which the listener would fail the test.
    void droppingTheHandleCancels()
    {
        auto source = std::make_shared<Source>();
        {
            zq::Subscription s = perListener(source).listen([](const int &) { QFAIL("delivered after drop"); });
            source->sinks.front().add(1);
        }
        QVERIFY(!source->sinks.front().isActive());
        QTRY_COMPARE(source->released, 1);
        QTest::qWait(5);
    }

    // The hooks follow the number of listeners between none and one: the second listener does not
    // run the first hook, and cancelling one of two does not run the last. A new listener after
    // the last has left runs the first hook again.
    void hooksRunWhenTheFirstListenerArrivesAndTheLastLeaves()
    {
        zq::StreamController<int> controller;
        int first = 0;
        int last = 0;
        controller.setOnFirstListen([&] { ++first; });
        controller.setOnLastCancel([&]() -> QCoro::Task<void> {
            co_await zq::delay(20);
            ++last;
        });
        zq::Subscription a = controller.stream().listen([](const int &) {});
        zq::Subscription b = controller.stream().listen([](const int &) {});
        QCOMPARE(first, 1);
        awaitTask(a.cancel());
        QCOMPARE(last, 0);
        awaitTask(b.cancel());
        QCOMPARE(last, 1); // the last cancel waited for the hook
        zq::Subscription c = controller.stream().listen([](const int &) {});
        QCOMPARE(first, 2);
        QCOMPARE(controller.listenerCount(), 1);
    }

    void aSubscriptionKeepsItsOwnerAlive()
    {
        auto owner = std::make_shared<int>(5);
        std::weak_ptr<int> weak = owner;
        zq::StreamController<int> controller;
        zq::Subscription s = controller.stream(owner).listen([](const int &) {});
        // From here only the subscription can keep the owner alive, so the weak pointer shows
        // exactly what it holds.
        owner.reset();
        QVERIFY(!weak.expired());
        awaitTask(s.cancel());
        QTRY_VERIFY(weak.expired());
    }
};

QTEST_MAIN(StreamTest)
#include "stream_test.moc"
