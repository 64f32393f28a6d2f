/*
 * Checks how the stored theme and locale are read at start and how a change travels through
 * AppConfig. A change first plays the transition, then sets the notifier, and writes the store
 * last; the tests watch these stages through a replaced transition starter, the notifier's signal
 * and the write log of the test store. The notifiers are reached through static functions and
 * outlive a single test, so each test creates a TestEnvironment before it touches them. Coroutines
 * are run to their end with awaitTask.
 */
#include "core/app_config.h"
#include "core/app_transition.h"
#include "coro_test.h"
#include "test_environment.h"

#include <QSignalSpy>
#include <QTest>

class AppConfigTest : public QObject {
    Q_OBJECT
private slots:
    void initReadsStoredChoices_data()
    {
        QTest::addColumn<QVariant>("theme");
        QTest::addColumn<QVariant>("locale");
        QTest::addColumn<int>("expectedTheme");
        QTest::addColumn<QString>("expectedLocale");
        QTest::newRow("light/en") << QVariant("light") << QVariant("en") << int(ThemeMode::Light) << "en";
        QTest::newRow("dark/ar") << QVariant("dark") << QVariant("ar") << int(ThemeMode::Dark) << "ar";
        QTest::newRow("system/id") << QVariant("system") << QVariant("id") << int(ThemeMode::System) << "id";
        // An invalid QVariant means that the key is left out of the store; the rows below store
        // values that cannot be used. Both cases end at System and `id`.
        QTest::newRow("absent") << QVariant() << QVariant() << int(ThemeMode::System) << "id";
        QTest::newRow("unknown values") << QVariant("sepia") << QVariant("fr") << int(ThemeMode::System) << "id";
        // Names are matched with their case, so `Dark` counts as unknown.
        QTest::newRow("case differs") << QVariant("Dark") << QVariant("AR") << int(ThemeMode::System) << "id";
        QTest::newRow("wrong types") << QVariant(true) << QVariant(3.5) << int(ThemeMode::System) << "id";
    }
    void initReadsStoredChoices()
    {
        QFETCH(QVariant, theme);
        QFETCH(QVariant, locale);
        QFETCH(int, expectedTheme);
        QFETCH(QString, expectedLocale);
        TestEnvironment env;
        // Start from values that init must overwrite.
        AppConfig::themeNotifier().setValue(ThemeMode::Light);
        AppConfig::localeNotifier().setValue(QStringLiteral("en"));
        if (theme.isValid())
            env.preferences->values.insert(QStringLiteral("app_theme_mode"), theme);
        if (locale.isValid())
            env.preferences->values.insert(QStringLiteral("app_locale"), locale);
        awaitTask(AppConfig::init());
        QCOMPARE(int(AppConfig::themeNotifier().value()), expectedTheme);
        QCOMPARE(AppConfig::localeNotifier().value(), expectedLocale);
    }

    void initFailsWhenStoreCannotOpen()
    {
        TestEnvironment env;
        env.preferences->failLoad = true;
        bool threw = false;
        // The exception is caught inside a coroutine. The lambda needs a name because its captures
        // live in the lambda object, which must outlast the running task.
        auto probe = [&]() -> QCoro::Task<void> {
            try {
                co_await AppConfig::init();
            } catch (const std::exception &) {
                threw = true;
            }
        };
        awaitTask(probe());
        QVERIFY(threw);
    }

    void setLocaleIgnoresUnknownCodes()
    {
        TestEnvironment env;
        int transitions = 0;
        // `co_return` makes the lambda a coroutine that finishes at once, so no animation has to
        // be waited for.
        AppTransition::setStarter([&](AppTransitionKind, bool) -> QCoro::Task<void> {
            ++transitions;
            co_return;
        });
        awaitTask(AppConfig::setLocale(QStringLiteral("fr")));
        QCOMPARE(AppConfig::localeNotifier().value(), QStringLiteral("id"));
        QVERIFY(env.preferences->writeLog.isEmpty());
        QCOMPARE(transitions, 0);
    }

