/*
 * Runs the bookmark service against a fake cloud document store, preference store, clock and
 * sign-in, and checks what ends up on the device, what is sent to the cloud and what is announced.
 * A test usually seeds the stored list or the cloud, lets the service finish the runs its triggers
 * start, makes a call, then compares stored JSON, recorded cloud calls, the pending count and the
 * change signal. The service is reached through a single instance, so tests wait for it to become
 * idle before they count calls or change how the fakes behave. Slow and failing clouds are
 * produced by switching the fake's delay or mode after that wait.
 */
#include "coro_test.h"
#include "services/auth_service.h"
#include "services/bookmark_service.h"
#include "test_environment.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

using Json = nlohmann::ordered_json;
using zq::DateTime;

namespace {

// The limit the fixture gives the service for a cloud call. Tests that need a write to run out of
// time delay the fake by three times this, 120 ms against 40 ms, which leaves a window to look at
// the state while the write is still under way.
constexpr int kCloudWaitMs = 40;
const QString kUid = QStringLiteral("uid-a1");

// Dereferences the parse result unchecked, so the text must be a valid ISO time.
DateTime at(const char *iso) { return *DateTime::parse(QString::fromLatin1(iso)); }

// A null updated or deleted time leaves that field unset instead of giving it a default. A note
// with a creation time alone is therefore ordered and merged by that time, and one with a deleted
// time is a tombstone that still carries text, which a few tests rely on.
BookmarkModel note(const QString &id, const char *created, const char *updated = nullptr, const char *deleted = nullptr,
                   const QString &answer = QStringLiteral("Isi jawaban"))
{
    BookmarkModel::Fields f;
    f.id = id;
    f.title = QStringLiteral("Catatan ") + id;
    f.agentId = QStringLiteral("fiqh_syafii");
    f.agentTitle = QStringLiteral("AI Fikih");
    f.fieldName = QStringLiteral("Fikih");
    f.fieldId = QStringLiteral("fiqh_vavezedaze");
    f.fullAnswer = answer;
    f.createdAt = at(created);
    if (updated)
        f.updatedAt = at(updated);
    if (deleted)
        f.deletedAt = at(deleted);
    return BookmarkModel(f);
}

// The id goes in unescaped, so this gives the expected path just for ids that form one segment.
// For an id such as "a/b" the tests expect no call at all instead of comparing paths.
QString docPath(const QString &uid, const QString &id) { return "users/" + uid + "/bookmarks/" + id; }

// Messages logged while it lives.
struct LogCapture {
    // Qt takes a plain function as message handler, which cannot carry an object, so the lines
    // live in a static list shared by all captures. A new capture empties it, so two captures must
    // not overlap.
    static QStringList &lines()
    {
        static QStringList l;
        return l;
    }
    static void handler(QtMsgType, const QMessageLogContext &, const QString &message) { lines() << message; }
    QtMessageHandler previous;
    LogCapture()
    {
        lines().clear();
        // Keeps the handler that was active so the destructor can put it back. While a capture
        // lives, messages are collected and not passed on to that handler.
        previous = qInstallMessageHandler(&LogCapture::handler);
    }
    ~LogCapture() { qInstallMessageHandler(previous); }
    QString all() const { return lines().join(QLatin1Char('\n')); }
};

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name. Each test builds its own Fixture, so stored notes and cloud documents do
// not carry over.
class BookmarkServiceTest : public QObject {
    Q_OBJECT

    struct Fixture {
        TestEnvironment env;

        // With signedIn false there is no cloud account. Such tests work with the shared list,
        // sign in later, or set up a web session user who has an id but no cloud copy.
        explicit Fixture(bool signedIn = true)
        {
            awaitTask(env.cloud->initializeDefault());
            // Set again for each fixture, which also undoes a longer limit that an earlier test
            // may have chosen.
            BookmarkService::setCloudWaitMsForTests(kCloudWaitMs);
            if (signedIn)
                env.auth->signIn(kUid, QStringLiteral("aisyah@example.com"));
        }

        // The instance, once the first reports of its triggers have been
        // handled and the runs they started are over.
        BookmarkService &service()
        {
            BookmarkService &s = BookmarkService::instance();
            settle();
            return s;
        }
        void settle()
        {
            // One idle moment is not enough: handling queued events can start another run after
            // the last one ended. Each round waits for the service to be idle and then delivers
            // events, so a run started in the first round is waited for in the second.
            for (int round = 0; round < 3; ++round) {
                QTRY_VERIFY_WITH_TIMEOUT(!BookmarkService::instance().isSyncing(), 5000);
                for (int i = 0; i < 20; ++i)
                    QCoreApplication::processEvents();
            }
        }

