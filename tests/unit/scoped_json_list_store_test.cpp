/*
 * Checks how a typed list is kept as JSON text under one preferences key, by driving
 * ScopedJsonListStore and then looking at the stored bytes. A reader turns each JSON object into a
 * record and a writer turns it back; Entry is the plain record, Doc keeps its JSON object, and
 * BookmarkModel is the real model. Tests put a value into the preferences, let the store read or
 * update it, and compare the value, the backup keys and, with the fake preferences, the write log.
 * Updates of one key pass through the shared KeyedLock, so several tests start tasks together and
 * await them in another order. The long-list tests cover work split over several turns of the
 * event loop.
 */
#include "coro_test.h"
#include "base/async.h"
#include "base/keyed_lock.h"
#include "models/bookmark_model.h"
#include "models/bookmark_stored_text.h"
#include "models/record_type_error.h"
#include "services/scoped_json_list_store.h"
#include "platform/native_services.h"
#include "sqlite_preferences_store.h"
#include "test_environment.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using Json = nlohmann::ordered_json;

namespace {

// A small record: the reader refuses an id that is not a text.
struct Entry {
    QString id;
    bool operator==(const Entry &other) const = default;
};

// A missing id and an id of another type both end in RecordTypeError. One such throw spoils the
// whole list, not just its record: the store then reads the value as empty and backs it up.
Entry readEntry(const Json &object)
{
    const auto id = object.find("id");
    if (id == object.end() || !id->is_string())
        throw RecordTypeError("id");
    return Entry{QString::fromStdString(id->get<std::string>())};
}

// The nested braces make an object, not an array: a list whose elements are pairs starting with a
// text becomes key and value, so id "a" is written as {"id":"a"}.
Json writeEntry(const Entry &entry) { return Json{{"id", entry.id.toStdString()}}; }

// Every call gives a separate store object, which lets a test check that two stores on one key
// still take turns.
ScopedJsonListStore<Entry> makeStore() { return ScopedJsonListStore<Entry>(&readEntry, &writeEntry); }

// The ids are taken as Latin-1, so a caller with other letters would get wrong text; the tests
// pass plain ASCII.
QList<Entry> entries(std::initializer_list<const char *> ids)
{
    QList<Entry> out;
    for (const char *id : ids)
        out << Entry{QString::fromLatin1(id)};
    return out;
}

// Rebuilds the backup key from the damaged text alone: the key, "_corrupt_" and the SHA-256 of the
// UTF-8 bytes in hex. The same damage therefore maps to the same key, which is how a second read
// can find its backup already there, while different damage gets a key of its own.
QString backupKeyOf(const QString &key, const QString &text)
{
    return key + "_corrupt_" + QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex();
}

const QString kKey = QStringLiteral("zarqelin_u1_saved_bookmarks");

// A change that lets the event loop turn before it appends; an empty id
// makes it fail after the wait.
QCoro::Task<QList<Entry>> appendAfterAWait(QList<Entry> list, QString id)
{
    // Suspends before the check below, so that both the failure and the append happen in a later
    // turn, while the update that called this is still in progress.
    co_await zq::delay(20);
    if (id.isEmpty())
        throw std::runtime_error("change refused");
    list.append(Entry{id});
    co_return list;
}

// A record that is any JSON object, kept as it was read: its text is reused
// by the store while the record is unchanged.
struct Doc {
    // Copies of a Doc share this pointer, and the object behind it is const. Changing a record
    // thus means making a new Doc, which has a new address.
    std::shared_ptr<const Json> json;
};
// The address stands for the content: the same pointer means the same JSON, so text written for it
// earlier is still right. That holds only because the object is never changed in place.
const void *recordIdentity(const Doc &doc) { return doc.json.get(); }
// Allocates a new object on each call, so two Docs read from equal JSON still have different
// identities.
Doc readDoc(const Json &object) { return Doc{std::make_shared<const Json>(object)}; }
Json writeDoc(const Doc &doc) { return *doc.json; }

// The whole list through the writer at once, as the store has always
// written it.
QByteArray wholeListText(const QList<Doc> &list)
{
    // Starts from an explicit array, because a default Json is null and an empty list would
    // otherwise be dumped as null instead of [].
    Json array = Json::array();
    for (const Doc &doc : list)
        array.push_back(writeDoc(doc));
    // An indent of -1 gives the compact form without spaces, and the replace handler puts a
    // replacement character where a text is not valid UTF-8, where the default handler would
    // throw.
    return QByteArray::fromStdString(array.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// Finds the backups by the marker in their key, so a test can also notice one that was made under
// an unexpected hash.
QStringList backupKeys(const FakePreferencesStore &prefs)
{
    QStringList out;
    for (const QString &k : prefs.values.keys())
        if (k.contains("_corrupt_"))
            out << k;
    return out;
}

// Builds a change that returns its list directly, without waiting, unlike appendAfterAWait. Only
// the pointer is captured, so the id must outlive the update; string literals do.
auto appendEntry(const char *id)
{
    return [id](QList<Entry> list) {
        list << Entry{QString::fromLatin1(id)};
        return list;
    };
}

} // namespace

namespace QTest {
// Lets a failed QCOMPARE print the id of an entry. QTest frees the result with delete[], hence
// qstrdup. The specialization has to stand before the first comparison that uses it.
template<>
char *toString(const Entry &entry)
{
    return qstrdup(entry.id.toUtf8().constData());
}
} // namespace QTest

// QTest runs the private slots as tests, and a slot ending in _data supplies the rows for the one
// it is named after. Each test builds its TestEnvironment first, before it makes a store or
// touches the preferences.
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

    // The ids go in as b, a, so a store that sorted its records would fail here. The text is
    // compared as a whole, which also pins the absence of spaces.
    void writesCompactArrayInOrder()
    {
        TestEnvironment env;
        const auto store = makeStore();
        awaitTask(store.replace(kKey, entries({"b", "a"})));
        QCOMPARE(env.preferences->values.value(kKey).toString(), QStringLiteral(R"([{"id":"b"},{"id":"a"}])"));
        QCOMPARE(awaitTask(store.read(kKey)), entries({"b", "a"}));
    }

    // Covers damage at each level: the outer value is no array, the elements are no objects, the
    // closing bracket is missing, and one record is refused by the reader. In the last row the
    // good record "a" is not rescued; the list reads as empty.
    void damagedValueIsBackedUpOnceAndReadsEmpty_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("object instead of array") << R"({"id":"a"})";
        QTest::newRow("array of numbers") << "[1,2]";
        QTest::newRow("not json") << R"([{"id":"a"})";
        QTest::newRow("one id stored as number") << R"([{"id":"a"},{"id":3}])";
    }
    // Reading is what makes the backup. The original stays under its key, so the second read meets
    // the same damage again, and the log must still hold the single write of the first.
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

