/*
 * Checks how research notes become JSON and how the service keeps a list of them in preferences.
 * bookNote makes a fixed note, the service stores it through the test environment, and storedIds
 * parses the stored text, so the tests judge what was really written. The preferences key depends
 * on the signed-in account, so a test signs in before its first save or not at all. The
 * environment is built before the service, and a save needs an initialised cloud app.
 */
#include "coro_test.h"
#include "services/research_notes_service.h"
#include "test_environment.h"

#include <QCryptographicHash>
#include <QTest>

using Json = nlohmann::ordered_json;

namespace {

// The volume stays unset, so the map test can see an absent optional written as null. The creation
// time is fixed instead of read from the clock, so two calls with the same arguments give equal
// notes.
ResearchNote bookNote(const QString &id, const QString &excerpt)
{
    ResearchNote n;
    n.id = id;
    n.agentId = QStringLiteral("fiqh_syafii");
    n.agentTitle = QStringLiteral("AI Fikih");
    n.title = QStringLiteral("Minhaj ath-Thalibin");
    n.excerpt = excerpt;
    n.bookTitle = QStringLiteral("منهاج الطالبين");
    n.bookPage = QStringLiteral("12");
    n.tags = {QStringLiteral("fikih"), QStringLiteral("matan")};
    n.createdAt = *zq::DateTime::parse(QStringLiteral("2024-05-01T09:30:00.125"));
    return n;
}

// Returns the ids in stored order, front first. A key that was never written makes the JSON parser
// throw, so a wrong key fails the test instead of passing for an empty list.
QStringList storedIds(const FakePreferencesStore &prefs, const QString &key)
{
    QStringList ids;
    for (const Json &n : Json::parse(prefs.values.value(key).toString().toStdString()))
        ids << QString::fromStdString(n.at("id").get<std::string>());
    return ids;
}

} // namespace

class ResearchNotesServiceTest : public QObject {
    Q_OBJECT

    struct Fixture {
        // Stands before the service because members are built in declaration order and destroyed
        // in reverse.
        TestEnvironment env;
        ResearchNotesService service;
        Fixture() { awaitTask(env.cloud->initializeDefault()); }
    };

private slots:
    // Compares the dumped text because a changed key order would go unnoticed if the values were
    // compared one by one.
    void writesTheTenKeysInOrder()
    {
        const Json map = bookNote(QStringLiteral("book_minhaj"), QStringLiteral("Kitab thaharah")).toMap();
        QCOMPARE(QString::fromStdString(map.dump()),
                 QStringLiteral(R"({"id":"book_minhaj","agent_id":"fiqh_syafii","agent_title":"AI Fikih",)"
                                R"("title":"Minhaj ath-Thalibin","excerpt":"Kitab thaharah","book_title":"منهاج الطالبين",)"
                                R"("book_volume":null,"book_page":"12","tags":["fikih","matan"],)"
                                R"("created_at":"2024-05-01T09:30:00.125"})"));
        QCOMPARE(ResearchNote::fromMap(map), bookNote(QStringLiteral("book_minhaj"), QStringLiteral("Kitab thaharah")));
    }

    // Saves a, b and then a again. The second save of book_a must replace the old entry and move
    // it to the front, giving [a, b].
    void savingTheSameIdTwiceKeepsOneAtTheFront()
    {
        Fixture fx;
        fx.env.auth->signIn(QStringLiteral("uid-7"), QStringLiteral("a@example.com"));
        const QString key = QStringLiteral("zarqelin_uid-7_research_notes_v1");
        awaitTask(fx.service.saveNote(bookNote(QStringLiteral("book_a"), QStringLiteral("pertama"))));
        awaitTask(fx.service.saveNote(bookNote(QStringLiteral("book_b"), QStringLiteral("kedua"))));
        awaitTask(fx.service.saveNote(bookNote(QStringLiteral("book_a"), QStringLiteral("ketiga"))));
        QCOMPARE(storedIds(*fx.env.preferences, key), QStringList({"book_a", "book_b"}));
        // The ids can't tell which book_a survived; the excerpt of the last save can.
        QVERIFY(fx.env.preferences->values.value(key).toString().contains(QStringLiteral("ketiga")));
        // Notes of a signed-in account must not appear in the list used without one.
        QVERIFY(!fx.env.preferences->values.contains(QString::fromLatin1(ResearchNotesService::kSharedKey)));

        awaitTask(fx.service.deleteNote(QStringLiteral("book_a")));
        QCOMPARE(storedIds(*fx.env.preferences, key), QStringList({"book_b"}));
    }

