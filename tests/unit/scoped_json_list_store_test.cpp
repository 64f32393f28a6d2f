#include "coro_test.h"
#include "core/async.h"
#include "core/keyed_lock.h"
#include "models/bookmark_model.h"
#include "models/record_type_error.h"
#include "services/scoped_json_list_store.h"
#include "test_environment.h"

#include <QCryptographicHash>
#include <QTest>

using Json = nlohmann::ordered_json;

namespace {

// A small record: the reader refuses an id that is not a text.
struct Entry {
    QString id;
    bool operator==(const Entry &other) const = default;
};

Entry readEntry(const Json &object)
{
    const auto id = object.find("id");
    if (id == object.end() || !id->is_string())
        throw RecordTypeError("id");
    return Entry{QString::fromStdString(id->get<std::string>())};
}

Json writeEntry(const Entry &entry) { return Json{{"id", entry.id.toStdString()}}; }

ScopedJsonListStore<Entry> makeStore() { return ScopedJsonListStore<Entry>(&readEntry, &writeEntry); }

QList<Entry> entries(std::initializer_list<const char *> ids)
{
    QList<Entry> out;
    for (const char *id : ids)
        out << Entry{QString::fromLatin1(id)};
    return out;
}

QString backupKeyOf(const QString &key, const QString &text)
{
    return key + "_corrupt_" + QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex();
}

const QString kKey = QStringLiteral("zarqelin_u1_saved_bookmarks");

QStringList backupKeys(const FakePreferencesStore &prefs)
{
    QStringList out;
    for (const QString &k : prefs.values.keys())
        if (k.contains("_corrupt_"))
            out << k;
    return out;
}

auto appendEntry(const char *id)
{
    return [id](QList<Entry> list) {
        list << Entry{QString::fromLatin1(id)};
        return list;
    };
}

} // namespace

namespace QTest {
template<>
char *toString(const Entry &entry)
{
    return qstrdup(entry.id.toUtf8().constData());
}
} // namespace QTest

class ScopedJsonListStoreTest : public QObject {
    Q_OBJECT

private slots:
    void absentAndEmptyValuesReadAsEmptyWithoutWriting()
    {
        TestEnvironment env;
        const auto store = makeStore();
        QVERIFY(awaitTask(store.read(kKey)).isEmpty());
        env.preferences->values.insert(kKey, QString());
        QVERIFY(awaitTask(store.read(kKey)).isEmpty());
        QVERIFY(env.preferences->writeLog.isEmpty());
    }

    void writesCompactArrayInOrder()
    {
        TestEnvironment env;
        const auto store = makeStore();
        awaitTask(store.replace(kKey, entries({"b", "a"})));
        QCOMPARE(env.preferences->values.value(kKey).toString(), QStringLiteral(R"([{"id":"b"},{"id":"a"}])"));
        QCOMPARE(awaitTask(store.read(kKey)), entries({"b", "a"}));
    }