        QString userKey(const QString &uid = kUid) const { return BookmarkService::keyFor(uid); }
        // A missing key and an empty text both read as an empty array. A test that must tell a
        // missing list from one written as "[]" compares the raw preference text instead.
        Json stored(const QString &key) const
        {
            const QString text = env.preferences->values.value(key).toString();
            return text.isEmpty() ? Json::array() : Json::parse(text.toStdString());
        }
        QStringList storedIds(const QString &key) const
        {
            QStringList ids;
            for (const Json &n : stored(key))
                ids << QString::fromStdString(n.at("id").get<std::string>());
            return ids;
        }
        // Writes straight to the preferences and replaces the whole list, in the order given. The
        // service is not involved, so nothing is announced or uploaded until a later run reads the
        // list.
        void putStored(const QString &key, const QList<BookmarkModel> &notes)
        {
            Json array = Json::array();
            for (const BookmarkModel &n : notes)
                array.push_back(n.toJson());
            env.preferences->values.insert(key, QString::fromStdString(array.dump()));
        }
        // Places the document in the fake directly. Tests rely on this not being recorded as a
        // call, so the call list holds just what the service did.
        void putCloud(const BookmarkModel &n, const QString &uid = kUid) { env.documents->put(docPath(uid, n.id()), n.toJson()); }
        // Paths come in call order and repeats are kept, so a note sent twice appears twice.
        QStringList setPaths() const
        {
            QStringList paths;
            for (const auto &call : env.documents->callsOf(QStringLiteral("set")))
                paths << call.path;
            return paths;
        }
        // Without a value the service works out the current user itself. An empty string is a
        // different case: it is passed on as a user id and the run reports failure.
        bool sync(std::optional<QString> uid = std::nullopt)
        {
            return awaitTask(BookmarkService::instance().syncWithCloud(std::move(uid)));
        }
    };

private slots:
    void savedNoteIsStoredAndAnnouncedBeforeTheCloudWriteEnds()
    {
        Fixture fx;
        BookmarkService &service = fx.service();
        // Set after the first runs are over, so they are not slowed. The write now takes 120 ms
        // and outlasts its 40 ms limit.
        fx.env.documents->delayMs = 3 * kCloudWaitMs;
        QSignalSpy changed(&service, &ChangeNotifier::changed);
        const BookmarkModel saved = note(QStringLiteral("e3b0c442"), "2024-05-01T09:30:00.000");

        awaitTask(service.addBookmark(saved, kUid));
        // The awaited call has already returned here, which shows that saving does not wait for
        // the cloud: the note is stored, one change is announced and the write is recorded but
        // unfinished.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(fx.storedIds(fx.userKey()), QStringList{"e3b0c442"});
        QCOMPARE(fx.setPaths(), QStringList{docPath(kUid, "e3b0c442")});
        const FakeCloudDocuments::Call write = fx.env.documents->callsOf(QStringLiteral("set")).first();
        QVERIFY(write.merge);
        QVERIFY(write.data == saved.toJson());
        QCOMPARE(service.pendingSyncCount(), 0); // the write is still running

        // After 40 ms the service gives up waiting and lists the id as pending. That changes what
        // a view would show, so it is announced a second time.
        QTRY_COMPARE(service.pendingSyncCount(), 1); // it ran out of time
        QCOMPARE(changed.count(), 2);
        QVERIFY(service.hasPendingSync());
    }

    void savingTheSameIdAgainKeepsOneNoteAtTheFront()
    {
        Fixture fx;
        BookmarkService &service = fx.service();
        awaitTask(service.addBookmark(note(QStringLiteral("a"), "2024-05-01T09:00:00.000")));
        awaitTask(service.addBookmark(note(QStringLiteral("b"), "2024-05-01T09:01:00.000")));
        awaitTask(service.addBookmark(note(QStringLiteral("a"), "2024-05-01T09:02:00.000", nullptr, nullptr,
                                           QStringLiteral("Jawaban kedua"))));
        // Three saves of a, b, a must give a, b. The second save of a replaces the text of the
        // first and is also the newest at 09:02, ahead of b at 09:01.
        const QList<BookmarkModel> notes = awaitTask(service.getBookmarks());
        QCOMPARE(notes.size(), 2);
        QCOMPARE(notes.at(0).id(), QStringLiteral("a"));
        QCOMPARE(notes.at(0).fullAnswer(), QStringLiteral("Jawaban kedua"));
        QCOMPARE(notes.at(1).id(), QStringLiteral("b"));
    }

    void deletingLeavesATombstoneThatReachesTheCloud()
    {
        Fixture fx;
        BookmarkService &service = fx.service();
        // Freezes the clock at 07:00 UTC so the deletion time can be compared exactly. The
        // service's times are compared in microseconds, hence the factor of 1000 further down.
        fx.env.clock->freeze(QDateTime::fromMSecsSinceEpoch(1717225200000)); // 2024-06-01
        awaitTask(service.addBookmark(note(QStringLiteral("a"), "2024-05-01T09:00:00.000")));
        // Created after the save, so it counts the deletion alone.
        QSignalSpy changed(&service, &ChangeNotifier::changed);

        awaitTask(service.deleteBookmark(QStringLiteral("a")));
        QVERIFY(awaitTask(service.getBookmarks()).isEmpty());
        QVERIFY(!awaitTask(service.isBookmarked(QStringLiteral("a"))));
        const Json tomb = fx.stored(fx.userKey()).at(0);
        QCOMPARE(QString::fromStdString(tomb.at("id").get<std::string>()), QStringLiteral("a"));
        QVERIFY(tomb.at("deletedAt").is_string());
        // A deletion is also a change. Giving both times the same value lets the merge by last
        // change treat a tombstone like an edited note.
        QVERIFY(tomb.at("deletedAt") == tomb.at("updatedAt"));
        QCOMPARE(DateTime::parse(QString::fromStdString(tomb.at("deletedAt").get<std::string>()))->microsecondsSinceEpoch(),
                 qint64(1717225200000) * 1000);
        QTRY_VERIFY(fx.env.documents->documents.count(docPath(kUid, "a"))
                    && fx.env.documents->documents.at(docPath(kUid, "a"))->at("deletedAt").is_string());
        // Checked after the tombstone has reached the cloud: a write that succeeds announces
        // nothing more, so the count stays at one.
        QCOMPARE(changed.count(), 1);

        // Baseline for deleting an id that is not in the list. That must create no tombstone and
        // send nothing, yet still emit the signal.
        const int writes = fx.setPaths().size();
        awaitTask(service.deleteBookmark(QStringLiteral("unknown")));
        QCOMPARE(changed.count(), 2); // told anyway
        QCOMPARE(fx.setPaths().size(), writes);
        QCOMPARE(fx.storedIds(fx.userKey()), QStringList{"a"});

        // Saving the same id again replaces the tombstone.
        awaitTask(service.addBookmark(note(QStringLiteral("a"), "2024-06-02T09:00:00.000")));
        QVERIFY(awaitTask(service.isBookmarked(QStringLiteral("a"))));
    }

