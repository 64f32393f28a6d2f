/*
 * Checks the reading of saved cookies straight from the browser engine's SQLite file in a profile
 * folder. makeCookieDatabase() writes a small database with one persistent and one session cookie
 * into a temporary profile, and PersistedCookies::read() is given just the profile folder. Its
 * result has three cases that the tests keep apart: a list of cookies, an empty list when there is
 * no database, and no value when the file cannot be read. The last test compares the folder and
 * the file's bytes before and after reading.
 */
#include "persisted_cookies.h"
#include "test_paths.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A cookie database in the engine's layout, made in `folder`/`relative`; with
// `writeAhead` it is left marked for write-ahead logging (its log folded back
// in and removed, as SQLite does when the last connection closes).
bool makeCookieDatabase(const QString &folder, const QString &relative, bool writeAhead = false)
{
    const QString path = QDir(folder).filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    bool ok = false;
    {
        // The inner block makes the connection object end before removeDatabase(), which must not
        // run while a QSqlDatabase still uses the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("cookie_fixture"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            // The statements are chained, so the first failure skips the rest and the function
            // returns false, as it does when the file cannot be opened.
            ok = q.exec(QStringLiteral("CREATE TABLE cookies (name TEXT, host_key TEXT, path TEXT, expires_utc INTEGER, "
                                       "has_expires INTEGER, is_secure INTEGER, value TEXT, encrypted_value BLOB)"))
                 // 13 350 000 000 s after 1601-01-01: 2024-01-17 21:20 UTC.
                 && q.exec(QStringLiteral("INSERT INTO cookies VALUES ('SID', '.google.com', '/', 13350000000000000, 1, 1, "
                                          "'', x'0102')"))
                 && q.exec(QStringLiteral("INSERT INTO cookies VALUES ('pilihan', 'notebooklm.google.com', '', 0, 0, 0, "
                                          "'', x'')"))
                 && (!writeAhead || q.exec(QStringLiteral("PRAGMA journal_mode=WAL")));
        }
        db.close();
    }
    // The next fixture uses the same connection name, so it has to be free again.
    QSqlDatabase::removeDatabase(QStringLiteral("cookie_fixture"));
    return ok;
}

} // namespace

class PersistedCookiesTest : public QObject {
    Q_OBJECT

private slots:
    void savedCookiesAreReadWithoutTheirValues_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::newRow("newer engines") << QStringLiteral("Network/Cookies");
        QTest::newRow("older engines") << QStringLiteral("Cookies");
    }
    void savedCookiesAreReadWithoutTheirValues()
    {
        QFETCH(QString, relative);
        QTemporaryDir profile;
        QVERIFY(makeCookieDatabase(profile.path(), relative));
        // The reader is not told which layout it faces; it has to find the file both in the
        // Network folder and directly in the profile.
        const std::optional<QList<WebCookie>> cookies = PersistedCookies::read(profile.path());
        QVERIFY(cookies);
        QCOMPARE(cookies->size(), 2);
        const WebCookie &sid = cookies->at(0);
        QCOMPARE(sid.name, QStringLiteral("SID"));
        QCOMPARE(sid.domain, QStringLiteral(".google.com"));
        QCOMPARE(sid.path, QStringLiteral("/"));
        // The column holds microseconds since 1601: 13350000000000000 / 1000000 - 11644473600 =
        // 1705526400 seconds since 1970, which is this time.
        QCOMPARE(sid.expiry, QDateTime(QDate(2024, 1, 17), QTime(21, 20), Qt::UTC));
        QVERIFY(sid.secure);
        // The plain value column is empty here; the two bytes in encrypted_value are enough to
        // count as a value.
        QVERIFY(sid.hasValue);
        const WebCookie &session = cookies->at(1);
        QCOMPARE(session.name, QStringLiteral("pilihan"));
        // The row stores an empty path, which is read as the root path.
        QCOMPARE(session.path, QStringLiteral("/"));
        // With has_expires at 0 the stored 0 must not turn into a date in 1601; an invalid date
        // marks a session cookie.
        QVERIFY(!session.expiry.isValid());
        QVERIFY(!session.secure);
        QVERIFY(!session.hasValue);
    }

    // No database yet: nothing saved. A file that is no database: unknown.
    void missingOrUnreadableDatabase()
    {
        QTemporaryDir profile;
        // Read before the file is made, so the same profile serves both cases.
        const std::optional<QList<WebCookie>> none = PersistedCookies::read(profile.path());
        QVERIFY(none && none->isEmpty());
        QFile file(QDir(profile.path()).filePath(QStringLiteral("Cookies")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
        file.close();
        QVERIFY(!PersistedCookies::read(profile.path()));
    }

    // The engine's folder is left as it was, also for a file marked for
    // write-ahead logging, where SQLite would make a log and an index beside it.
    void theDatabaseFolderIsLeftAsItWas_data()
    {
        QTest::addColumn<QString>("fixture"); // empty: a sound database
        QTest::addColumn<int>("cookies");     // -1: unreadable
        QTest::newRow("sound, write-ahead") << QString() << 2;
        QTest::newRow("damaged, marked write-ahead") << QStringLiteral("cookies/write_ahead_damaged.sqlite") << -1;
    }
    void theDatabaseFolderIsLeftAsItWas()
    {
        QFETCH(QString, fixture);
        QFETCH(int, cookies);
        QTemporaryDir profile;
        const QString database = QDir(profile.path()).filePath(QStringLiteral("Cookies"));
        if (fixture.isEmpty())
            QVERIFY(makeCookieDatabase(profile.path(), QStringLiteral("Cookies"), true));
        else
            QVERIFY(QFile::copy(TestPaths::fixture(fixture), database));
        QFile file(database);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        // Makes sure the fixture really is in write-ahead mode; otherwise the folder would stay
        // unchanged for a trivial reason.
        QCOMPARE(before.at(19), char(2)); // read version 2: write-ahead logging
        // No log or index may be left from making the fixture, or the same check after reading
        // would prove nothing.
        QCOMPARE(QDir(profile.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Cookies"});

        const std::optional<QList<WebCookie>> read = PersistedCookies::read(profile.path());
        // An unreadable database is mapped to -1, so it cannot be mistaken for one with 0 cookies.
        QCOMPARE(read ? int(read->size()) : -1, cookies);
        QCOMPARE(QDir(profile.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Cookies"});
        // Reopening starts at the beginning again, so the whole file is compared, header included.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }
};

// Loading the SQLite driver needs an application object but no GUI, so the test runs without a
// display.
QTEST_GUILESS_MAIN(PersistedCookiesTest)
#include "persisted_cookies_test.moc"
