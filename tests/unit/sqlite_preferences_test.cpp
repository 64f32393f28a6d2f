#include "coro_test.h"
#include "sqlite_preferences_store.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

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

        // A journal SQLite makes while a write is under way takes the file's mode.
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("BEGIN IMMEDIATE")));
            QVERIFY(q.exec(QStringLiteral("INSERT INTO prefs (key, type, value) VALUES ('a', 'string', 'b')")));
            QCOMPARE(modeOf(journal), QStringLiteral("600"));
            QVERIFY(q.exec(QStringLiteral("ROLLBACK")));
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("writer"));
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
};

QTEST_MAIN(SqlitePreferencesTest)
#include "sqlite_preferences_test.moc"