    // A deleted note keeps its id and times, nothing of what was written: not
    // on the device (also without any cloud), not in the cloud copy.
    void aTombstoneKeepsNoTextOfTheNote_data()
    {
        QTest::addColumn<bool>("cloudUser");
        QTest::newRow("cloud user") << true;
        QTest::newRow("user without cloud sync") << false;
    }
    void aTombstoneKeepsNoTextOfTheNote()
    {
        QFETCH(bool, cloudUser);
        Fixture fx(cloudUser);
        if (!cloudUser)
            awaitTask(AuthService::establishVerifiedWebUser(QStringLiteral("fatimah@example.com")));
        BookmarkService &service = fx.service();
        // The same expression serves both rows: it gives the cloud user's list in one and the web
        // session user's list in the other.
        const QString key = service.keyFor(service.resolveCurrentUserId());
        BookmarkModel::Fields f = note(QStringLiteral("a"), "2024-05-01T09:00:00.000").fields();
        f.fullAnswer = QStringLiteral("Teks rahasia yang dihapus");
        f.arabicExcerpt = QStringLiteral("نص محذوف");
        f.bookReference = QStringLiteral("Rujukan yang dihapus");
        f.pageNumber = QStringLiteral("12");
        f.author = QStringLiteral("Penulis");
        f.citations = {AnswerCitation(QStringLiteral("src-1"), 1, QStringLiteral("kutipan yang dihapus"))};
        const BookmarkModel written(f);
        awaitTask(service.addBookmark(written));
        // Waits until the cloud holds the full text. Otherwise the tombstone might be the first
        // document written, and the check for leftover text would prove nothing.
        if (cloudUser)
            QTRY_VERIFY(fx.env.documents->documents.count(docPath(kUid, "a")));
        // The editor's draft of the note holds its text too.
        const QString draft = QStringLiteral("zarqelin_") + *service.resolveCurrentUserId() + QStringLiteral("_draft_note_a");
        fx.env.preferences->values.insert(draft, QStringLiteral("{\"title\":\"x\",\"body\":\"Teks rahasia yang dihapus\"}"));

        awaitTask(service.deleteBookmark(QStringLiteral("a")));
        fx.settle();
        // The whole JSON text is searched instead of single fields, so text left under any key is
        // found. The dump keeps non-ASCII characters as UTF-8, so the Arabic excerpt can be
        // searched for directly.
        const std::string stored = fx.stored(key).dump();
        QVERIFY(stored.find("\"id\":\"a\"") != std::string::npos);
        for (const char *gone : {"Teks rahasia", "نص محذوف", "Rujukan", "Penulis", "kutipan", "Catatan a", "AI Fikih"})
            QVERIFY2(stored.find(gone) == std::string::npos, gone);
        // The draft is stored under its own key, built from user id and note id, so clearing the
        // note's entry alone would leave its text behind.
        QVERIFY(!fx.env.preferences->values.contains(draft));
        // What must survive is enough to merge and sort the tombstone: the creation time, equal
        // change and deletion times, and the document kind.
        const BookmarkModel tomb = BookmarkModel::fromJson(fx.stored(key).at(0));
        QCOMPARE(tomb.createdAt(), written.createdAt());
        QVERIFY(tomb.deletedAt() && tomb.updatedAt() == tomb.deletedAt());
        QCOMPARE(tomb.documentKind(), written.documentKind());
        if (cloudUser) {
            // Written with merge over the copy that held the text.
            QTRY_VERIFY(fx.env.documents->documents.at(docPath(kUid, "a"))->at("deletedAt").is_string());
            // A merging write leaves fields it does not mention as they were. A tombstone that
            // merely omitted its text fields would pass the device checks above and fail here.
            const std::string cloud = fx.env.documents->documents.at(docPath(kUid, "a"))->dump();
            for (const char *gone : {"Teks rahasia", "نص محذوف", "kutipan", "Penulis"})
                QVERIFY2(cloud.find(gone) == std::string::npos, gone);
        }
    }

    // Tombstones written by earlier versions, or arriving from another
    // device, lose their text the next time the list is written.
    void tombstonesWithTextLoseItOnTheNextWrite()
    {
        Fixture fx;
        BookmarkModel::Fields old = note(QStringLiteral("old"), "2024-04-01T08:00:00.000", "2024-04-02T08:00:00.000",
                                         "2024-04-02T08:00:00.000", QStringLiteral("teks lama")).fields();
        // One tombstone with text sits on the device and the other in the cloud, so both ways into
        // the merged list are covered. Both entries must remain; losing the text must not mean
        // losing the record of the deletion.
        fx.putStored(fx.userKey(), {BookmarkModel(old)});
        fx.putCloud(note(QStringLiteral("elsewhere"), "2024-04-01T08:00:00.000", "2024-04-05T08:00:00.000",
                         "2024-04-05T08:00:00.000", QStringLiteral("teks dari perangkat lain")));
        fx.service();
        QVERIFY(fx.sync(kUid));
        const std::string stored = fx.stored(fx.userKey()).dump();
        QCOMPARE(fx.storedIds(fx.userKey()).size(), 2);
        QVERIFY(stored.find("teks lama") == std::string::npos);
        QVERIFY(stored.find("teks dari perangkat lain") == std::string::npos);
    }