    // An update takes the damaged list as empty, so only "new" is stored. The write replaces the
    // damaged text under the main key, which leaves the backup as its one remaining copy.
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

    // In the older form the value is a string list with one JSON text per record. Reading converts
    // it in memory only; the first update stores it as a single text.
    void olderListOfStringsIsRead()
    {
        TestEnvironment env;
        env.preferences->values.insert(kKey, QStringList{R"({"id":"a"})", R"({"id":"b"})"});
        const auto store = makeStore();
        QCOMPARE(awaitTask(store.read(kKey)), entries({"a", "b"}));
        QVERIFY(env.preferences->writeLog.isEmpty()); // keeps its list form until written

        awaitTask(store.update(kKey, appendEntry("c")));
        // The log notes a removal as "-key" and a write as "key=text". The old value has another
        // type, so it is removed first and the string written after it, in that order.
        QCOMPARE(env.preferences->writeLog,
                 QStringList({"-" + kKey, kKey + R"(=[{"id":"a"},{"id":"b"},{"id":"c"}])"}));
    }

    // The conversion embeds an element that parses as JSON as it is, and one that does not as a
    // JSON string. The result is a valid array whose second element is no object, so it counts as
    // damaged, and the backup key is the hash of this converted text, not of the list.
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

    // A value that is neither text nor string list is not treated as damaged: it reads as empty
    // and leaves no backup. It stays until the first write, which removes it before storing the
    // text.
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
        // A QCoro task starts running when it is created, so the three updates take their places
        // in the queue here, in the order a, b, c.
        QCoro::Task<void> a = first.update(kKey, appendEntry("a"));
        QCoro::Task<void> b = second.update(kKey, appendEntry("b"));
        QCoro::Task<void> c = first.update(kKey, appendEntry("c"));
        // Awaited in a different order from the one they were issued in, to show that the result
        // follows the calls and not the awaits.
        awaitTask(std::move(c));
        awaitTask(std::move(a));
        awaitTask(std::move(b));
        QCOMPARE(awaitTask(first.read(kKey)), entries({"a", "b", "c"}));
        // Once the last update is done the lock must have dropped the key, otherwise its entries
        // would pile up with every key used.
        QVERIFY(!zq::KeyedLock::shared().isQueued(kKey));
    }

    // A change that waits keeps the key locked until it returns: an update
    // issued meanwhile sees its result, and one that fails after its wait
    // writes nothing.
    void changeThatWaitsKeepsTheKeyLocked()
    {
        TestEnvironment env;
        const auto store = makeStore();
        // The list is moved into the coroutine's own parameter, so it stays valid during the wait,
        // after this lambda has returned.
        QCoro::Task<void> a = store.update(kKey, [](QList<Entry> list) { return appendAfterAWait(std::move(list), "a"); });
        QCoro::Task<void> b = store.update(kKey, appendEntry("b"));
        QCoro::Task<void> failing =
            store.update(kKey, [](QList<Entry> list) { return appendAfterAWait(std::move(list), QString()); });
        awaitTask(std::move(b));
        awaitTask(std::move(a));
        QCOMPARE(errorText(awaitFailure(std::move(failing))), QStringLiteral("change refused"));
        QCOMPARE(awaitTask(store.read(kKey)), entries({"a", "b"}));
        // One write each for a and b. The refused change threw before it returned a list, so there
        // was nothing to store.
        QCOMPARE(env.preferences->writeLog.size(), 2);
        QVERIFY(!zq::KeyedLock::shared().isQueued(kKey));
    }

    // The failing update sits between two good ones. Its error reaches only its own caller, and
    // the update queued behind it still runs and sees the result of the one before: a, then b.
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

    // The store must not go on when the damaged text cannot be saved elsewhere, because an update
    // would then overwrite the only copy. So both read and update fail, and neither the value nor
    // the log changes.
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

    // After the failed write of "b" the store must answer with what is really stored. The later
    // update proves it: it yields a, c, so the refused "b" did not survive in a list kept in
    // memory.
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

    // Guards against answering from an earlier parse. Both texts are 12 characters long, so a
    // check by length alone would miss the change; a removed value must be noticed as well.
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
        // Works out the expected text independently of the store: each stored record is parsed,
        // passed through the model and dumped again. If the stored text equals this, it is already
        // in the writer's form.
        const auto canonical = [&] {
            Json array = Json::array();
            for (const Json &n : Json::parse(env.preferences->values.value(kKey).toString().toStdString()))
                array.push_back(BookmarkModel::fromJson(n).toJson());
            return QString::fromStdString(array.dump());
        };
        // An older writer's note: no kind, no status, a key nobody reads.
        env.preferences->values.insert(
            kKey, QStringLiteral(R"([{"id":"old","title":"Lama","createdAt":"2023-01-01T08:00:00.000","legacy":1}])"));
        // Adds or edits a bookmark: one with the same id is taken out first and the new one goes
        // to the front, so an edited record also changes its place.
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
        // The older record was not touched by the change, yet it went through reader and writer,
        // which drops the unknown key and puts id before title.
        QVERIFY(!afterFirst.contains(QStringLiteral("legacy")));
        QVERIFY(afterFirst.contains(QStringLiteral(R"("id":"old","title":"Lama")")));
        QCOMPARE(afterFirst, canonical());

        awaitTask(store.update(kKey, add("b", "Kedua \"dikutip\" نور")));
        awaitTask(store.update(kKey, add("a", "Pertama, diubah")));
        // By now the list is a (edited), b, old. Removing index 1 takes out b and leaves two
        // records, one rewritten and one kept since the first update.
        awaitTask(store.update(kKey, [](QList<BookmarkModel> list) {
            list.removeAt(1);
            return list;
        }));
        QCOMPARE(env.preferences->values.value(kKey).toString(), canonical());
        QCOMPARE(awaitTask(store.read(kKey)).size(), 2);
    }

    // A list long enough to be read and written in slices (or, in the notes'
    // own text form, on the worker pool): what is stored is still exactly the
    // writer's text of the whole list, also when the store answers its own
    // bytes back (the SQLite store) and parsed lists are reused; a record
    // without a creation time is dated by the clock; what cannot be read is
    // still backed up whole.
    void longListsAreStoredAsTheWriterWritesThem_data()
    {
        // The columns choose the preferences store, whether the store is given a TextForm, and
        // which of its two readers is used. The last one counts only when the second is set.
        QTest::addColumn<bool>("sqlite");
        QTest::addColumn<bool>("direct");
        QTest::addColumn<bool>("deferred");
        QTest::newRow("strings in memory") << false << false << false;
        QTest::newRow("SQLite store") << true << false << false;
        QTest::newRow("SQLite store, notes' own text form") << true << true << false;
        QTest::newRow("SQLite store, notes' texts read when needed") << true << true << true;
    }
    void longListsAreStoredAsTheWriterWritesThem()
    {
        QFETCH(bool, sqlite);
        QFETCH(bool, direct);
        QFETCH(bool, deferred);
        TestEnvironment env;
        // Declared before the database, so it is destroyed after it and the file's directory
        // outlives this handle.
        QTemporaryDir dir;
        std::shared_ptr<SqlitePreferencesStore> database;
        if (sqlite) {
            database = std::make_shared<SqlitePreferencesStore>(dir.filePath(QStringLiteral("prefs.sqlite")));
            QVERIFY(awaitTask(database->load()));
            // Has to happen before the reference to the preferences is taken below, or the test
            // would go on writing to the in-memory store.
            NativeServices::instance().preferences = database;
        }
        PreferencesStore &prefs = *NativeServices::instance().preferences;
        ScopedJsonListStore<BookmarkModel>::TextForm textForm;
        if (direct) {
            // The deferred reader gets the whole text with position and length, the other one only
            // a view of the record's own bytes. An empty result passes on that the record cannot
            // be read.
            textForm.read = [deferred](const QByteArray &text, qsizetype at,
                                       qsizetype length) -> std::optional<std::pair<BookmarkModel, bool>> {
                std::optional<BookmarkStoredText::Read> read =
                    deferred ? BookmarkStoredText::readDeferred(text, at, length)
                             : BookmarkStoredText::read(std::string_view(text.constData() + at, std::size_t(length)));
                if (!read)
                    return std::nullopt;
                return std::pair<BookmarkModel, bool>(read->note, read->canonical);
            };
            textForm.write = &BookmarkStoredText::write;
        }
        const ScopedJsonListStore<BookmarkModel> store(
            &BookmarkModel::fromJson, [](const BookmarkModel &n) { return n.toJson(); }, {}, textForm);
        const auto note = [](int n, const QString &title) {
            BookmarkModel::Fields f;
            f.id = QStringLiteral("note_%1").arg(n);
            f.title = title;
            f.fullAnswer = QStringLiteral("Syarat sah salat ada delapan: suci dari hadas dan najis. "
                                          "قال المصنف: شروط الصلاة ثمانية. Bagian %1.").arg(n);
            f.createdAt = *zq::DateTime::parse(QStringLiteral("2024-05-01T09:00:00.000"));
            return BookmarkModel(f);
        };
        // Written by an older writer: spaces between the records, one record
        // with a key nobody reads and its keys in another order.
        QStringList found;
        for (int n = 0; n < 1500; ++n)
            found << QString::fromStdString(note(n, QStringLiteral("Catatan %1").arg(n)).toJson().dump());
        // Record 700 has its keys in another order plus an unknown one, and record 701 has no
        // createdAt. They sit in the middle of the list, so the first records do not give them
        // away.
        found[700] = QStringLiteral(R"({"title":"Lama","id":"old","createdAt":"2023-01-01T08:00:00.000","legacy":1})");
        found[701] = QStringLiteral(R"({"id":"undated","title":"Tanpa tanggal"})");
        const QDateTime now(QDate(2024, 6, 1), QTime(12, 0));
        // Record 701 gets its creation time from the clock, so the clock is frozen to make that
        // time exact and the same on every read.
        env.clock->freeze(now);
        QVERIFY(awaitTask(prefs.setString(kKey, QStringLiteral("[") + found.join(QStringLiteral(", ")) + QStringLiteral("]"))));
        // Unlike a plain parse of the stored text, this reads through the store, dumps each note
        // by itself and joins them with bare commas, so it also checks that reading and storing
        // agree.
        const auto canonical = [&] {
            QStringList texts;
            for (const BookmarkModel &n : awaitTask(store.read(kKey)))
                texts << QString::fromStdString(n.toJson().dump());
            return QStringLiteral("[") + texts.join(QLatin1Char(',')) + QStringLiteral("]");
        };
        const auto storedText = [&] { return prefs.getString(kKey).value_or(QString()); };

        const QList<BookmarkModel> first = awaitTask(store.read(kKey));
        QCOMPARE(first.size(), 1500);
        QCOMPARE(first.at(700).title(), QStringLiteral("Lama"));
        QCOMPARE(first.at(701).id(), QStringLiteral("undated"));
        QCOMPARE(first.at(701).createdAt(), zq::DateTime::fromQDateTime(now));
        awaitTask(store.update(kKey, [&](QList<BookmarkModel> list) {
            // The title holds quotes, a backslash, Arabic letters and a line break, so the written
            // text needs escapes that must match those of the JSON library.
            list.prepend(note(2000, QStringLiteral("Baru \"dikutip\" \\ نور\n")));
            return list;
        }));
        QVERIFY(!storedText().contains(QStringLiteral("legacy")));
        QVERIFY(!storedText().contains(QStringLiteral("}, {")));
        QCOMPARE(storedText(), canonical());
        awaitTask(store.update(kKey, [&](QList<BookmarkModel> list) {
            // After the prepend index 0 is note_2000 and index k is the old k - 1. So this edits
            // note_899, the removal takes note_4, 1501 records become 1500, and the reversal puts
            // note_1499 first and note_2000 last.
            list[900] = list[900].copyWith(zq::DateTime::now(), {.title = QStringLiteral("Diubah")});
            list.removeAt(5);
            std::reverse(list.begin(), list.end());
            return list;
        }));
        QCOMPARE(storedText(), canonical());
        const QList<BookmarkModel> read = awaitTask(store.read(kKey));
        QCOMPARE(read.size(), 1500);
        QCOMPARE(read.first().id(), QStringLiteral("note_1499"));
        QCOMPARE(read.last().id(), QStringLiteral("note_2000"));

        // One record that cannot be read, and text that is not JSON at all:
        // each is kept whole in its backup and reads as the empty list.
        for (const QString &damaged : {QString(storedText()).replace(QStringLiteral(R"("id":"note_42")"), QStringLiteral(R"("id":42)")),
                                       storedText().left(storedText().size() - 1)}) {
            // Both damaged texts were built before the loop began, from the good value. The first
            // turns the id of note_42 into a number; the closing quote in the pattern keeps
            // note_420 and the like untouched. The second lacks the final bracket.
            QVERIFY(awaitTask(prefs.setString(kKey, damaged)));
            QVERIFY(awaitTask(store.read(kKey)).isEmpty());
            QCOMPARE(prefs.getString(backupKeyOf(kKey, damaged)), std::optional<QString>(damaged));
            QCOMPARE(storedText(), damaged);
        }
        // Puts the in-memory preferences back, since the shared services object would otherwise
        // keep the SQLite store after its directory is gone.
        NativeServices::instance().preferences = env.preferences;
    }

    // Numbers in odd forms, escapes, characters outside the BMP (raw and
    // escaped), spacing and member order as another writer left them: after
    // each change the stored bytes are exactly those of the whole list
    // written at once, and a damaged value is kept byte for byte.
    void storedBytesMatchTheWholeListWriter()
    {
        TestEnvironment env;
        PreferencesStore &prefs = *NativeServices::instance().preferences;
        // Many of these do not come back from the writer as they were typed: 1E5 is dumped as
        // 100000.0 and 2.50 as 2.5. The integers reach both ends of the 64-bit range, and the last
        // one exceeds it and is read as a floating-point number.
        const QStringList odd = {
            R"({"n":1e308,"s":"a\u0001b"})",
            // (not a raw literal: moc misreads one holding \")
            "{\"n\":-0.0,\"s\":\"\\\"quoted\\\" \\\\ slash\\/\"}",
            R"({"n":1.5e-7,"s":"line\u2028sep"})",
            R"({"n":18446744073709551615,"s":"😀 نور"})",
            R"({"n":-9223372036854775808,"s":"\ud83d\ude00"})",
            R"({"n":0.1,"z":{"b":[1,2.50,true,null],"a":"x"}})",
            R"({"n":1E5})",
            R"( {"s" : "spaced",  "n":3} )",
            R"({"n":12345678901234567890123})",
        };
        QStringList found;
        // Puts the index into every opening brace, so that no two records are equal and a
        // misplaced one shows. For i = 6 the text becomes {"i":6,"n":1E5}; for i = 5 the nested
        // object gets the index too.
        for (int i = 0; i < 6000; ++i)
            found << QString(odd[i % odd.size()]).replace(QStringLiteral("{"), QStringLiteral("{\"i\":%1,").arg(i)).replace(QStringLiteral(",}"), QStringLiteral("}"));
        QVERIFY(awaitTask(prefs.setString(kKey, QStringLiteral("[") + found.join(QLatin1Char(',')) + QStringLiteral("]"))));
        const ScopedJsonListStore<Doc> store(&readDoc, &writeDoc);
        const auto stored = [&] { return prefs.getString(kKey).value_or(QString()).toUtf8(); };

        QList<Doc> list = awaitTask(store.read(kKey));
        QCOMPARE(list.size(), 6000);
        // Covers a new record in front, one replaced, two removed, the order reversed and the list
        // cut short. The size goes 6000, 6001, 6001, 5999, 5999, 10.
        const std::function<QList<Doc>(QList<Doc>)> changes[] = {
            [](QList<Doc> l) { l.prepend(readDoc(Json::parse(R"({"n":2.0,"s":"baru \t"})"))); return l; },
            [](QList<Doc> l) { l[3000] = readDoc(Json{{"n", 7}, {"s", "𝔸"}}); return l; },
            [](QList<Doc> l) { l.removeAt(17); l.removeLast(); return l; },
            [](QList<Doc> l) { std::reverse(l.begin(), l.end()); return l; },
            [](QList<Doc> l) { return l.mid(0, 10); },
        };
        for (const auto &change : changes) {
            awaitTask(store.update(kKey, [&](QList<Doc> l) { return change(std::move(l)); }));
            // The same change is applied to a separate copy of the list, whose text is then built
            // in one go. The store's bytes are compared with that, so any text it reuses must
            // match a fresh dump.
            list = change(list);
            QCOMPARE(stored(), wholeListText(list));
            QCOMPARE(wholeListText(awaitTask(store.read(kKey))), wholeListText(list));
        }

        const QByteArray damaged = R"([{"n":1,"s":"😀"},{"n":2,)";
        // Written as UTF-8 bytes. The text ends inside its second record, so it cannot be parsed,
        // and the character outside the BMP shows whether the backup keeps such text intact.
        QVERIFY(awaitTask(prefs.setUtf8String(kKey, damaged)));
        QVERIFY(awaitTask(store.read(kKey)).isEmpty());
        QCOMPARE(prefs.getString(backupKeyOf(kKey, QString::fromUtf8(damaged))), std::optional<QString>(QString::fromUtf8(damaged)));
        QCOMPARE(stored(), damaged);
        // The damaged list counts as empty, so the appended record is all that is stored
        // afterwards.
        awaitTask(store.update(kKey, [](QList<Doc> l) { l.append(readDoc(Json{{"n", 1e-300}})); return l; }));
        QCOMPARE(stored(), QByteArray(R"([{"n":1e-300}])"));
    }

    // A long list is decoded in slices: the event loop runs in between.
    void longReadLetsTheEventLoopRun()
    {
        TestEnvironment env;
        PreferencesStore &prefs = *NativeServices::instance().preferences;
        QStringList found;
        for (int i = 0; i < 40000; ++i)
            found << QStringLiteral(R"({"i":%1,"s":"Bagian %1 dari kitab"})").arg(i);
        QVERIFY(awaitTask(prefs.setString(kKey, QStringLiteral("[") + found.join(QLatin1Char(',')) + QStringLiteral("]"))));
        // The first record read posts an event; it must run before the last.
        int readCount = 0;
        // Stays -1 if the timer never fires during the read, which the first check below would
        // catch.
        int readWhenPosted = -1;
        const ScopedJsonListStore<Doc> store(
            [&](const Json &object) {
                // Counts the records as they are decoded. The zero timer can fire only when
                // control returns to the event loop, so the count it notes shows how far the read
                // had come: it must lie between 1 and 39999.
                if (readCount++ == 0)
                    QTimer::singleShot(0, [&] { readWhenPosted = readCount; });
                return readDoc(object);
            },
            &writeDoc);
        QCOMPARE(awaitTask(store.read(kKey)).size(), 40000);
        QVERIFY(readWhenPosted > 0);
        QVERIFY2(readWhenPosted < 40000, "the whole list was decoded in one turn");
    }

    void keysQueueIndependently()
    {
        TestEnvironment env;
        zq::KeyedLock &lock = zq::KeyedLock::shared();
        bool slowDone = false;
        // The action takes the lock on "a" at once and holds it for 50 ms, which leaves time to
        // run a whole action on "b" in between.
        QCoro::Task<void> slow = lock.run<void>(QStringLiteral("a"), [&slowDone]() -> QCoro::Task<void> {
            co_await zq::delay(50);
            slowDone = true;
        });
        QVERIFY(lock.isQueued(QStringLiteral("a")));
        const int value = awaitTask(lock.run<int>(QStringLiteral("b"), []() -> QCoro::Task<int> { co_return 7; }));
        QCOMPARE(value, 7);
        QVERIFY(!slowDone); // key "b" did not wait for key "a"
        QVERIFY(!lock.isQueued(QStringLiteral("b")));
        // Awaited before the test returns, because the action still writes to the local slowDone.
        awaitTask(std::move(slow));
        QVERIFY(!lock.isQueued(QStringLiteral("a")));
    }
};

// Runs the tests with a QCoreApplication, which supplies the event loop for timers and coroutines
// without needing a display. The moc output is included after it because the Q_OBJECT class is
// defined in a source file.
QTEST_GUILESS_MAIN(ScopedJsonListStoreTest)
#include "scoped_json_list_store_test.moc"
