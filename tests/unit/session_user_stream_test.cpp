/*
 * Feeds uids, cached records and updates into a SessionUserStream and compares the exact sequence
 * its listeners receive. For a uid the stream first emits absent, then reads the cached record
 * under a time limit, and only when that read has ended opens the uid's own stream of updates.
 * Source supplies these three inputs and logs each opening, while Seen collects values and errors
 * as texts. Short waits before a negative check give wrongly continued work time to show itself.
 */
#include "base/async.h"
#include "coro_test.h"
#include "services/session_user_stream.h"

#include <QTest>

#include <stdexcept>

// The generic stream, with plain texts as records: uids come from a hub the
// test feeds, cached reads can be slow or fail, and each uid has its own hub of
// updates.
class SessionUserStreamTest : public QObject {
    Q_OBJECT

    struct Source {
        zq::StreamController<std::optional<QString>> uids;
        QHash<QString, QString> cached;
        // A uid that is not listed has a delay of 0 and is read without suspending.
        QHash<QString, int> readDelayMs;
        QSet<QString> failingReads;
        // Held by pointer in a map, so a reference from updatesOf stays good while hubs for other
        // uids are added.
        std::map<QString, std::unique_ptr<zq::StreamController<QString>>> updates;
        QStringList opened; // per-uid streams opened, in order

        zq::StreamController<QString> &updatesOf(const QString &uid)
        {
            // Creates the hub on first request, whichever side asks first, so a test can check
            // listenerCount before the stream has opened that uid.
            auto &slot = updates[uid];
            if (!slot)
                slot = std::make_unique<zq::StreamController<QString>>();
            return *slot;
        }
    };

    // Both parameters are taken by value: the coroutine may still be suspended after its caller
    // has returned or the stream has dropped the read, and its copies keep the source alive.
    static QCoro::Task<std::optional<QString>> read(std::shared_ptr<Source> source, QString uid)
    {
        if (const int ms = source->readDelayMs.value(uid))
            co_await zq::delay(ms);
        // Checked after the delay, so a read can be both slow and failing.
        if (source->failingReads.contains(uid))
            throw std::runtime_error("store unavailable");
        if (!source->cached.contains(uid))
            co_return std::nullopt;
        co_return source->cached.value(uid);
    }

    // The callbacks share ownership of the source, so it lives as long as the stream can still
    // call them. The default limit is far above an undelayed read.
    static zq::Stream<std::optional<QString>> make(std::shared_ptr<Source> source, int readLimitMs = 200)
    {
        return SessionUserStream<QString>::make(
            source->uids.stream(),
            [source](QString uid) {
                source->opened << uid;
                return source->updatesOf(uid).stream();
            },
            [source](QString uid) { return read(source, uid); }, readLimitMs);
    }

    // Values as texts, "-" for absent.
    struct Seen {
        QStringList values;
        QStringList errors;
        // The callbacks hold this object's address, so a Seen must stay where it is once it
        // listens. Being declared last, the subscription is destroyed before the lists it fills.
        zq::Subscription subscription;
        void listen(const zq::Stream<std::optional<QString>> &stream)
        {
            subscription = stream.listen([this](const std::optional<QString> &v) { values << v.value_or("-"); },
                                         [this](std::exception_ptr e) { errors << errorText(e); });
        }
    };

private slots:
    void followsEachUidWithItsCachedRecordThenItsUpdates()
    {
        auto source = std::make_shared<Source>();
        source->cached.insert("a", "Ana (cached)");
        auto stream = make(source);
        Seen seen;
        seen.listen(stream);
        source->uids.add(QString("a"));
        QTRY_COMPARE(seen.values, (QStringList{"-", "Ana (cached)"}));
        // The updates are opened only after the cached value has gone out. Adding one before
        // anyone listens could leave it undelivered.
        QTRY_COMPARE(source->updatesOf("a").listenerCount(), 1);
        source->updatesOf("a").add("Ana (updated)");
        QTRY_COMPARE(seen.values.size(), 3);
        QCOMPARE(seen.values.last(), QStringLiteral("Ana (updated)"));

        // The same uid again runs the whole switch again.
        source->uids.add(QString("a"));
        // The cached text returns after the update because the switch reads the store again, and
        // nothing in this test changes the stored record.
        QTRY_COMPARE(seen.values, (QStringList{"-", "Ana (cached)", "Ana (updated)", "-", "Ana (cached)"}));

        // Nobody: absent, and no per-uid stream is opened.
        source->uids.add(std::nullopt);
        QTRY_COMPARE(seen.values.size(), 6);
        QCOMPARE(seen.values.last(), QStringLiteral("-"));
        // Leaving a uid must also let go of its updates, otherwise the late text below would be
        // shown for a signed-out user.
        QTRY_COMPARE(source->updatesOf("a").listenerCount(), 0);
        QTest::qWait(10);
        QCOMPARE(source->opened, (QStringList{"a", "a"}));
        source->updatesOf("a").add("late");
        QTest::qWait(10);
        QCOMPARE(seen.values.size(), 6);
    }

