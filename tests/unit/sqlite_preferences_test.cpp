#include "coro_test.h"
#include "sqlite_preferences_store.h"

#include <QDir>
#include <QFile>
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
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("absent");
    return QString::number(info.st_mode & 07777, 8);
}
} // namespace

class SqlitePreferencesTest : public QObject {
    Q_OBJECT
private slots:
    // A text written as UTF-8 that starts with U+FEFF keeps it, as text and as
    // bytes, also after a reopen; the default conversion of other stores too.
    void aLeadingByteOrderMarkIsKept()
    {
        const QByteArray utf8 = QByteArrayLiteral("\xEF\xBB\xBF[\"\xD9\x81\xD9\x8A\"]");
        const QString text = QChar(0xFEFF) + QStringLiteral("[\"\u0641\u064A\"]");
        QCOMPARE(PreferencesStore::textFromUtf8(utf8), text);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("prefs.sqlite"));
        {
            SqlitePreferencesStore store(path);
            QVERIFY(awaitTask(store.load()));
            QVERIFY(awaitTask(store.setUtf8String(QStringLiteral("list"), utf8)));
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
        const QString path = dir.filePath(QStringLiteral("nested/prefs.sqlite"));
        {
            SqlitePreferencesStore store(path);
            QVERIFY(awaitTask(store.load()));
            QVERIFY(awaitTask(store.setString(QStringLiteral("app_locale"), QStringLiteral("ar"))));
            QVERIFY(awaitTask(store.setBool(QStringLiteral("explicit_logout_v1"), true)));
            QVERIFY(awaitTask(store.setDouble(QStringLiteral("velmora_font_zoom_level"), 1.35)));
            QVERIFY(awaitTask(store.setString(QStringLiteral("quote'; DROP TABLE prefs;--"), QStringLiteral("x"))));
            QVERIFY(awaitTask(store.setString(QStringLiteral("gone"), QStringLiteral("soon"))));
            QVERIFY(awaitTask(store.remove(QStringLiteral("gone"))));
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
            QVERIFY(QDir().mkpath(folder));
            {
                SqlitePreferencesStore older(path);
                QVERIFY(awaitTask(older.setString(QStringLiteral("app_locale"), QStringLiteral("ar"))));
            }
            QFile leftover(journal);
            QVERIFY(leftover.open(QIODevice::WriteOnly));
            leftover.close();
            for (const QString &file : {path, journal})
                QVERIFY(::chmod(QFile::encodeName(file).constData(), 0644) == 0);
        }

        SqlitePreferencesStore store(path);
        QVERIFY(awaitTask(store.load()));
        QVERIFY(awaitTask(store.setString(QStringLiteral("google_session_email"), QStringLiteral("aisyah@gmail.com"))));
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
            QVERIFY(q.exec(QStringLiteral("BEGIN IMMEDIATE")));
            QVERIFY(q.exec(QStringLiteral("INSERT INTO prefs (key, type, value) VALUES ('a', 'string', 'b')")));
            QCOMPARE(modeOf(path + QStringLiteral("-wal")), QStringLiteral("600"));
            QVERIFY(q.exec(QStringLiteral("ROLLBACK")));
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("writer"));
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
            for (int i = 0; i < 10; ++i)
                QVERIFY(awaitTask(std::move(writes[i])));
            // The other writes are still queued when the store goes.
        }
        SqlitePreferencesStore reopened(path);
        QVERIFY(awaitTask(reopened.load()));
        QCOMPARE(reopened.getString(QStringLiteral("list")), std::optional<QString>(QStringLiteral("[19]")));
        QCOMPARE(reopened.getString(QStringLiteral("text")), std::optional<QString>(arabic));
        QVERIFY(!reopened.contains(QStringLiteral("gone")));

        // Stored as text in the same table, as another reader sees it.
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery q(db);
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
            QVERIFY(q.exec(QStringLiteral("DROP TABLE prefs")));
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("breaker"));
        QCoro::Task<bool> changing = store.setString(QStringLiteral("k"), QStringLiteral("after"));
        QCOMPARE(store.getString(QStringLiteral("k")), std::optional<QString>(QStringLiteral("after")));
        QVERIFY(!awaitTask(std::move(changing)));
        QCOMPARE(store.getString(QStringLiteral("k")), std::optional<QString>(QStringLiteral("before")));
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
        QVERIFY(!awaitTask(store.setString(QStringLiteral("a"), QStringLiteral("b"))));
    }

    // SQLite's in-memory store works and leaves no file behind.
    void inMemoryStoreMakesNoFile()
    {
        QTemporaryDir dir;
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        {
            SqlitePreferencesStore store(QStringLiteral(":memory:"));
            QVERIFY(awaitTask(store.load()));
            QVERIFY(awaitTask(store.setString(QStringLiteral("a"), QStringLiteral("b"))));
            QCOMPARE(store.getString(QStringLiteral("a")), std::optional<QString>(QStringLiteral("b")));
        }
        const QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QDir::setCurrent(before);
        QCOMPARE(left, QStringList());
    }
};

QTEST_MAIN(SqlitePreferencesTest)
#include "sqlite_preferences_test.moc"