    // Covers the merge outcomes side by side. For newer-in-cloud, 4 May beats 1 May and the cloud
    // text wins; for newer-here, 3 May beats 08:30 on 1 May and the device copy is sent;
    // deleted-elsewhere becomes a tombstone because 5 May is later than its creation time. On a
    // tie, same-time, the device keeps its own text and sends nothing.
    void synchronisationMergesByLastChange()
    {
        Fixture fx;
        fx.putStored(fx.userKey(),
                     {
                         note(QStringLiteral("newer-in-cloud"), "2024-05-01T08:00:00.000", "2024-05-01T09:00:00.000"),
                         note(QStringLiteral("deleted-elsewhere"), "2024-05-01T08:00:00.000"),
                         note(QStringLiteral("same-time"), "2024-05-01T08:00:00.000", "2024-05-02T08:00:00.000", nullptr,
                              QStringLiteral("versi perangkat")),
                         note(QStringLiteral("newer-here"), "2024-05-01T08:00:00.000", "2024-05-03T08:00:00.000"),
                         note(QStringLiteral("only-here"), "2024-04-01T08:00:00.000"),
                         note(QStringLiteral("tombstone-here"), "2024-04-02T08:00:00.000", "2024-04-03T08:00:00.000",
                              "2024-04-03T08:00:00.000"),
                     });
        fx.putCloud(note(QStringLiteral("newer-in-cloud"), "2024-05-01T08:00:00.000", "2024-05-04T09:00:00.000",
                         nullptr, QStringLiteral("versi awan")));
        fx.putCloud(note(QStringLiteral("deleted-elsewhere"), "2024-05-01T08:00:00.000", "2024-05-05T08:00:00.000",
                         "2024-05-05T08:00:00.000"));
        fx.putCloud(note(QStringLiteral("same-time"), "2024-05-01T08:00:00.000", "2024-05-02T08:00:00.000", nullptr,
                         QStringLiteral("versi awan")));
        fx.putCloud(note(QStringLiteral("newer-here"), "2024-05-01T08:00:00.000", "2024-05-01T08:30:00.000"));
        // Documents whose id field is missing or blank take the document id.
        Json noId = note(QStringLiteral("x"), "2024-03-01T08:00:00.000").toJson();
        noId.erase("id");
        fx.env.documents->put(docPath(kUid, "from-doc-id"), noId);
        Json blankId = note(QStringLiteral("  "), "2024-03-02T08:00:00.000").toJson();
        fx.env.documents->put(docPath(kUid, "from-blank-id"), blankId);
        // A title that is a number cannot be read as a note. The document is left out and the run
        // still succeeds, so one bad document does not block the others.
        fx.env.documents->put(docPath(kUid, "unreadable"), Json{{"id", "unreadable"}, {"title", 5}});

        BookmarkService &service = fx.service(); // its first run happens here
        QVERIFY(fx.sync(kUid));

        const QList<BookmarkModel> visible = awaitTask(service.getBookmarks());
        QStringList visibleIds;
        for (const BookmarkModel &n : visible)
            visibleIds << n.id();
        // Newest first by change time, else creation time.
        QCOMPARE(visibleIds, QStringList({"newer-in-cloud", "newer-here", "same-time", "only-here", "from-blank-id",
                                          "from-doc-id"}));
        QCOMPARE(visible.at(0).fullAnswer(), QStringLiteral("versi awan"));
        QCOMPARE(visible.at(2).fullAnswer(), QStringLiteral("versi perangkat"));
        // Six notes from the device plus the two that came from the cloud alone. The two
        // tombstones are among the six and hidden from the visible list, which therefore also has
        // six.
        QCOMPARE(fx.storedIds(fx.userKey()).size(), 8); // both tombstones kept

        // Uploaded: notes newer here or missing in the cloud, tombstones
        // included; the equal-time note is not sent.
        QStringList uploaded = fx.setPaths();
        // Two runs have taken place, the one at start and the explicit one, and upload order is
        // not part of the rule, so repeats are dropped and the paths sorted.
        uploaded.removeDuplicates();
        uploaded.sort();
        QCOMPARE(uploaded, QStringList({docPath(kUid, "newer-here"), docPath(kUid, "only-here"),
                                        docPath(kUid, "tombstone-here")}));
        QVERIFY(fx.env.documents->documents.at(docPath(kUid, "same-time"))->at("fullAnswer") == "versi awan");
        QCOMPARE(service.pendingSyncCount(), 0);
    }