    void setLocalePlaysTransitionThenChangesThenStores()
    {
        TestEnvironment env;
        QStringList order;
        bool sawRtl = false;
        AppTransition::setStarter([&](AppTransitionKind kind, bool rtl) -> QCoro::Task<void> {
            // Recording the locale here shows that it is still the old one, `id`, when the
            // transition starts; the `rtl` flag already describes the new language.
            order << QStringLiteral("transition:%1").arg(AppConfig::localeNotifier().value());
            sawRtl = rtl && kind == AppTransitionKind::Language;
            co_return;
        });
        connect(&AppConfig::localeNotifier(), &ChangeNotifier::changed, this, [&] {
            // A log size of 0 shows that nothing has been written when the notifier fires.
            order << QStringLiteral("changed:%1").arg(env.preferences->writeLog.size());
        });
        awaitTask(AppConfig::setLocale(QStringLiteral("ar")));
        // The notifier and this test object both outlive the slot, while the lambda refers to its
        // locals. Left connected, it would run on dead variables at the next locale change.
        disconnect(&AppConfig::localeNotifier(), nullptr, this, nullptr);
        // The old look is captured before the value changes; the store is written last.
        QCOMPARE(order, (QStringList{"transition:id", "changed:0"}));
        QVERIFY(sawRtl);
        QCOMPARE(env.preferences->writeLog, QStringList{"app_locale=ar"});
    }

    void sameLocaleStoresAgainWithoutTransition()
    {
        TestEnvironment env;
        int transitions = 0;
        AppTransition::setStarter([&](AppTransitionKind, bool) -> QCoro::Task<void> {
            ++transitions;
            co_return;
        });
        QSignalSpy changed(&AppConfig::localeNotifier(), &ChangeNotifier::changed);
        awaitTask(AppConfig::setLocale(QStringLiteral("id")));
        QCOMPARE(transitions, 0);
        QCOMPARE(changed.count(), 0);
        // The value is written even though it did not change; only the transition and the signal
        // are left out.
        QCOMPARE(env.preferences->writeLog, QStringList{"app_locale=id"});
    }

    void setThemeModeStoresName_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("transitions");
        QTest::newRow("dark") << int(ThemeMode::Dark) << "app_theme_mode=dark" << 1;
        QTest::newRow("light") << int(ThemeMode::Light) << "app_theme_mode=light" << 1;
        // No transition is due only if the theme is already System, while the row above ends on
        // Light, so this row counts on a new TestEnvironment starting from System.
        QTest::newRow("system (unchanged)") << int(ThemeMode::System) << "app_theme_mode=system" << 0;
    }
    void setThemeModeStoresName()
    {
        QFETCH(int, mode);
        QFETCH(QString, stored);
        QFETCH(int, transitions);
        TestEnvironment env;
        int played = 0;
        AppTransition::setStarter([&](AppTransitionKind kind, bool) -> QCoro::Task<void> {
            if (kind == AppTransitionKind::Theme)
                ++played;
            co_return;
        });
        awaitTask(AppConfig::setThemeMode(ThemeMode(mode)));
        QCOMPARE(int(AppConfig::themeNotifier().value()), mode);
        QCOMPARE(env.preferences->writeLog, QStringList{stored});
        QCOMPARE(played, transitions);
    }

    void storeFailureReachesCallerAfterChange()
    {
        TestEnvironment env;
        env.preferences->failWrites = true;
        bool threw = false;
        auto probe = [&]() -> QCoro::Task<void> {
            try {
                co_await AppConfig::setThemeMode(ThemeMode::Dark);
            } catch (const std::exception &) {
                threw = true;
            }
        };
        awaitTask(probe());
        QVERIFY(threw);
        // The failed write comes after the change, so the caller gets the exception but the new
        // theme stays in use and is not rolled back.
        QCOMPARE(AppConfig::themeNotifier().value(), ThemeMode::Dark);
    }
};

QTEST_MAIN(AppConfigTest)
#include "app_config_test.moc"