    void withoutCloudAccountTheSharedListIsUsed()
    {
        Fixture fx;
        awaitTask(fx.service.saveNote(bookNote(QStringLiteral("book_a"), QStringLiteral("x"))));
        QCOMPARE(storedIds(*fx.env.preferences, QString::fromLatin1(ResearchNotesService::kSharedKey)),
                 QStringList{"book_a"});
    }

    void deletingAnUnknownIdWritesTheListBackUnchanged()
    {
        Fixture fx;
        awaitTask(fx.service.saveNote(bookNote(QStringLiteral("book_a"), QStringLiteral("x"))));
        const QString before = fx.env.preferences->values.value(QString::fromLatin1(ResearchNotesService::kSharedKey)).toString();
        // Drops the entries of the save above, so the log holds just what deleteNote writes.
        fx.env.preferences->writeLog.clear();
        awaitTask(fx.service.deleteNote(QStringLiteral("book_zzz")));
        QCOMPARE(fx.env.preferences->writeLog,
                 QStringList{QString::fromLatin1(ResearchNotesService::kSharedKey) + '=' + before});
    }

    // A single unreadable entry, here with the number 3 among its tags, makes the whole stored
    // list unreadable. The save then starts a list with the new note alone and keeps the old text
    // under a second key, so it isn't lost.
    void entryWithNumericTagStartsAFreshListAndKeepsTheOldOne()
    {
        Fixture fx;
        const QString key = QString::fromLatin1(ResearchNotesService::kSharedKey);
        const QString damaged = QStringLiteral(R"([{"id":"book_old","tags":["fikih",3]}])");
        fx.env.preferences->values.insert(key, damaged);
        awaitTask(fx.service.saveNote(bookNote(QStringLiteral("book_new"), QStringLiteral("x"))));
        QCOMPARE(storedIds(*fx.env.preferences, key), QStringList{"book_new"});
        // The backup key ends in the SHA-256 of the old text in hex, so the same damaged text
        // leads to the same key and another text gets its own.
        const QString backup =
            key + "_corrupt_" + QCryptographicHash::hash(damaged.toUtf8(), QCryptographicHash::Sha256).toHex();
        QCOMPARE(fx.env.preferences->values.value(backup).toString(), damaged);
    }

    // Absent keys and null are accepted, but a value of the wrong type throws: text in place of
    // the tag list, or a number as book title.
    void readsMissingValuesLeniently()
    {
        TestEnvironment env;
        // An unreadable created_at falls back to the current time, so the clock is frozen:
        // 1714530600125 ms must come back as 1714530600125000 µs.
        env.clock->freeze(QDateTime::fromMSecsSinceEpoch(1714530600125));
        const ResearchNote n = ResearchNote::fromMap(Json::parse(R"({"created_at":"bukan tanggal","book_page":null})"));
        QCOMPARE(n.id, QString());
        QVERIFY(!n.bookTitle && !n.bookVolume && !n.bookPage);
        QVERIFY(n.tags.isEmpty());
        QCOMPARE(n.createdAt.microsecondsSinceEpoch(), qint64(1714530600125000));
        QVERIFY_THROWS_EXCEPTION(std::exception, ResearchNote::fromMap(Json::parse(R"({"tags":"fikih"})")));
        QVERIFY_THROWS_EXCEPTION(std::exception, ResearchNote::fromMap(Json::parse(R"({"book_title":12})")));
    }

    // Does without Fixture, whose constructor would initialise the cloud app. The error travels
    // through the awaited task, and the empty log shows that the save failed before it wrote.
    void failsAtOnceWithoutCloudApp()
    {
        TestEnvironment env; // cloud app never initialised
        ResearchNotesService service;
        const std::exception_ptr error = awaitFailure(service.saveNote(bookNote(QStringLiteral("book_a"), QStringLiteral("x"))));
        QVERIFY(error);
        QVERIFY_THROWS_EXCEPTION(CloudAppUnavailableError, std::rethrow_exception(error));
        QVERIFY(env.preferences->writeLog.isEmpty());
    }
};

QTEST_GUILESS_MAIN(ResearchNotesServiceTest)
#include "research_notes_service_test.moc"