    // Two cloud documents holding one note id: the later document (in path
    // order) wins, also when one of them has no creation time and its note
    // is made now, on the interface thread where the clock is. Among many
    // notes, read and merged on the worker thread, the same holds.
    void aLaterCloudDocumentOfTheSameIdWinsWithOrWithoutACreationTime_data()
    {
        QTest::addColumn<bool>("firstUndated");
        QTest::addColumn<int>("others");
        QTest::newRow("undated, then dated") << true << 1;
        QTest::newRow("dated, then undated") << false << 1;
        QTest::newRow("undated, then dated, among many") << true << 700;
        QTest::newRow("dated, then undated, among many") << false << 700;
    }
    void aLaterCloudDocumentOfTheSameIdWinsWithOrWithoutACreationTime()
    {
        QFETCH(bool, firstUndated);
        QFETCH(int, others);
        Fixture fx;
        // Listing hundreds of documents takes longer than the usual limit
        // under the sanitizers.
        BookmarkService::setCloudWaitMsForTests(5000);
        const QDateTime now = QDateTime(QDate(2024, 6, 1), QTime(12, 0));
        fx.env.clock->freeze(now);
        // Both documents carry the same note id in their data but are stored under different
        // document ids. Leaving out createdAt makes the service fill in the current time.
        const auto document = [](const char *title, bool undated) {
            Json json = note(QStringLiteral("kembar"), "2024-05-01T08:00:00.000").toJson();
            json["title"] = title;
            if (undated)
                json.erase("createdAt");
            return json;
        };
        fx.env.documents->put(docPath(kUid, "a-first"), document("Catatan pertama", firstUndated));
        fx.env.documents->put(docPath(kUid, "b-second"), document("Catatan kedua", !firstUndated));
        // Padding to four digits gives lain-0000 to lain-0699 in the large case, so the ids are
        // distinct and the twins can be told apart from them.
        for (int n = 0; n < others; ++n)
            fx.putCloud(note(QStringLiteral("lain-%1").arg(n, 4, 10, QLatin1Char('0')), "2024-04-01T08:00:00.000"));

        fx.service();
        QVERIFY(fx.sync(kUid));

        const QList<BookmarkModel> notes = awaitTask(BookmarkService::instance().getBookmarks());
        // The twins count as one note: with 700 others the list must hold 701.
        QCOMPARE(notes.size(), others + 1);
        const auto twin = std::find_if(notes.cbegin(), notes.cend(),
                                       [](const BookmarkModel &n) { return n.id() == QStringLiteral("kembar"); });
        QVERIFY(twin != notes.cend());
        // Path order decides here, not time. In the undated-first rows the first twin is dated 1
        // June and the second 1 May, yet the second still wins. Comparing times would pick the
        // wrong one.
        QCOMPARE(twin->title(), QStringLiteral("Catatan kedua"));
        if (firstUndated)
            QCOMPARE(twin->createdAt(), at("2024-05-01T08:00:00.000"));
        else
            QCOMPARE(twin->createdAt(), DateTime::fromQDateTime(now));
    }

    void callsDuringARunJoinItAndAskForOneMoreRun()
    {
        Fixture fx;
        BookmarkService &service = fx.service();
        // Drops the calls of the first runs, so the count at the end covers this test alone. The
        // delay of 20 ms keeps a run open long enough to be joined while staying below the 40 ms
        // limit.
        fx.env.documents->calls.clear();
        fx.env.documents->delayMs = 20;
        QCoro::Task<bool> first = service.syncWithCloud();
        // The task runs up to its first suspension as soon as it is called, so the service is
        // already busy before anything is awaited.
        QVERIFY(service.isSyncing());
        QCoro::Task<bool> second = service.syncWithCloud();
        QCoro::Task<bool> third = service.syncWithCloud(kUid);
        QVERIFY(awaitTask(std::move(second)));
        QVERIFY(awaitTask(std::move(third)));
        QVERIFY(awaitTask(std::move(first)));
        // The extra run may still be going when the joined calls have returned, so it is waited
        // for before counting.
        fx.settle();
        // Three calls give two reads: the first run, and one more for both calls that came during
        // it. That later run picks up changes made after the first had read its data.
        QCOMPARE(fx.env.documents->callsOf(QStringLiteral("list")).size(), 2);
    }

    void failedUploadStaysPendingAndTheRunReportsIt()
    {
        Fixture fx;
        BookmarkService &service = fx.service();
        // Stored after the first runs are over, so the note has not been uploaded yet and the next
        // run has something to send.
        fx.putStored(fx.userKey(), {note(QStringLiteral("a"), "2024-05-01T09:00:00.000")});
        fx.env.documents->mode = FakeCloudDocuments::Mode::Offline; // reads from the (empty) cache, writes fail
        QSignalSpy changed(&service, &ChangeNotifier::changed);
        // The read succeeds from the cache and the upload fails. The run must report false and
        // remember the id, so that the run after the mode changes back can send the note and clear
        // it.
        QVERIFY(!fx.sync());
        QCOMPARE(service.pendingSyncCount(), 1);
        QVERIFY(changed.count() >= 1);

        fx.env.documents->mode = FakeCloudDocuments::Mode::Normal;
        QVERIFY(fx.sync());
        QCOMPARE(service.pendingSyncCount(), 0);
    }

    void unreadableCloudCollectionFailsTheRun()
    {
        Fixture fx;
        BookmarkService &service = fx.service();
        fx.putStored(fx.userKey(), {note(QStringLiteral("a"), "2024-05-01T09:00:00.000")});
        // The raw text is kept, so the later comparison would notice even a rewrite that changed
        // just the formatting or order.
        const QString before = fx.env.preferences->values.value(fx.userKey()).toString();
        // The read gets no answer and ends at the time limit. A cloud that could not be read must
        // not be taken for an empty one: the list stays as it was, and the busy state is released
        // so later runs can start.
        fx.env.documents->mode = FakeCloudDocuments::Mode::Hang;
        QVERIFY(!fx.sync());
        QCOMPARE(fx.env.preferences->values.value(fx.userKey()).toString(), before);
        QVERIFY(!service.isSyncing());
    }

