#include "coro_test.h"
#include "sqlite_preferences_store.h"

#include <QTemporaryDir>
#include <QTest>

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