    void damagedValueIsBackedUpOnceAndReadsEmpty_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("object instead of array") << R"({"id":"a"})";
        QTest::newRow("array of numbers") << "[1,2]";
        QTest::newRow("not json") << R"([{"id":"a"})";
        QTest::newRow("one id stored as number") << R"([{"id":"a"},{"id":3}])";
    }
    void damagedValueIsBackedUpOnceAndReadsEmpty()
    {
        QFETCH(QString, stored);
        TestEnvironment env;
        env.preferences->values.insert(kKey, stored);
        const auto store = makeStore();

        QVERIFY(awaitTask(store.read(kKey)).isEmpty());
        QCOMPARE(backupKeys(*env.preferences), QStringList{backupKeyOf(kKey, stored)});
        QCOMPARE(env.preferences->values.value(backupKeyOf(kKey, stored)).toString(), stored);
        QCOMPARE(env.preferences->values.value(kKey).toString(), stored); // left where it was

        QVERIFY(awaitTask(store.read(kKey)).isEmpty());
        QCOMPARE(env.preferences->writeLog.size(), 1); // no second backup
    }

    void updateOfDamagedValueKeepsTheDamagedTextInItsBackup()
    {
        TestEnvironment env;
        const QString stored = QStringLiteral(R"([{"id":1}])");
        env.preferences->values.insert(kKey, stored);
        const auto store = makeStore();
        awaitTask(store.update(kKey, appendEntry("new")));
        QCOMPARE(env.preferences->values.value(kKey).toString(), QStringLiteral(R"([{"id":"new"}])"));
        QCOMPARE(env.preferences->values.value(backupKeyOf(kKey, stored)).toString(), stored);
    }

    void olderListOfStringsIsRead()
    {
        TestEnvironment env;
        env.preferences->values.insert(kKey, QStringList{R"({"id":"a"})", R"({"id":"b"})"});
        const auto store = makeStore();
        QCOMPARE(awaitTask(store.read(kKey)), entries({"a", "b"}));
        QVERIFY(env.preferences->writeLog.isEmpty()); // keeps its list form until written

        awaitTask(store.update(kKey, appendEntry("c")));
        QCOMPARE(env.preferences->writeLog,
                 QStringList({"-" + kKey, kKey + R"(=[{"id":"a"},{"id":"b"},{"id":"c"}])"}));
    }

    void olderListWithATextThatIsNoJsonIsBackedUpAsConverted()
    {
        TestEnvironment env;
        env.preferences->values.insert(kKey, QStringList{R"({"id":"a"})", "kitab"});
        const auto store = makeStore();
        QVERIFY(awaitTask(store.read(kKey)).isEmpty());
        const QString converted = QStringLiteral(R"([{"id":"a"},"kitab"])");
        QCOMPARE(backupKeys(*env.preferences), QStringList{backupKeyOf(kKey, converted)});
        QCOMPARE(env.preferences->values.value(backupKeyOf(kKey, converted)).toString(), converted);
    }

    void otherValueTypesReadEmptyAndAreReplacedOnWrite()
    {
        TestEnvironment env;
        env.preferences->values.insert(kKey, true);
        const auto store = makeStore();
        QVERIFY(awaitTask(store.read(kKey)).isEmpty());
        QVERIFY(backupKeys(*env.preferences).isEmpty());
        awaitTask(store.update(kKey, appendEntry("a")));
        QCOMPARE(env.preferences->writeLog, QStringList({"-" + kKey, kKey + R"(=[{"id":"a"}])"}));
    }

    void updatesIssuedTogetherApplyInCallOrder()
    {
        TestEnvironment env;
        env.preferences->writeDelayMs = 20; // each write yields, so unordered updates would lose one
        const auto first = makeStore();
        const auto second = makeStore(); // another object on the same key shares the lock
        QCoro::Task<void> a = first.update(kKey, appendEntry("a"));
        QCoro::Task<void> b = second.update(kKey, appendEntry("b"));
        QCoro::Task<void> c = first.update(kKey, appendEntry("c"));
        awaitTask(std::move(c));
        awaitTask(std::move(a));
        awaitTask(std::move(b));
        QCOMPARE(awaitTask(first.read(kKey)), entries({"a", "b", "c"}));
        QVERIFY(!zq::KeyedLock::shared().isQueued(kKey));
    }

    void failedActionDoesNotHoldUpTheQueue()
    {
        TestEnvironment env;
        env.preferences->writeDelayMs = 10;
        const auto store = makeStore();
        QCoro::Task<void> before = store.update(kKey, appendEntry("a"));
        QCoro::Task<void> failing = store.update(kKey, [](QList<Entry>) -> QList<Entry> { throw std::runtime_error("change refused"); });
        QCoro::Task<void> after = store.update(kKey, appendEntry("b"));
        QCOMPARE(errorText(awaitFailure(std::move(failing))), QStringLiteral("change refused"));
        QVERIFY(!awaitFailure(std::move(after)));
        QVERIFY(!awaitFailure(std::move(before)));
        QCOMPARE(awaitTask(store.read(kKey)), entries({"a", "b"}));
    }

    void backupThatCannotBeWrittenFailsAndWritesNothing()
    {
        TestEnvironment env;
        const QString stored = QStringLiteral("[{");
        env.preferences->values.insert(kKey, stored);
        env.preferences->failingKeys.insert(backupKeyOf(kKey, stored));
        const auto store = makeStore();
        QCOMPARE(errorText(awaitFailure(store.read(kKey))), QStringLiteral("Cannot preserve damaged saved data"));
        QCOMPARE(errorText(awaitFailure(store.update(kKey, appendEntry("a")))),
                 QStringLiteral("Cannot preserve damaged saved data"));
        QCOMPARE(env.preferences->values.value(kKey).toString(), stored);
        QVERIFY(env.preferences->writeLog.isEmpty());
    }

    void listThatCannotBeWrittenKeepsThePreviousValue()
    {
        TestEnvironment env;
        const auto store = makeStore();
        awaitTask(store.update(kKey, appendEntry("a")));
        env.preferences->failingKeys.insert(kKey);
        QCOMPARE(errorText(awaitFailure(store.update(kKey, appendEntry("b")))),
                 QStringLiteral("Saved data could not be written"));
        QCOMPARE(awaitTask(store.read(kKey)), entries({"a"}));
        env.preferences->failingKeys.clear();
        awaitTask(store.update(kKey, appendEntry("c")));
        QCOMPARE(awaitTask(store.read(kKey)), entries({"a", "c"}));
    }

    void valueWrittenByAnyoneElseIsReadAfresh()
    {
        TestEnvironment env;
        const auto store = makeStore();
        awaitTask(store.update(kKey, appendEntry("a")));
        QCOMPARE(awaitTask(store.read(kKey)), entries({"a"}));
        // Same length, other content, written behind the store's back.
        awaitTask(env.preferences->setString(kKey, QStringLiteral(R"([{"id":"z"}])")));
        QCOMPARE(awaitTask(store.read(kKey)), entries({"z"}));
        awaitTask(env.preferences->remove(kKey));
        QVERIFY(awaitTask(store.read(kKey)).isEmpty());
    }

    // Records the store wrote before keep their text; what it read as found
    // goes through the writer on the next write.
    void storedTextIsAlwaysTheWritersText()
    {
        TestEnvironment env;
        const ScopedJsonListStore<BookmarkModel> store(&BookmarkModel::fromJson,
                                                       [](const BookmarkModel &n) { return n.toJson(); });
        const auto canonical = [&] {
            Json array = Json::array();
            for (const Json &n : Json::parse(env.preferences->values.value(kKey).toString().toStdString()))
                array.push_back(BookmarkModel::fromJson(n).toJson());
            return QString::fromStdString(array.dump());
        };
        // An older writer's note: no kind, no status, a key nobody reads.
        env.preferences->values.insert(
            kKey, QStringLiteral(R"([{"id":"old","title":"Lama","createdAt":"2023-01-01T08:00:00.000","legacy":1}])"));
        const auto add = [](const char *id, const char *title) {
            return [id, title](QList<BookmarkModel> list) {
                BookmarkModel::Fields f;
                f.id = QString::fromLatin1(id);
                f.title = QString::fromUtf8(title);
                f.createdAt = *zq::DateTime::parse(QStringLiteral("2024-05-01T09:00:00.000"));
                list.removeIf([&](const BookmarkModel &n) { return n.id() == f.id; });
                list.prepend(BookmarkModel(f));
                return list;
            };
        };
        awaitTask(store.update(kKey, add("a", "Pertama")));
        const QString afterFirst = env.preferences->values.value(kKey).toString();
        QVERIFY(!afterFirst.contains(QStringLiteral("legacy")));
        QVERIFY(afterFirst.contains(QStringLiteral(R"("id":"old","title":"Lama")")));
        QCOMPARE(afterFirst, canonical());

        awaitTask(store.update(kKey, add("b", "Kedua \"dikutip\" نور")));
        awaitTask(store.update(kKey, add("a", "Pertama, diubah")));
        awaitTask(store.update(kKey, [](QList<BookmarkModel> list) {
            list.removeAt(1);
            return list;
        }));
        QCOMPARE(env.preferences->values.value(kKey).toString(), canonical());
        QCOMPARE(awaitTask(store.read(kKey)).size(), 2);
    }

    void keysQueueIndependently()
    {
        TestEnvironment env;
        zq::KeyedLock &lock = zq::KeyedLock::shared();
        bool slowDone = false;
        QCoro::Task<void> slow = lock.run<void>(QStringLiteral("a"), [&slowDone]() -> QCoro::Task<void> {
            co_await zq::delay(50);
            slowDone = true;
        });
        QVERIFY(lock.isQueued(QStringLiteral("a")));
        const int value = awaitTask(lock.run<int>(QStringLiteral("b"), []() -> QCoro::Task<int> { co_return 7; }));
        QCOMPARE(value, 7);
        QVERIFY(!slowDone); // key "b" did not wait for key "a"
        QVERIFY(!lock.isQueued(QStringLiteral("b")));
        awaitTask(std::move(slow));
        QVERIFY(!lock.isQueued(QStringLiteral("a")));
    }
};

QTEST_GUILESS_MAIN(ScopedJsonListStoreTest)
#include "scoped_json_list_store_test.moc"