    // A write that ran out of time although the server stored it, or a newer
    // cloud copy that won the merge, must not keep its id waiting for ever.
    void pendingIdClearsOnceTheCloudHoldsTheDeviceCopy()
    {
        Fixture fx;
        BookmarkService &service = fx.service();
        fx.env.documents->delayMs = 3 * kCloudWaitMs;
        awaitTask(service.addBookmark(note(QStringLiteral("slow"), "2024-05-01T09:00:00.000")));
        QTRY_COMPARE(service.pendingSyncCount(), 1);
        // The service stopped waiting at 40 ms, but the fake finishes the write at 120 ms. The id
        // is now pending although the cloud already has the note.
        QTRY_VERIFY(fx.env.documents->documents.count(docPath(kUid, "slow")) == 1); // stored after all
        fx.env.documents->delayMs = 0;
        fx.env.documents->calls.clear();

        QVERIFY(fx.sync());
        QCOMPARE(service.pendingSyncCount(), 0);
        // The run finds the same copy on both sides, so it clears the id without sending the note
        // again.
        QVERIFY(fx.setPaths().isEmpty());
    }

    void pendingIdClearsWhenANewerCloudCopyWins()
    {
        Fixture fx;
        BookmarkService &service = fx.service();
        // The write fails outright, so the cloud has no copy until the test puts a newer one
        // there. Its change on 2 May beats the device's creation time of 1 May, and with the
        // device copy replaced there is nothing left to send.
        fx.env.documents->mode = FakeCloudDocuments::Mode::Fail;
        awaitTask(service.addBookmark(note(QStringLiteral("n"), "2024-05-01T09:00:00.000")));
        QTRY_COMPARE(service.pendingSyncCount(), 1);
        fx.env.documents->mode = FakeCloudDocuments::Mode::Normal;
        fx.putCloud(note(QStringLiteral("n"), "2024-05-01T09:00:00.000", "2024-05-02T09:00:00.000", nullptr,
                         QStringLiteral("diubah di perangkat lain")));
        fx.env.documents->calls.clear();

        QVERIFY(fx.sync());
        QCOMPARE(service.pendingSyncCount(), 0);
        QCOMPARE(awaitTask(service.getBookmarks()).at(0).fullAnswer(), QStringLiteral("diubah di perangkat lain"));
        QVERIFY(fx.setPaths().isEmpty());
    }

    // The exception to the tie rule. Both copies date from 09:00 on 1 May, but a pending id means
    // the device copy was never confirmed, so differing content is sent and overwrites the
    // cloud's.
    void pendingIdWithADifferentCopyOfTheSameTimeIsSentAgain()
    {
        Fixture fx;
        BookmarkService &service = fx.service();
        fx.env.documents->mode = FakeCloudDocuments::Mode::Fail;
        awaitTask(service.addBookmark(note(QStringLiteral("n"), "2024-05-01T09:00:00.000", nullptr, nullptr,
                                           QStringLiteral("versi ini"))));
        QTRY_COMPARE(service.pendingSyncCount(), 1);
        fx.env.documents->mode = FakeCloudDocuments::Mode::Normal;
        fx.putCloud(note(QStringLiteral("n"), "2024-05-01T09:00:00.000", nullptr, nullptr, QStringLiteral("versi lain")));

        QVERIFY(fx.sync());
        QCOMPARE(service.pendingSyncCount(), 0);
        QVERIFY(fx.env.documents->documents.at(docPath(kUid, "n"))->at("fullAnswer") == "versi ini");
    }

    void webSessionUserNeverReachesTheCloud()
    {
        Fixture fx(false);
        // The id is built from the trimmed, lower-cased address behind the prefix "web_", so
        // different spellings lead to the same list.
        awaitTask(AuthService::establishVerifiedWebUser(QStringLiteral("  Fatimah@Example.com ")));
        const QString webUid = QStringLiteral("web_fatimah@example.com");
        fx.putStored(QString::fromLatin1(BookmarkService::kLegacyKey), {note(QStringLiteral("old"), "2024-05-01T09:00:00.000")});

        BookmarkService &service = fx.service(); // its user report moves the legacy notes
        QCOMPARE(service.resolveCurrentUserId(), std::optional<QString>(webUid));
        QCOMPARE(fx.storedIds(fx.userKey(webUid)), QStringList{"old"});
        // For a user without a cloud copy a run still succeeds; it has just the local move to do.
        QVERIFY(fx.sync());
        awaitTask(service.addBookmark(note(QStringLiteral("new"), "2024-05-02T09:00:00.000")));
        awaitTask(service.deleteBookmark(QStringLiteral("old")));
        fx.settle();

        QCOMPARE(fx.storedIds(fx.userKey(webUid)), QStringList({"new", "old"}));
        QVERIFY(fx.stored(QString::fromLatin1(BookmarkService::kLegacyKey)).empty());
        // The list covers reads as well as writes, so not even a listing may be attempted for this
        // user.
        QVERIFY(fx.env.documents->calls.isEmpty());
        QCOMPARE(service.pendingSyncCount(), 0);
    }

    void legacyNotesMoveToTheFirstUserUnlessAlreadyThere()
    {
        Fixture fx(false);
        BookmarkService &service = fx.service();
        QCOMPARE(service.resolveCurrentUserId(), std::nullopt);
        // With no current user and no id passed in, saves go to the shared list, newest at the
        // front.
        awaitTask(service.addBookmark(note(QStringLiteral("shared"), "2024-05-01T09:00:00.000", nullptr, nullptr,
                                           QStringLiteral("versi bersama"))));
        awaitTask(service.addBookmark(note(QStringLiteral("only-shared"), "2024-05-01T09:01:00.000")));
        QCOMPARE(fx.storedIds(QString::fromLatin1(BookmarkService::kLegacyKey)), QStringList({"only-shared", "shared"}));
        const QString user = QStringLiteral("web_khadijah@example.com");
        fx.putStored(fx.userKey(user), {note(QStringLiteral("shared"), "2024-05-01T08:00:00.000", nullptr, nullptr,
                                             QStringLiteral("versi pengguna"))});

        QVERIFY(fx.sync(user));
        // The user's own version of "shared" stays in place, and the note missing from the user's
        // list is added behind it although it is newer. The move appends and does not sort.
        QCOMPARE(fx.storedIds(fx.userKey(user)), QStringList({"shared", "only-shared"}));
        QVERIFY(fx.stored(fx.userKey(user)).at(0).at("fullAnswer") == "versi pengguna");
        // The shared list is emptied by writing "[]", not by removing the key.
        QCOMPARE(fx.env.preferences->values.value(QString::fromLatin1(BookmarkService::kLegacyKey)).toString(),
                 QStringLiteral("[]"));
        QVERIFY(!fx.sync(QString()));
    }

