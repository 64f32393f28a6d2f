/*
 * Runs SqlitePreferencesStore against real database files and checks the outcome from outside:
 * through a second store on the same path, a plain SQLite connection, file modes, folder listings
 * or the raw bytes on disk. Store operations are coroutine tasks, and awaitTask gives the bool
 * each one ends with. A test usually writes inside a block so that the store is closed at its end,
 * then examines what is left. The order matters, because a closing SQLite connection can fold its
 * log into the database and delete it. Tests keep their files in temporary folders of their own,
 * but some change state of the whole process, such as the umask or the current folder, and put it
 * back.
 */
#include "coro_test.h"
#include "fast_auth_timings.h"
#include "platform/native_services.h"
#include "services/auth_service.h"
#include "sqlite_preferences_store.h"
#include "test_environment.h"
#include "test_files.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

#include <sys/stat.h>

namespace {
// The mode bits of a file or folder in octal ("600"); "absent" when it does not exist.
QString modeOf(const QString &path)
{
    // The word struct is needed because stat names a function as well.
    struct stat info {};
    // stat follows links, so for a link this gives the mode of what it points to.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("absent");
    // The mask drops the file type bits: a regular file with st_mode 0100600 becomes 0600 and
    // prints as "600", without a leading zero.
    return QString::number(info.st_mode & 07777, 8);
}
// The database file and its journals, one after the other.
QByteArray storedBytes(const QString &path)
{
    // In write-ahead mode a page may so far exist in the log alone, so a search of the database
    // file by itself could miss text that is on the disk.
    QByteArray bytes = TestFiles::read(path);
    for (const QString &journal : SqlitePreferencesStore::journalPaths(path))
        bytes += TestFiles::read(journal);
    return bytes;
}

// Stores each of `lists` under `key` in turn and then deletes the key, with
// "k" = "v" left stored, as a build did that left freed pages as they were.
void writeAsAnOlderBuild(const QString &path, const QString &key, const QList<QByteArray> &lists)
{
    {
        // The inner block ends the life of db and q before removeDatabase runs. Qt warns that a
        // connection is still in use if a handle or query outlives its removal.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older"));
        db.setDatabaseName(path);
        // A failing QVERIFY returns from this helper alone, not from the test that called it, so
        // the caller has to ask QTest::currentTestFailed() afterwards.
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode=WAL")));
        // Some SQLite builds overwrite deleted content by default. Turning that off makes sure the
        // old text stays in the freed pages.
        QVERIFY(q.exec(QStringLiteral("PRAGMA secure_delete=OFF")));
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value TEXT NOT NULL)")));
        // Prepared once and run for each list. The key is the primary key, so each run replaces
        // the same row and frees the pages of the list before it.
        QVERIFY(q.prepare(QStringLiteral("INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?, 'string', ?)")));
        for (const QByteArray &list : lists) {
            q.addBindValue(key);
            q.addBindValue(QString::fromUtf8(list));
            QVERIFY(q.exec());
        }
        // Running a statement from text replaces the prepared one, which is why the DELETE below
        // is prepared anew.
        QVERIFY(q.exec(QStringLiteral("INSERT OR REPLACE INTO prefs (key, type, value) VALUES ('k', 'string', 'v')")));
        QVERIFY(q.prepare(QStringLiteral("DELETE FROM prefs WHERE key = ?")));
        q.addBindValue(key);
        QVERIFY(q.exec());
        // Ends the statement first, so that close() finds nothing active on the connection.
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("older"));
}
} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data fills the table of
// rows that its namesake is run with. The class has no fields, so nothing passes from one test to
// the next through it.
class SqlitePreferencesTest : public QObject {
    Q_OBJECT
private slots:
    // A text written as UTF-8 that starts with U+FEFF keeps it, as text and as
    // bytes, also after a reopen; the default conversion of other stores too.
    void aLeadingByteOrderMarkIsKept()
    {
        // The first three bytes are U+FEFF, and the two pairs after the quote are U+0641 and
        // U+064A, so these 11 bytes and the 7 characters of `text` say the same. QString::fromUtf8
        // drops a leading mark, so going through it would give 6 characters and fail.
        const QByteArray utf8 = QByteArrayLiteral("\xEF\xBB\xBF[\"\xD9\x81\xD9\x8A\"]");
        const QString text = QChar(0xFEFF) + QStringLiteral("[\"\u0641\u064A\"]");
        QCOMPARE(PreferencesStore::textFromUtf8(utf8), text);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("prefs.sqlite"));
        {
            SqlitePreferencesStore store(path);
            QVERIFY(awaitTask(store.load()));
            QVERIFY(awaitTask(store.setUtf8String(QStringLiteral("list"), utf8)));
            // Read while the store that wrote it is open; the reads after the block have to get
            // the value back from the disk.
            QCOMPARE(store.getString(QStringLiteral("list")), std::optional<QString>(text));
        }
        SqlitePreferencesStore reopened(path);
        QVERIFY(awaitTask(reopened.load()));
        QCOMPARE(reopened.getString(QStringLiteral("list")), std::optional<QString>(text));
        QCOMPARE(reopened.utf8String(QStringLiteral("list")), std::optional<QByteArray>(utf8));
    }

    void valuesSurviveReopenWithTheirTypes()
    {
        QTemporaryDir dir;
        // The folder "nested" does not exist yet. SQLite creates a database file but no folders,
        // so the store has to make it.
        const QString path = dir.filePath(QStringLiteral("nested/prefs.sqlite"));
        {
            SqlitePreferencesStore store(path);
            QVERIFY(awaitTask(store.load()));
            QVERIFY(awaitTask(store.setString(QStringLiteral("app_locale"), QStringLiteral("ar"))));
            QVERIFY(awaitTask(store.setBool(QStringLiteral("explicit_logout_v1"), true)));
            // 1.35 has no exact binary form, and optionals are compared with plain ==, not with
            // the tolerance QCOMPARE gives bare doubles. A stored form that rounds the number
            // would fail below.
            QVERIFY(awaitTask(store.setDouble(QStringLiteral("velmora_font_zoom_level"), 1.35)));
            // The quote in this key would end a string literal if the key were pasted into the
            // SQL. It comes back whole, and the table with it, only if it is handled as data.
            QVERIFY(awaitTask(store.setString(QStringLiteral("quote'; DROP TABLE prefs;--"), QStringLiteral("x"))));
            QVERIFY(awaitTask(store.setString(QStringLiteral("gone"), QStringLiteral("soon"))));
            QVERIFY(awaitTask(store.remove(QStringLiteral("gone"))));
            // A second write to a key replaces the first, so "en" is expected after the reopen and
            // "ar" must be gone.
            QVERIFY(awaitTask(store.setString(QStringLiteral("app_locale"), QStringLiteral("en"))));
        }
        SqlitePreferencesStore reopened(path);
        QVERIFY(awaitTask(reopened.load()));
        QCOMPARE(reopened.getString(QStringLiteral("app_locale")), std::optional<QString>(QStringLiteral("en")));
        QCOMPARE(reopened.getBool(QStringLiteral("explicit_logout_v1")), std::optional<bool>(true));
        QCOMPARE(reopened.getDouble(QStringLiteral("velmora_font_zoom_level")), std::optional<double>(1.35));
        QCOMPARE(reopened.getString(QStringLiteral("quote'; DROP TABLE prefs;--")),
                 std::optional<QString>(QStringLiteral("x")));
        QVERIFY(!reopened.contains(QStringLiteral("gone")));
        // Five different keys were written and "gone" was removed, which leaves four. The second
        // write of app_locale must not add a row.
        QCOMPARE(reopened.keys().size(), 4);
        // A typed read of another type reads as absent.
        QVERIFY(!reopened.getBool(QStringLiteral("app_locale")).has_value());
        QVERIFY(!reopened.getString(QStringLiteral("velmora_font_zoom_level")).has_value());
    }

    void theStoreAndItsJournalsAreTheUsersOwn_data()
    {
        QTest::addColumn<bool>("olderBuild");
        QTest::newRow("new store") << false;
        QTest::newRow("left open by an older build") << true;
    }
    void theStoreAndItsJournalsAreTheUsersOwn()
    {
        QFETCH(bool, olderBuild);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("data"));
        const QString path = folder + QStringLiteral("/prefs.sqlite");
        const QString journal = path + QStringLiteral("-journal");
        if (olderBuild) {
            // Made here with the ordinary mode of the process, not by the store, so the folder's
            // mode is checked below for the new store alone.
            QVERIFY(QDir().mkpath(folder));
            {
                SqlitePreferencesStore older(path);
                // No load() comes first: the write has to succeed by itself, and it creates the
                // database file that chmod needs below.
                QVERIFY(awaitTask(older.setString(QStringLiteral("app_locale"), QStringLiteral("ar"))));
            }
            // An empty rollback journal, which SQLite does not take for a transaction to roll
            // back. It may stay or be deleted on opening, so both outcomes are accepted later.
            QFile leftover(journal);
            QVERIFY(leftover.open(QIODevice::WriteOnly));
            leftover.close();
            // 0644 lets group and others read. The store has to narrow files it finds, not just
            // create new ones with a narrow mode.
            for (const QString &file : {path, journal})
                QVERIFY(::chmod(QFile::encodeName(file).constData(), 0644) == 0);
        }

        SqlitePreferencesStore store(path);
        QVERIFY(awaitTask(store.load()));
        QVERIFY(awaitTask(store.setString(QStringLiteral("google_session_email"), QStringLiteral("aisyah@gmail.com"))));
        // The modes are read while the store is open, because SQLite normally deletes the -wal and
        // -shm files when the last connection closes.
        QCOMPARE(modeOf(path), QStringLiteral("600"));
        if (!olderBuild)
            QCOMPARE(modeOf(folder), QStringLiteral("700"));
        QVERIFY(modeOf(journal) == QLatin1String("absent") || modeOf(journal) == QLatin1String("600"));
        // The store writes ahead into a log, which is the user's own too.
        QCOMPARE(modeOf(path + QStringLiteral("-wal")), QStringLiteral("600"));
        QCOMPARE(modeOf(path + QStringLiteral("-shm")), QStringLiteral("600"));

        // A log SQLite writes while a write is under way keeps the file's mode.
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            // IMMEDIATE takes the write lock at once, so this also fails if the store still holds
            // a write transaction after its task has ended.
            QVERIFY(q.exec(QStringLiteral("BEGIN IMMEDIATE")));
            QVERIFY(q.exec(QStringLiteral("INSERT INTO prefs (key, type, value) VALUES ('a', 'string', 'b')")));
            QCOMPARE(modeOf(path + QStringLiteral("-wal")), QStringLiteral("600"));
            // The row was there to cause a write under way; rolling back keeps it out of the
            // store's table.
            QVERIFY(q.exec(QStringLiteral("ROLLBACK")));
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("writer"));
    }

    // Under a umask that lets everyone in, every folder the store makes on
    // the way to its file is still the user's alone.
    void missingFoldersAreTheUsersOwnWhateverTheUmask()
    {
        QTemporaryDir dir;
        const QString top = dir.filePath(QStringLiteral("share"));
        const QString path = top + QStringLiteral("/Zarqelin/Zarqelin AI/prefs.sqlite");
        // The umask belongs to the whole process. With 0 it takes no bits away, so a folder made
        // with the usual 0777 would really be open to everyone.
        const mode_t before = ::umask(0);
        bool loaded = false;
        {
            SqlitePreferencesStore store(path);
            // The result is kept in a variable instead of being checked here: a failing QVERIFY
            // would return at once and leave the umask at 0 for the tests that follow.
            loaded = awaitTask(store.load()) && awaitTask(store.setString(QStringLiteral("a"), QStringLiteral("b")));
        }
        ::umask(before);
        QVERIFY(loaded);
        // All three levels are missing at the start, so a store that narrows just the last folder
        // fails on the first two.
        for (const QString &folder : {top, top + QStringLiteral("/Zarqelin"), top + QStringLiteral("/Zarqelin/Zarqelin AI")})
            QCOMPARE(TestFiles::modeOf(folder), QStringLiteral("700"));
        QCOMPARE(TestFiles::modeOf(path), QStringLiteral("600"));
    }

    // A folder on the way that is reached through a link (a home on another
    // disk) is used by its real path: the store opens, keeps what it is
    // given, and its file is in the folder the link leads to.
    void aStoreReachedThroughALinkOpensInTheRealFolder()
    {
        QTemporaryDir dir;
        const QString disk = dir.filePath(QStringLiteral("disk/home"));
        QVERIFY(QDir().mkpath(disk));
        // QFile::link takes the target first and the link's own path second. Here "home" leads to
        // "disk/home", and "share" exists under neither name yet.
        QVERIFY(QFile::link(disk, dir.filePath(QStringLiteral("home"))));
        const QString path = dir.filePath(QStringLiteral("home/share/prefs.sqlite"));
        {
            SqlitePreferencesStore store(path);
            QVERIFY(awaitTask(store.load()));
            QVERIFY(awaitTask(store.setString(QStringLiteral("app_locale"), QStringLiteral("ar"))));
        }
        // Checked by the real path, which shows that the file and its folder were made behind the
        // link and that the link was not replaced by a folder.
        QCOMPARE(TestFiles::modeOf(disk + QStringLiteral("/share/prefs.sqlite")), QStringLiteral("600"));
        QCOMPARE(TestFiles::modeOf(disk + QStringLiteral("/share")), QStringLiteral("700"));
        SqlitePreferencesStore again(path);
        QVERIFY(awaitTask(again.load()));
        QCOMPARE(again.getString(QStringLiteral("app_locale")), std::optional<QString>(QStringLiteral("ar")));
    }

    // A data folder or file that another local user put in place (a link
    // into their folder, or an entry of theirs) is refused: the store does
    // not open, and nothing is written there or where a link leads.
    void foreignFoldersAndFilesAreRefused_data()
    {
        // The name of the case, which the test turns into links and owners. Names ending in
        // "-foreign" mean an entry handed to another user.
        QTest::addColumn<QString>("planted");
        QTest::addColumn<QString>("refused"); // the entry the warning names, and why
        // The entry named is "elsewhere", not "data": a folder link is followed and judged by the
        // owner of its target. The file links below are refused for being links, although their
        // target is the user's own.
        QTest::newRow("data folder is a link into another user's folder")
            << "folder-link" << "elsewhere: it belongs to another user";
        QTest::newRow("data folder of another user") << "folder-foreign" << "data: it belongs to another user";
        QTest::newRow("store file is a link") << "file-link" << "prefs.sqlite: it is a link";
        QTest::newRow("store file of another user") << "file-foreign" << "prefs.sqlite: it belongs to another user";
        QTest::newRow("log file is a link") << "log-link" << "prefs.sqlite-wal: it is a link";
    }
    void foreignFoldersAndFilesAreRefused()
    {
        QFETCH(QString, planted);
        QFETCH(QString, refused);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("data"));
        const QString path = folder + QStringLiteral("/prefs.sqlite");
        const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
        // Empty, as a new store would be: SQLite would take it as its own.
        const QString decoy = elsewhere + QStringLiteral("/decoy");
        TestFiles::write(decoy, QByteArray());
        // The three rows that need another owner are skipped unless the process may give files
        // away. The two rows with a linked file run for any user.
        if (planted == QLatin1String("folder-link")) {
            QVERIFY(QFile::link(elsewhere, folder));
            if (!TestFiles::giveToAnotherUser(elsewhere))
                QSKIP("only root can give a folder to another user");
        } else {
            QVERIFY(QDir().mkpath(folder));
            if (planted == QLatin1String("file-link"))
                QVERIFY(QFile::link(decoy, path));
            else if (planted == QLatin1String("log-link"))
                QVERIFY(QFile::link(decoy, path + QStringLiteral("-wal")));
            else if (planted == QLatin1String("file-foreign"))
                TestFiles::write(path, QByteArray());
            // This has a meaning for the "-foreign" rows alone. The check of the ending comes
            // first in the condition below, so the link rows never change an owner.
            const QString given = planted == QLatin1String("folder-foreign") ? folder : path;
            if (planted.endsWith(QLatin1String("-foreign")) && !TestFiles::giveToAnotherUser(given))
                QSKIP("only root can give a file to another user");
        }
        // Taken after the planting and before the store is made, so that a journal or database
        // left behind by a refused open shows up as a difference.
        const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

        SqlitePreferencesStore store(path);
        // The slash before the name and the end anchor tie the match to the whole entry: the row
        // for "prefs.sqlite: it is a link" is not satisfied by a warning about "prefs.sqlite-wal".
        // The escaping keeps the dot literal.
        const QRegularExpression warning(QStringLiteral("^\\[Storage\\] Refused .*/") + QRegularExpression::escape(refused) + QLatin1Char('$'));
        // Has to be set up before load(). Qt Test also fails the test if an expected message never
        // arrives, so these two lines assert the warnings as well as hide them.
        QTest::ignoreMessage(QtWarningMsg, warning);
        QTest::ignoreMessage(QtWarningMsg, "[Preferences] Cannot open store: its folder or file is not the user's own");
        QVERIFY(!awaitTask(store.load()));
        // A write after the refused load must fail too, and not create the store by another way.
        QVERIFY(!awaitTask(store.setString(QStringLiteral("google_session_email"), QStringLiteral("aisyah@gmail.com"))));
        // An SQLite database that holds anything begins with a header, so a size of 0 shows that
        // the decoy was not taken as one.
        QCOMPARE(QFileInfo(decoy).size(), 0);
        QCOMPARE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"decoy"});
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
        if (planted == QLatin1String("file-foreign"))
            QCOMPARE(QFileInfo(path).size(), 0);
    }

    // A note that is removed, or dropped from the list that held it, leaves
    // no readable copy in the database file once the store has closed, however
    // often the list was rewritten before; after a sign-out or an account
    // deletion, none is left while the store is still open.
    void removedTextIsOverwritten_data()
    {
        QTest::addColumn<QString>("removal");
        QTest::newRow("key removed") << "remove";
        QTest::newRow("note dropped from its list") << "drop";
        QTest::newRow("key removed, store reopened") << "reopen";
        QTest::newRow("removed by an older build") << "older";
        QTest::newRow("note dropped, then signed out") << "signOut";
        QTest::newRow("account deleted") << "deleteAccount";
    }
    void removedTextIsOverwritten()
    {
        QFETCH(QString, removal);
        const QByteArray marker = QByteArrayLiteral("Catatan pribadi 7f3a: hutang kepada Pak Harun");
        // The note is filled to at least 26 KB, far more than one database page, so each rewrite
        // of the list frees a run of pages. The marker is repeated all through it, so that a
        // single page left behind still holds whole copies.
        QByteArray note = "{\"id\":\"private\",\"fullAnswer\":\"";
        while (note.size() < 26 * 1024)
            note += marker + ' ';
        note += "\"}";
        const QByteArray kept = "{\"id\":\"kept\",\"fullAnswer\":\"Sifat wudhu\"}";
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("prefs.sqlite"));
        const QString key = QStringLiteral("zarqelin_web_aisyah@gmail.com_saved_bookmarks");
        // The round number makes each version differ from the last. From round 9 to 10 the title
        // grows by a byte, which also shifts the note inside its pages.
        const auto listWith = [&](int round) {
            return "[{\"id\":\"n\",\"title\":\"" + QByteArray::number(round) + "\"}," + note + "," + kept + "]";
        };
        // These two removals go through AuthService and are checked before the store closes as
        // well as after.
        const bool byTheAccount = removal == QLatin1String("signOut") || removal == QLatin1String("deleteAccount");
        if (removal == QLatin1String("older")) {
            QList<QByteArray> lists;
            for (int round = 0; round < 40; ++round)
                lists << listWith(round);
            writeAsAnOlderBuild(path, key, lists);
            // Checks that failed inside the helper ended the helper alone, so the test has to stop
            // here by itself.
            if (QTest::currentTestFailed())
                return;
            // Without this the zero counts at the end would prove nothing, as the text might never
            // have been in the file.
            QVERIFY(TestFiles::read(path).count(marker) > 0); // what the older build left
            // Nothing is removed through this store: opening it has to be enough to clear what was
            // left. The value of "k" shows that the clearing spares live data.
            SqlitePreferencesStore store(path);
            QVERIFY(awaitTask(store.load()));
            QCOMPARE(store.getString(QStringLiteral("k")), std::optional<QString>(QStringLiteral("v")));
        } else if (byTheAccount) {
            // The application's own store behind the account service, with
            // the user signed in through the web session.
            TestEnvironment env;
            AuthService::setTimingsForTests(fastAuthTimings());
            auto store = std::make_shared<SqlitePreferencesStore>(path);
            QVERIFY(awaitTask(store->load()));
            // The account service and this test now work on the same store object, so what the
            // service does can be seen through `store`.
            NativeServices::instance().preferences = store;
            // The bookmarks key contains the address signed in here, which ties the list to this
            // account.
            awaitTask(AuthService::establishVerifiedWebUser(QStringLiteral("aisyah@gmail.com")));
            for (int round = 0; round < 40; ++round)
                QVERIFY(awaitTask(store->setUtf8String(key, listWith(round))));
            AuthService auth;
            if (removal == QLatin1String("signOut")) {
                // Signing out keeps the list, so the note has to be dropped from it first.
                // Deleting the account removes the whole key without help from the test.
                QVERIFY(awaitTask(store->setUtf8String(key, "[" + kept + "]")));
                awaitTask(auth.signOut());
            } else {
                QVERIFY(!awaitFailure(auth.deleteAccount()));
                QVERIFY(!store->contains(key));
            }
            // The store is still open here, so its log is part of what is searched.
            const QByteArray files = storedBytes(path);
            QCOMPARE(files.count(marker), 0);
            // A shorter piece of the marker, to find a copy whose beginning or end was overwritten
            // and which the full marker would miss.
            QCOMPARE(files.count(QByteArrayLiteral("hutang kepada")), 0);
        } else {
            SqlitePreferencesStore store(path);
            QVERIFY(awaitTask(store.load()));
            // The list is written whole on every change.
            for (int round = 0; round < 40; ++round)
                QVERIFY(awaitTask(store.setUtf8String(key, listWith(round))));
            if (removal == QLatin1String("drop"))
                QVERIFY(awaitTask(store.setUtf8String(key, "[" + kept + "]")));
            else if (removal == QLatin1String("remove"))
                QVERIFY(awaitTask(store.remove(key)));
        }
        // The "reopen" row matched neither branch above, so its list is still stored. It is
        // removed by a store that did not itself write the 40 earlier versions.
        if (removal == QLatin1String("reopen")) {
            SqlitePreferencesStore store(path);
            QVERIFY(awaitTask(store.load()));
            QVERIFY(awaitTask(store.remove(key)));
        }
        const QByteArray files = storedBytes(path);
        // Guards the counts below: a wrong path that read as nothing would also give 0.
        QVERIFY(!files.isEmpty());
        QCOMPARE(files.count(marker), 0);
        QCOMPARE(files.count(QByteArrayLiteral("hutang kepada")), 0);

        SqlitePreferencesStore reopened(path);
        QVERIFY(awaitTask(reopened.load()));
        // Clearing the text must not cost the note that stays. Where the list was rewritten, the
        // one kept entry has to come back byte for byte; in the other rows the key is absent.
        const bool listKept = removal == QLatin1String("drop") || removal == QLatin1String("signOut");
        QCOMPARE(reopened.utf8String(key), listKept ? std::optional<QByteArray>("[" + kept + "]") : std::nullopt);
    }

    // Writes are answered from memory at once and reach the disk in the order
    // they were made, as UTF-8 text; those still queued when the store closes
    // are written before it does.
    void writesQueueInOrderAndCloseOnDisk()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("prefs.sqlite"));
        const QString arabic = QStringLiteral("قسّم أبو شجاع المياه أربعة أقسام");
        {
            SqlitePreferencesStore store(path);
            QVERIFY(awaitTask(store.load()));
            // A QCoro::Task starts when the function is called, so each write is under way before
            // anything awaits it. Holding the tasks lets all 23 be made before the first is
            // awaited.
            std::vector<QCoro::Task<bool>> writes;
            for (int i = 0; i < 20; ++i)
                writes.push_back(store.setUtf8String(QStringLiteral("list"), QStringLiteral("[%1]").arg(i).toUtf8()));
            writes.push_back(store.setUtf8String(QStringLiteral("text"), arabic.toUtf8()));
            writes.push_back(store.setString(QStringLiteral("gone"), QStringLiteral("x")));
            writes.push_back(store.remove(QStringLiteral("gone")));
            // Before any of them reached the disk.
            QCOMPARE(store.getString(QStringLiteral("list")), std::optional<QString>(QStringLiteral("[19]")));
            QCOMPARE(store.utf8String(QStringLiteral("text")), std::optional<QByteArray>(arabic.toUtf8()));
            QVERIFY(!store.contains(QStringLiteral("gone")));
            // Awaits the writes of [0] to [9] and leaves 13. A task can be moved but not copied,
            // hence std::move.
            for (int i = 0; i < 10; ++i)
                QVERIFY(awaitTask(std::move(writes[i])));
            // The other writes are still queued when the store goes.
        }
        SqlitePreferencesStore reopened(path);
        QVERIFY(awaitTask(reopened.load()));
        // The write of [19] was never awaited, and `writes` is destroyed before `store` because it
        // was declared later. So the store's own closing has to finish the queue, and a wrong
        // order would leave another number here.
        QCOMPARE(reopened.getString(QStringLiteral("list")), std::optional<QString>(QStringLiteral("[19]")));
        QCOMPARE(reopened.getString(QStringLiteral("text")), std::optional<QString>(arabic));
        QVERIFY(!reopened.contains(QStringLiteral("gone")));

        // Stored as text in the same table, as another reader sees it.
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            // typeof gives the storage class of the value itself. UTF-8 bound as bytes would be
            // kept as a blob even in a TEXT column, and other readers would then not get text.
            QVERIFY(q.exec(QStringLiteral("SELECT type, typeof(value), value FROM prefs WHERE key = 'text'")));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("string"));
            QCOMPARE(q.value(1).toString(), QStringLiteral("text"));
            QCOMPARE(q.value(2).toString(), arabic);
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("reader"));
    }

    // A write the disk refuses leaves the value it replaced, in memory too.
    void failedWritePutsTheEarlierValueBack()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("prefs.sqlite"));
        SqlitePreferencesStore store(path);
        QVERIFY(awaitTask(store.load()));
        QVERIFY(awaitTask(store.setString(QStringLiteral("k"), QStringLiteral("before"))));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("breaker"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            // Taking the table away through another connection leaves the store open and loaded,
            // but its next statement has nothing to write to.
            QVERIFY(q.exec(QStringLiteral("DROP TABLE prefs")));
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("breaker"));
        // Not awaited yet, so the next line sees the new value before the failure is known. The
        // earlier value can return only after the task has ended.
        QCoro::Task<bool> changing = store.setString(QStringLiteral("k"), QStringLiteral("after"));
        QCOMPARE(store.getString(QStringLiteral("k")), std::optional<QString>(QStringLiteral("after")));
        QVERIFY(!awaitTask(std::move(changing)));
        QCOMPARE(store.getString(QStringLiteral("k")), std::optional<QString>(QStringLiteral("before")));
        // A failed removal is undone in the same way: the key must not stay missing from memory.
        QVERIFY(!awaitTask(store.remove(QStringLiteral("k"))));
        QCOMPARE(store.getString(QStringLiteral("k")), std::optional<QString>(QStringLiteral("before")));
    }

    void unopenableStoreFails()
    {
        QTemporaryDir dir;
        // A directory where the database file should be cannot be opened.
        QDir(dir.path()).mkpath(QStringLiteral("prefs.sqlite"));
        SqlitePreferencesStore store(dir.filePath(QStringLiteral("prefs.sqlite")));
        QVERIFY(!awaitTask(store.load()));
        QVERIFY(!store.isLoaded());
        // Although writes are answered from memory, one made to a store that could not open has to
        // report failure.
        QVERIFY(!awaitTask(store.setString(QStringLiteral("a"), QStringLiteral("b"))));
    }

    // One string read straight from the file, while another connection has
    // the store open (its latest write still in the log) or after it closed;
    // nothing is created, whatever the folder's name holds.
    void aStringIsPeekedWithoutOpeningTheStore_data()
    {
        QTest::addColumn<bool>("keepOpen");
        QTest::addColumn<QString>("key");
        QTest::addColumn<std::optional<QString>>("expected");
        const std::optional<QString> none;
        // In this row the store still has its connection, so a peek that ignored the log could
        // return the earlier "id" or find no table.
        QTest::newRow("store open elsewhere") << true << QStringLiteral("app_locale")
                                              << std::optional<QString>(QStringLiteral("ar"));
        QTest::newRow("store closed") << false << QStringLiteral("app_locale")
                                      << std::optional<QString>(QStringLiteral("ar"));
        QTest::newRow("missing key") << true << QStringLiteral("nothing") << none;
        // "flag" exists but is stored as a bool, so it has to read as absent and not as the text
        // of its value.
        QTest::newRow("not a string") << false << QStringLiteral("flag") << none;
    }
    void aStringIsPeekedWithoutOpeningTheStore()
    {
        QFETCH(bool, keepOpen);
        QFETCH(QString, key);
        QFETCH(std::optional<QString>, expected);
        QTemporaryDir dir;
        // In an SQLite file URI, ? starts the parameters, # starts the fragment and %20 is read as
        // a space. A path put into one without escaping would lead to another file.
        const QString folder = dir.filePath(QStringLiteral("a b#c?d%20"));
        const QString path = folder + QStringLiteral("/prefs.sqlite");
        // Held by pointer so that the rows with a closed store can destroy it halfway through the
        // test.
        auto store = std::make_unique<SqlitePreferencesStore>(path);
        QVERIFY(awaitTask(store->load()));
        QVERIFY(awaitTask(store->setString(QStringLiteral("app_locale"), QStringLiteral("id"))));
        QVERIFY(awaitTask(store->setBool(QStringLiteral("flag"), true)));
        QVERIFY(awaitTask(store->setString(QStringLiteral("app_locale"), QStringLiteral("ar"))));
        if (!keepOpen)
            store.reset();
        // Taken after the store may have closed, since closing can remove the -wal and -shm files
        // and would otherwise look like a change made by the peek.
        const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

        QCOMPARE(SqlitePreferencesStore::peekString(path, key), expected);
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
        // An ordinary SQLite open creates a missing file. The peek has to give no value instead,
        // and the listing below shows that no file appeared.
        QCOMPARE(SqlitePreferencesStore::peekString(folder + QStringLiteral("/none.sqlite"), key), std::optional<QString>());
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    }

    // SQLite's in-memory store works and leaves no file behind.
    void inMemoryStoreMakesNoFile()
    {
        QTemporaryDir dir;
        const QString before = QDir::currentPath();
        // If ":memory:" were taken for a file name, it would be relative to the current folder.
        // Moving into the empty temporary folder makes such a file visible.
        QVERIFY(QDir::setCurrent(dir.path()));
        {
            SqlitePreferencesStore store(QStringLiteral(":memory:"));
            QVERIFY(awaitTask(store.load()));
            QVERIFY(awaitTask(store.setString(QStringLiteral("a"), QStringLiteral("b"))));
            QCOMPARE(store.getString(QStringLiteral("a")), std::optional<QString>(QStringLiteral("b")));
        }
        const QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        // Put back before the comparison, which returns from the test when it fails, and before
        // the temporary folder is deleted.
        QDir::setCurrent(before);
        QCOMPARE(left, QStringList());
    }
};

// Supplies main() with an application object, which gives the awaited tasks an event loop. The moc
// file is included because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(SqlitePreferencesTest)
#include "sqlite_preferences_test.moc"