    void aLateListenerGetsThePresentUserAtOnce()
    {
        auto source = std::make_shared<Source>();
        source->cached.insert("a", "Ana");
        auto stream = make(source);
        Seen first;
        first.listen(stream);
        source->uids.add(QString("a"));
        QTRY_COMPARE(first.values, (QStringList{"-", "Ana"}));
        Seen late;
        late.listen(stream);
        // Only the latest value is replayed, without the absent that came before it.
        QTRY_COMPARE(late.values, QStringList{"Ana"});
        QCOMPARE(source->uids.listenerCount(), 1); // one shared subscription to the uids
        source->uids.add(QString("b"));
        // Nothing is cached for b, so both listeners get absent and then nothing more until an
        // update comes.
        QTRY_COMPARE(late.values, (QStringList{"Ana", "-"}));
    }

    void aNewerUidDropsTheSlowReadOfTheOlderOne()
    {
        auto source = std::make_shared<Source>();
        source->cached.insert("a", "Ana");
        source->cached.insert("b", "Budi");
        source->readDelayMs.insert("a", 40);
        auto stream = make(source);
        Seen seen;
        seen.listen(stream);
        source->uids.add(QString("a"));
        source->uids.add(QString("b"));
        // The first absent belongs to a, whose read then takes 40 ms. Then b brings its own absent
        // and Budi, while Ana never appears.
        QTRY_COMPARE(seen.values, (QStringList{"-", "-", "Budi"}));
        QTest::qWait(60); // a's read has finished by now
        QCOMPARE(seen.values, (QStringList{"-", "-", "Budi"}));
        // The updates of a are not opened either, because that step comes after the read that was
        // dropped.
        QCOMPARE(source->opened, QStringList{"b"});
    }

    void aFailedOrSlowReadGoesStraightToTheUpdates_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("read fails") << true;
        QTest::newRow("read slower than its limit") << false;
    }
    void aFailedOrSlowReadGoesStraightToTheUpdates()
    {
        QFETCH(bool, fails);
        auto source = std::make_shared<Source>();
        source->cached.insert("a", "Ana");
        if (fails)
            source->failingReads.insert("a");
        else
            source->readDelayMs.insert("a", 200);
        // The limit of 20 ms is well under the 200 ms read in the slow row.
        auto stream = make(source, 20);
        Seen seen;
        seen.listen(stream);
        source->uids.add(QString("a"));
        QTRY_COMPARE(source->updatesOf("a").listenerCount(), 1);
        source->updatesOf("a").add("Ana (updated)");
        // No cached value and no error comes between the two: a failed read is treated like a
        // missing record.
        QTRY_COMPARE(seen.values, (QStringList{"-", "Ana (updated)"}));
    }

    void whenTheLastListenerLeavesNothingLateArrivesAndTheNextStartsAfresh()
    {
        auto source = std::make_shared<Source>();
        source->cached.insert("a", "Ana");
        auto stream = make(source);
        Seen seen;
        seen.listen(stream);
        source->uids.add(QString("a"));
        QTRY_COMPARE(seen.values, (QStringList{"-", "Ana"}));
        // Long enough that the read is still pending when the listener
        // leaves, also on a busy machine.
        source->readDelayMs.insert("a", 300);
        source->uids.add(QString("a"));
        // The third value is the absent that starts the second switch, so its read is now under
        // way.
        QTRY_COMPARE(seen.values.size(), 3);
        awaitTask(seen.subscription.cancel()); // while the second read is pending
        // When the last listener leaves, the shared subscription to the uids is given up as well.
        QCOMPARE(source->uids.listenerCount(), 0);
        // Outlasts the 300 ms read. Had its result still counted, a second a would have been
        // opened.
        QTest::qWait(400);
        QCOMPARE(source->opened, QStringList{"a"});

        Seen next;
        next.listen(stream);
        // Listening subscribes to the uids again at once, with no event loop run in between.
        QCOMPARE(source->uids.listenerCount(), 1);
        QTest::qWait(10);
        // Unlike a listener joining while others are present, this one starts with nothing until a
        // new uid comes.
        QVERIFY(next.values.isEmpty()); // no replay of the earlier listener's user
    }

    void errorsReachTheListenersWithoutEndingTheStream()
    {
        auto source = std::make_shared<Source>();
        source->cached.insert("a", "Ana");
        auto stream = make(source);
        Seen seen;
        seen.listen(stream);
        // Sent before any uid, so it also shows that an error brings no value along with it.
        source->uids.addError(std::make_exception_ptr(std::runtime_error("uid source broke")));
        QTRY_COMPARE(seen.errors, QStringList{"uid source broke"});
        source->uids.add(QString("a"));
        QTRY_COMPARE(seen.values, (QStringList{"-", "Ana"}));
        QTRY_COMPARE(source->updatesOf("a").listenerCount(), 1);
        // Errors from a uid's own updates take the same way to the listener as those from the uid
        // source.
        source->updatesOf("a").addError(std::make_exception_ptr(std::runtime_error("update broke")));
        QTRY_COMPARE(seen.errors, (QStringList{"uid source broke", "update broke"}));
    }
};

QTEST_MAIN(SessionUserStreamTest)
#include "session_user_stream_test.moc"