    // Emptying the shared list after the move lost a note saved there while
    // the move was under way.
    void legacyMoveKeepsANoteSavedMeanwhile()
    {
        Fixture fx(false);
        BookmarkService &service = fx.service();
        fx.putStored(QString::fromLatin1(BookmarkService::kLegacyKey), {note(QStringLiteral("old"), "2024-05-01T09:00:00.000")});
        fx.env.preferences->writeDelayMs = 20; // the move's write to the user's list takes a while
        const QString user = QStringLiteral("web_maryam@example.com");

        // The move is started but not awaited. It has read the shared list and is held up by the
        // 20 ms write, so the save on the next line falls between that read and the emptying of
        // the list.
        QCoro::Task<bool> move = service.syncWithCloud(user);
        awaitTask(service.addBookmark(note(QStringLiteral("meanwhile"), "2024-05-01T09:05:00.000")));
        QVERIFY(awaitTask(std::move(move)));

        QCOMPARE(fx.storedIds(fx.userKey(user)), QStringList{"old"});
        // The move takes out the notes it has copied and leaves the rest. The late note stays in
        // the shared list and goes to the user with the next run.
        QCOMPARE(fx.storedIds(QString::fromLatin1(BookmarkService::kLegacyKey)), QStringList{"meanwhile"});
        QVERIFY(fx.sync(user));
        QCOMPARE(fx.storedIds(fx.userKey(user)), QStringList({"old", "meanwhile"}));
        QVERIFY(fx.stored(QString::fromLatin1(BookmarkService::kLegacyKey)).empty());
    }

    void anotherUserThanTheCloudAccountStaysOnTheDevice()
    {
        Fixture fx;
        BookmarkService &service = fx.service();
        fx.env.documents->calls.clear();
        // The cloud account is uid-a1 and the note belongs to uid-b2. Data of one user must not be
        // written under another's account, so save, delete and run all stay local and still
        // succeed.
        awaitTask(service.addBookmark(note(QStringLiteral("a"), "2024-05-01T09:00:00.000"), QStringLiteral("uid-b2")));
        awaitTask(service.deleteBookmark(QStringLiteral("a"), QStringLiteral("uid-b2")));
        QVERIFY(fx.sync(QStringLiteral("uid-b2")));
        QVERIFY(fx.env.documents->calls.isEmpty());
        QCOMPARE(fx.storedIds(fx.userKey(QStringLiteral("uid-b2"))), QStringList{"a"});
    }

    void signingOutClearsWhatWaits()
    {
        Fixture fx;
        BookmarkService &service = fx.service();
        fx.env.documents->mode = FakeCloudDocuments::Mode::Fail;
        awaitTask(service.addBookmark(note(QStringLiteral("a"), "2024-05-01T09:00:00.000")));
        QTRY_COMPARE(service.pendingSyncCount(), 1);
        QSignalSpy changed(&service, &ChangeNotifier::changed);
        // Pending ids belong to the account that was signed in. Kept after sign-out, they would
        // show waiting work to somebody who cannot send it.
        fx.env.auth->setUser(std::nullopt);
        QTRY_COMPARE(service.pendingSyncCount(), 0);
        QVERIFY(changed.count() >= 1);
    }

    void signInAndReturningToTheForegroundSynchronise()
    {
        Fixture fx(false);
        fx.putCloud(note(QStringLiteral("from-cloud"), "2024-05-01T09:00:00.000"));
        BookmarkService &service = fx.service();
        QVERIFY(fx.env.documents->calls.isEmpty());

        fx.env.auth->signIn(kUid, QStringLiteral("aisyah@example.com"));
        // The sign-in itself starts the run; the test does not call for one.
        QTRY_COMPARE(fx.storedIds(fx.userKey()), QStringList{"from-cloud"});
        fx.settle();

        const int reads = fx.env.documents->callsOf(QStringLiteral("list")).size();
        // Emits the application's own signal to imitate leaving and coming back. Exactly one
        // further listing is expected, so going inactive must not start a run of its own.
        emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
        emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        QTRY_COMPARE(fx.env.documents->callsOf(QStringLiteral("list")).size(), reads + 1);
        fx.settle();
        QVERIFY(!service.isSyncing());
    }

    void currentUserPrefersTheCloudAccount()
    {
        Fixture fx(false);
        BookmarkService &service = fx.service();
        // No user and an empty user id share one key, and a real id is placed in the middle of it.
        // Changing these strings would cut users off from lists already stored.
        QCOMPARE(BookmarkService::keyFor(std::nullopt), QStringLiteral("zarqelin_saved_bookmarks"));
        QCOMPARE(BookmarkService::keyFor(QString()), QStringLiteral("zarqelin_saved_bookmarks"));
        QCOMPARE(BookmarkService::keyFor(kUid), QStringLiteral("zarqelin_uid-a1_saved_bookmarks"));
        awaitTask(AuthService::establishVerifiedWebUser(QStringLiteral("umar@example.com")));
        QCOMPARE(service.resolveCurrentUserId(), std::optional<QString>(QStringLiteral("web_umar@example.com")));
        // The web session is still there when the cloud account signs in, so this shows precedence
        // and not just replacement of a missing user.
        fx.env.auth->signIn(kUid, QStringLiteral("umar@example.com"));
        QCOMPARE(service.resolveCurrentUserId(), std::optional<QString>(kUid));
        fx.settle();
    }

