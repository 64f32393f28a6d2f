/*
 * Checks how a JSON document becomes FeatureFlags and how FeatureFlagsService fetches, keeps and
 * announces them. Parsing, equality and gating are tested on plain values. The service tests use a
 * Fixture with a started cloud app, a frozen clock and a stored document, then count fetches and
 * change signals after each sync. Whether a sync fetches depends on the time since the last
 * recorded fetch, so tests advance the clock or force it.
 */
#include "coro_test.h"
#include "services/feature_flags_service.h"
#include "test_environment.h"

#include <QSignalSpy>
#include <QTest>

using Json = nlohmann::ordered_json;

namespace {
QSet<QString> ids(std::initializer_list<const char *> list)
{
    QSet<QString> out;
    for (const char *s : list)
        out.insert(QString::fromLatin1(s));
    return out;
}

QString idNumber(int i) { return QStringLiteral("id_%1").arg(i); }
} // namespace

class FeatureFlagsTest : public QObject {
    Q_OBJECT

    // A test environment with a started cloud app and the features document.
    struct Fixture {
        TestEnvironment env;
        Fixture()
        {
            // Without a started cloud app a sync does not fetch at all, so this has to come before
            // any test calls it.
            awaitTask(env.cloud->initializeDefault());
            // Time now moves only through advance(), which makes the gaps between syncs exact.
            env.clock->freeze();
            // The outer braces hold a pair that starts with a string, so nlohmann makes an object
            // of them; the inner braces become an array with one id.
            env.documents->put("app_config/features", Json{{"soon_sub_agent_ids", {"a"}}});
        }
        int fetches() const { return int(env.documents->callsOf("get").size()); }
        FeatureFlags sync(bool force = false) { return awaitTask(FeatureFlagsService::sync(force)); }
    };

private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QStringList>("soon");
        QTest::addColumn<bool>("intro");
        // Nothing usable in the document gives the defaults: no ids listed, and the introduction
        // available.
        QTest::newRow("null") << "null" << QStringList{} << true;
        QTest::newRow("empty object") << "{}" << QStringList{} << true;
        // Entries are judged one by one. Surrounding spaces are trimmed, so fiqh_x stays; the
        // capital in Fiqh, the hyphen in ha-dith and the two values that are not strings drop only
        // themselves, leaving fiqh_x and a1.
        QTest::newRow("mixed list")
            << R"({"soon_sub_agent_ids":["  fiqh_x  ","Fiqh","ha-dith",7,null,"a1"]})" << QStringList{"fiqh_x", "a1"}
            << true;
        QTest::newRow("not a list") << R"({"soon_sub_agent_ids":"fiqh"})" << QStringList{} << true;
        // One a and 79 b make 80 characters, the longest id accepted; the next row has 81 and is
        // dropped.
        QTest::newRow("id of 80") << QStringLiteral(R"({"soon_sub_agent_ids":["a%1"]})").arg(QString(79, 'b'))
                                  << QStringList{"a" + QString(79, 'b')} << true;
        QTest::newRow("id of 81") << QStringLiteral(R"({"soon_sub_agent_ids":["a%1"]})").arg(QString(80, 'b'))
                                  << QStringList{} << true;
        QTest::newRow("intro false") << R"({"introduction_enabled":false})" << QStringList{} << false;
        // Only a real JSON false turns the introduction off. The text "false" and the number 0
        // leave it on.
        QTest::newRow("intro text false") << R"({"introduction_enabled":"false"})" << QStringList{} << true;
        QTest::newRow("intro number") << R"({"introduction_enabled":0})" << QStringList{} << true;
        QTest::newRow("other fields ignored") << R"({"x":1,"introduction_enabled":true})" << QStringList{} << true;
    }
    void parse()
    {
        QFETCH(QString, json);
        QFETCH(QStringList, soon);
        QFETCH(bool, intro);
        const FeatureFlags f = FeatureFlags::parse(Json::parse(json.toStdString()));
        QCOMPARE(f.soonSubAgentIds, QSet<QString>(soon.begin(), soon.end()));
        QCOMPARE(f.introductionAvailable, intro);
    }

    void moreThanFiftyIdsGiveNone()
    {
        Json list = Json::array();
        for (int i = 0; i < 50; ++i)
            list.push_back(idNumber(i).toStdString());
        list.push_back("id_0"); // a duplicate counts once
        QCOMPARE(FeatureFlags::parse(Json{{"soon_sub_agent_ids", list}}).soonSubAgentIds.size(), 50);
        // This makes 51 distinct ids. Past the limit the whole list is discarded, not cut back to
        // the first 50.
        list.push_back("id_50");
        QVERIFY(FeatureFlags::parse(Json{{"soon_sub_agent_ids", list}}).soonSubAgentIds.isEmpty());
    }

    void equalityIgnoresOrder()
    {
        const FeatureFlags a{ids({"x", "y", "z"}), true};
        // The second flag is left at its default, so the equality below also relies on the
        // introduction being available by default.
        FeatureFlags b;
        for (const char *s : {"z", "x", "y"})
            b.soonSubAgentIds.insert(QString::fromLatin1(s));
        QVERIFY(a == b);
        // Equal values must have equal hashes, or hashed containers would keep both.
        QCOMPARE(qHash(a), qHash(b));
        QVERIFY(!(a == FeatureFlags{ids({"x", "y", "z"}), false}));
        QVERIFY(!(a == FeatureFlags{ids({"x", "y"}), true}));
    }

    void gate()
    {
        const FeatureFlags f{ids({"zore_x"}), true};
        QCOMPARE(gateSubAgent("zore_x", f), SubAgentGate::comingSoon);
        QCOMPARE(gateSubAgent("zore_y", f), SubAgentGate::open);
        // Default flags list no ids, so the same agent is open.
        QCOMPARE(gateSubAgent("zore_x", FeatureFlags{}), SubAgentGate::open);
    }

    void syncAppliesTheDocumentAndNotifiesOnce()
    {
        Fixture fx;
        // Attached before the first sync, so it sees the single change from the defaults to the
        // fetched flags.
        QSignalSpy spy(FeatureFlagsService::notifier(), &ChangeNotifier::changed);
        QCOMPARE(fx.sync().soonSubAgentIds, ids({"a"}));
        QCOMPARE(FeatureFlagsService::current().soonSubAgentIds, ids({"a"}));
        QCOMPARE(FeatureFlagsService::notifier()->value().soonSubAgentIds, ids({"a"}));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(fx.env.documents->callsOf("get").first().path, QStringLiteral("app_config/features"));
    }

    void refreshTiming_data()
    {
        QTest::addColumn<qint64>("gapMs");
        QTest::addColumn<bool>("force");
        QTest::addColumn<int>("fetches");
        QTest::newRow("30 s later") << 30000LL << false << 1;
        // The limit is 60 s and inclusive: 59,900 ms still uses the kept flags, 60,000 ms fetches
        // again. Forcing skips the wait even with no gap. The counts include the first sync.
        QTest::newRow("59.9 s later") << 59900LL << false << 1;
        QTest::newRow("60 s later") << 60000LL << false << 2;
        QTest::newRow("forced at once") << 0LL << true << 2;
    }
    void refreshTiming()
    {
        QFETCH(qint64, gapMs);
        QFETCH(bool, force);
        QFETCH(int, fetches);
        Fixture fx;
        fx.sync();
        fx.env.clock->advance(gapMs);
        fx.sync(force);
        QCOMPARE(fx.fetches(), fetches);
    }

    void missingDocumentKeepsFlagsAndCountsAsFetched()
    {
        Fixture fx;
        fx.sync();
        fx.env.documents->documents.clear();
        fx.env.clock->advance(60000);
        QSignalSpy spy(FeatureFlagsService::notifier(), &ChangeNotifier::changed);
        QCOMPARE(fx.sync().soonSubAgentIds, ids({"a"}));
        QCOMPARE(fx.fetches(), 2);
        // Only 30 s after the read that found no document, a sync does not fetch. That read
        // therefore recorded its time, as a successful one does.
        fx.env.clock->advance(30000);
        fx.sync();
        QCOMPARE(fx.fetches(), 2);
        QCOMPARE(spy.count(), 0);
    }

    void failuresChangeNothingAndRetryAtOnce_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("error") << int(FakeCloudDocuments::Mode::Fail);
        QTest::newRow("hang past the limit") << int(FakeCloudDocuments::Mode::Hang);
    }
    void failuresChangeNothingAndRetryAtOnce()
    {
        QFETCH(int, mode);
        Fixture fx;
        // Lets the row that hangs end after 30 ms instead of waiting out the normal limit.
        FeatureFlagsService::setFetchLimitMsForTests(30);
        fx.env.documents->mode = FakeCloudDocuments::Mode(mode);
        QSignalSpy spy(FeatureFlagsService::notifier(), &ChangeNotifier::changed);
        QCOMPARE(fx.sync(), FeatureFlags{});
        QCOMPARE(fx.fetches(), 1);
        // No time was recorded: the next call fetches again.
        fx.env.documents->mode = FakeCloudDocuments::Mode::Normal;
        // The clock has not moved since the failed sync, so a recorded time would have blocked
        // this fetch.
        QCOMPARE(fx.sync().soonSubAgentIds, ids({"a"}));
        QCOMPARE(fx.fetches(), 2);
        // The one signal comes from the successful sync; the failed one announced nothing.
        QCOMPARE(spy.count(), 1);
    }

    void noCloudAppFetchesNothing()
    {
        // A bare environment is used instead of the Fixture, so no cloud app is started. The
        // document is present and the sync is forced, which leaves the missing app as the reason
        // nothing is read.
        TestEnvironment env;
        env.documents->put("app_config/features", Json{{"soon_sub_agent_ids", {"a"}}});
        QCOMPARE(awaitTask(FeatureFlagsService::sync(true)), FeatureFlags{});
        QVERIFY(env.documents->calls.isEmpty());
    }

    void sameIdsInAnotherOrderNotifyNobody()
    {
        Fixture fx;
        fx.env.documents->put("app_config/features", Json{{"soon_sub_agent_ids", {"a", "b", "c"}}});
        fx.sync();
        // Attached after the first sync, so only the later ones are counted. They are forced
        // because the frozen clock would otherwise hold them back.
        QSignalSpy spy(FeatureFlagsService::notifier(), &ChangeNotifier::changed);
        fx.env.documents->put("app_config/features", Json{{"soon_sub_agent_ids", {"c", "a", "b"}}});
        fx.sync(true);
        QCOMPARE(fx.fetches(), 2);
        QCOMPARE(spy.count(), 0);
        fx.env.documents->put("app_config/features",
                              Json{{"soon_sub_agent_ids", {"c", "a", "b"}}, {"introduction_enabled", false}});
        fx.sync(true);
        // The ids are still the same set, so this signal comes from the introduction flag alone.
        QCOMPARE(spy.count(), 1);
        QVERIFY(!FeatureFlagsService::current().introductionAvailable);
    }
};

QTEST_MAIN(FeatureFlagsTest)
#include "feature_flags_test.moc"