    // Ids became raw path segments: "a/b" wrote another document.
    void idsTheCloudCannotHoldFailTheWrite_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("slash") << "a/b";
        // Appended to the collection of uid-a1, the two upward steps would lead to
        // users/uid-b2/bookmarks/x, a document of another user.
        QTest::newRow("climbing") << "../../uid-b2/bookmarks/x";
        QTest::newRow("dot") << ".";
        QTest::newRow("dot dot") << "..";
        QTest::newRow("reserved") << "__name__";
        // There are 751 characters, well under 1500, so this row fails if the limit is counted in
        // characters instead of bytes.
        QTest::newRow("over 1500 bytes") << QString(751, QChar(0x0628)); // 1,502 bytes of UTF-8
    }
    void idsTheCloudCannotHoldFailTheWrite()
    {
        QFETCH(QString, id);
        Fixture fx;
        BookmarkService &service = fx.service();
        fx.env.documents->calls.clear();
        LogCapture log;
        awaitTask(service.addBookmark(note(id, "2024-05-01T09:00:00.000")));
        QTRY_COMPARE(service.pendingSyncCount(), 1);
        // The id is refused before a request is made. The note is still saved on the device and
        // its id listed as pending.
        QVERIFY(fx.env.documents->calls.isEmpty());
        QVERIFY(log.all().contains(QStringLiteral("[BookmarkService] Cloud push skipped/failed: document id not allowed")));
        QVERIFY(!fx.sync()); // still waiting, and still never sent
        // The run above does read the collection, so the call list is no longer empty and just the
        // writes are checked.
        QVERIFY(fx.setPaths().isEmpty());
    }

    void idsTheCloudCanHoldAreWrittenAsOneSegment_data()
    {
        QTest::addColumn<QString>("id");
        // 750 characters of two bytes each make exactly 1500 bytes, the largest id accepted.
        QTest::newRow("1500 bytes") << QString(750, QChar(0x0628));
        // An id is reserved when it has double underscores at both ends; one end is allowed.
        // Likewise dots are refused when they make up the whole id, not inside a longer one.
        QTest::newRow("underscores on one side") << "__draft";
        QTest::newRow("dots inside") << "note.v2..final";
    }
    void idsTheCloudCanHoldAreWrittenAsOneSegment()
    {
        QFETCH(QString, id);
        Fixture fx;
        BookmarkService &service = fx.service();
        fx.env.documents->calls.clear();
        awaitTask(service.addBookmark(note(id, "2024-05-01T09:00:00.000")));
        QTRY_COMPARE(fx.setPaths(), QStringList{docPath(kUid, id)});
        fx.settle();
        QCOMPARE(service.pendingSyncCount(), 0);
    }

    void logLinesCarryNoTokenAddressOrNoteText()
    {
        // Declared outside both blocks so that one capture covers the cloud failure and the local
        // failure.
        LogCapture log;
        {
            Fixture fx;
            BookmarkService &service = fx.service();
            fx.env.documents->mode = FakeCloudDocuments::Mode::Fail;
            // The failure code carries token-like text, as a server message might. The log must
            // show a fixed phrase in its place.
            fx.env.documents->failCode = QStringLiteral("unauthenticated Bearer ya29.a0AfB_token");
            awaitTask(service.addBookmark(note(QStringLiteral("a"), "2024-05-01T09:00:00.000", nullptr, nullptr,
                                               QStringLiteral("rahasia catatan pribadi"))));
            QTRY_COMPARE(service.pendingSyncCount(), 1);
            QVERIFY(!fx.sync());
        }
        {
            Fixture fx(false);
            BookmarkService &service = fx.service();
            const QString user = QStringLiteral("web_hafshah@example.com");
            fx.putStored(QString::fromLatin1(BookmarkService::kLegacyKey),
                         {note(QStringLiteral("b"), "2024-05-01T09:00:00.000", nullptr, nullptr,
                               QStringLiteral("rahasia catatan pribadi"))});
            // Writing the user's list fails, and its key contains the user's address. The move
            // cannot finish, so the run reports false and the error text must not name the key.
            fx.env.preferences->failingKeys.insert(fx.userKey(user));
            QVERIFY(!fx.sync(user));
            QVERIFY(!service.isSyncing());
        }
        const QString all = log.all();
        for (const char *secret : {"ya29", "Bearer", "hafshah", "aisyah", "example.com", "rahasia"})
            QVERIFY2(!all.contains(QLatin1String(secret)), secret);
        // An empty log would also pass the search above. These checks prove that the three
        // failures were logged, in wording that still tells them apart.
        QVERIFY(all.contains(QStringLiteral("[BookmarkService] Cloud push skipped/failed: cloud error")));
        QVERIFY(all.contains(QStringLiteral("[BookmarkService] syncWithCloud failed: cloud error")));
        QVERIFY(all.contains(QStringLiteral("[BookmarkService] Local legacy migration failed: Saved data could not be written")));
    }
};

// Supplies main and, with Qt Gui linked, an application object that qGuiApp can point to. The moc
// include after it is needed because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(BookmarkServiceTest)
#include "bookmark_service_test.moc"
