/*
 * Tests how the application starts: which route the launch decision picks, how long the splash
 * stays, and that it navigates once at most. The decision cases call decideLaunch directly on a
 * prepared store, while the others open the real root view and watch the navigator. Both go
 * through Launch, whose stored values, delays and timings must be set before decide() or open() is
 * called. Slow services are imitated with delays in the fake environment, and limits are shortened
 * so that a wait runs out in milliseconds.
 */
#include "core/app_config.h"
#include "core/design/zq_button.h"
#include "core/navigator.h"
#include "assembly/zarqelin_app.h"
#include "coro_test.h"
#include "fast_auth_timings.h"
#include "screens/language_screen.h"
#include "screens/login_screen.h"
#include "screens/splash_screen.h"
#include "services/auth_service.h"
#include "services/language_gate.h"
#include "services/persistent_google_session.h"
#include "test_environment.h"
#include "widgets/zq_splash_intro.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {
// Short minimum times with roomy limits. A case that wants a wait to run out lowers that one
// limit, so the others do not interfere.
LaunchTimings quick()
{
    LaunchTimings t;
    t.minimumMs = 60;
    t.reducedMotionMinimumMs = 20;
    t.restoreLimitMs = 2000;
    t.webSessionLimitMs = 2000;
    t.gateLimitMs = 1000;
    return t;
}

// One simulated start of the application, with its fake services, its timings and, after open(),
// its root view.
struct Launch {
    // Declared before app, so it is destroyed after it: the application can still reach the fake
    // services while it shuts down.
    TestEnvironment env;
    LaunchTimings timings = quick();
    std::unique_ptr<ZarqelinApp> app;

    Launch()
    {
        AuthService::setTimingsForTests(fastAuthTimings());
        // A route change is then over almost at once, and the old page is soon deleted.
        Navigator::setTransitionMsForTests(1);
    }
    // Writes straight into the stored values, so prepared data does not appear in the write log
    // that webSessionConfirmed() searches.
    void store(const QString &key, const QVariant &value) { env.preferences->values.insert(key, value); }
    void passGates()
    {
        store(QStringLiteral("language_chosen_v1"), true);
        store(QStringLiteral("onboarding_seen_v1"), true);
    }
    // A web-session user whose Google session the launch restores.
    void signInOnTheWeb(const QString &email)
    {
        store(QStringLiteral("web_session_active"), true);
        store(QStringLiteral("webview_session_owner"), email);
        store(QStringLiteral("webview_session_owner_verified_v1"), email);
        env.web->cookieView.addCookie(QStringLiteral("SID"), QStringLiteral(".provider.test"));
    }
    // Looks for the write itself and not for the stored value, which shows that the restore really
    // ran to its end in this launch.
    bool webSessionConfirmed() const
    {
        return env.preferences->writeLog.join(QLatin1Char(' ')).contains(QLatin1String("google_session_ready=true"));
    }
    LaunchDecision decide()
    {
        return awaitTask(SplashScreen::decideLaunch(timings), 10000);
    }
    // The root view as the application opens it; the splash is its first page.
    SplashScreen *open(bool show = true)
    {
        // The timings must be in place before the application is built, because its constructor
        // already creates the splash.
        SplashScreen::setTimingsForTests(timings);
        app = std::make_unique<ZarqelinApp>();
        app->resize(600, 900);
        // Left hidden, the splash gets no first frame, so its clock does not start. Tests use this
        // to attach a spy or to wait beforehand.
        if (show)
            app->show();
        // Null if the first page is not a splash.
        return qobject_cast<SplashScreen *>(app->navigator()->currentPage());
    }
    QString route() const { return app->navigator()->currentRouteName(); }
};
} // namespace

class SplashScreenTest : public QObject {
    Q_OBJECT
private slots:
    void aSignedOutUserGoesToLoginThroughTheFirstRunScreens_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QVariant>("argument");
        // The first-run screens receive the login route as their argument, so they know where to
        // go on afterwards.
        const QVariant login = QStringLiteral("/login");
        QTest::newRow("first start") << QVariantMap{} << "/language" << login;
        QTest::newRow("language chosen") << QVariantMap{{"language_chosen_v1", true}} << "/onboarding" << login;
        // A stored language counts as chosen even without the flag for it.
        QTest::newRow("language stored only") << QVariantMap{{"app_locale", "en"}} << "/onboarding" << login;
        // The language screen comes first, so having seen the introduction does not skip it.
        QTest::newRow("introduction seen only") << QVariantMap{{"onboarding_seen_v1", true}} << "/language" << login;
        QTest::newRow("both passed") << QVariantMap{{"language_chosen_v1", true}, {"onboarding_seen_v1", true}}
                                     << "/login" << QVariant();
    }
    void aSignedOutUserGoesToLoginThroughTheFirstRunScreens()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(QString, route);
        QFETCH(QVariant, argument);
        Launch launch;
        for (auto it = stored.begin(); it != stored.end(); ++it)
            launch.store(it.key(), it.value());
        const LaunchDecision d = launch.decide();
        // The target is login in every row. Only the route differs, since a first-run screen may
        // come before it.
        QCOMPARE(d.target, QStringLiteral("/login"));
        QCOMPARE(d.route(), route);
        QCOMPARE(d.argument(), argument);
    }

    // A signed-in user goes to the shell; the gates are not asked, and the
    // web session is restored only for a known e-mail address.
    void aSignedInUserGoesToTheShell_data()
    {
        QTest::addColumn<bool>("web");
        QTest::addColumn<bool>("cookiesRead");
        QTest::newRow("web-session user") << true << true;
        QTest::newRow("cloud user without e-mail") << false << false;
    }
    void aSignedInUserGoesToTheShell()
    {
        QFETCH(bool, web);
        QFETCH(bool, cookiesRead);
        Launch launch;
        if (web) {
            launch.signInOnTheWeb(QStringLiteral("ana@mail.test"));
        } else {
            awaitTask(launch.env.cloud->initializeDefault());
            // Signed in, but the e-mail is empty, so there is no address to restore a web session
            // for and the cookies stay unread.
            launch.env.auth->user = CloudUser{QStringLiteral("c1"), QString(), QStringLiteral("Ahmad"), QString(), false};
        }
        const LaunchDecision d = launch.decide();
        QCOMPARE(d.target, QStringLiteral("/dashboard"));
        QCOMPARE(d.route(), QStringLiteral("/dashboard"));
        QVERIFY(!d.argument().isValid());
        QVERIFY(!d.showLanguage && !d.showIntroduction); // a fresh store, yet no first-run screen
        // Both checks work in two directions: the cookies must be read and confirmed for the web
        // user, and left alone for the other.
        QCOMPARE(!launch.env.web->cookieView.readLog.isEmpty(), cookiesRead);
        QCOMPARE(launch.webSessionConfirmed(), cookiesRead);
    }

    // Each wait has its limit: a slow restore, a slow web session, a slow
    // gate. A gate that answers late counts as not passed; one that cannot
    // read the store counts as passed.
    void everyWaitEndsAtItsLimit()
    {
        {
            Launch launch;
            launch.signInOnTheWeb(QStringLiteral("ana@mail.test"));
            // Raised well above the 600 ms cookie delay, so the read is not cut short by its own
            // limit and only the launch's 80 ms limit applies.
            PersistentGoogleSession::setCookieReadLimitMsForTests(5000);
            launch.env.web->cookieView.readDelayMs = 600;
            launch.timings.webSessionLimitMs = 80;
            QElapsedTimer clock;
            clock.start();
            QCOMPARE(launch.decide().route(), QStringLiteral("/dashboard"));
            // Below the 600 ms delay, so the decision cannot have waited for the cookies.
            QVERIFY2(clock.elapsed() < 500, qPrintable(QString::number(clock.elapsed())));
            // The restore itself goes on and ends on its own.
            QVERIFY(!launch.webSessionConfirmed());
            QTRY_VERIFY(launch.webSessionConfirmed());
        }
        {
            // The store opens after 600 ms: the restore and both gates give up
            // first, so the stored answers are never read.
            Launch launch;
            launch.passGates();
            launch.env.preferences->loadDelayMs = 600;
            launch.timings.restoreLimitMs = 80;
            // Even one after the other, the restore and two gates take 3 x 80 = 240 ms, which
            // stays under the 500 checked below.
            launch.timings.gateLimitMs = 80;
            QElapsedTimer clock;
            clock.start();
            const LaunchDecision d = launch.decide();
            QVERIFY2(clock.elapsed() < 500, qPrintable(QString::number(clock.elapsed())));
            QCOMPARE(d.route(), QStringLiteral("/language"));
            QVERIFY(d.showIntroduction);
            // Lets the late load finish while the environment still exists, before the block
            // destroys it.
            QTRY_VERIFY(launch.env.preferences->isLoaded());
        }
        {
            Launch launch;
            launch.env.preferences->failLoad = true;
            const LaunchDecision d = launch.decide();
            // Nothing is stored as passed here, and yet no first-run screen appears: a store that
            // fails must not hold the user up.
            QCOMPARE(d.route(), QStringLiteral("/login"));
            QVERIFY(!d.argument().isValid());
        }
    }

    // The minimum time counts from the first frame, not from construction.
    void theMinimumTimeCountsFromTheFirstFrame()
    {
        Launch launch;
        launch.passGates();
        launch.timings.minimumMs = 300;
        SplashScreen *splash = launch.open(false);
        QVERIFY(splash);
        // Longer than the 300 ms minimum. If the time ran from construction, it would already be
        // used up when the view is shown.
        QTest::qWait(400);
        QVERIFY(!splash->started());
        QCOMPARE(launch.route(), QStringLiteral("/"));

        QSignalSpy changes(launch.app->navigator(), &Navigator::routeChanged);
        QElapsedTimer clock;
        clock.start();
        launch.app->show();
        QTRY_COMPARE_WITH_TIMEOUT(launch.route(), QStringLiteral("/login"), 3000);
        QVERIFY2(clock.elapsed() >= 300, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(qobject_cast<LoginScreen *>(launch.app->navigator()->currentPage()));
        // Leaves time for a second navigation to show up, so that the count of 1 means something.
        QTest::qWait(100);
        QCOMPARE(changes.count(), 1);
    }

    void reducedMotionShortensTheMinimum()
    {
        Launch launch;
        launch.passGates();
        launch.env.display->reduce = true;
        // A minute is far beyond the 3 second timeout below, so reaching login proves that the
        // reduced minimum was used.
        launch.timings.minimumMs = 60000;
        launch.timings.reducedMotionMinimumMs = 50;
        // A QPointer becomes null when the splash is deleted, which is how the test sees that the
        // old page is gone.
        QPointer<SplashScreen> splash = launch.open();
        QTRY_COMPARE_WITH_TIMEOUT(launch.route(), QStringLiteral("/login"), 3000);
        QTRY_VERIFY(!splash);
    }

    // A tap ends only the minimum time: the intro jumps to its end and the
    // route changes once the decision is ready, exactly once.
    void aTapEndsTheWaitButNotTheDecision()
    {
        Launch launch;
        launch.passGates();
        launch.timings.minimumMs = 60000;
        launch.env.preferences->loadDelayMs = 300; // the restore is still running
        SplashScreen *splash = launch.open();
        QTRY_VERIFY(splash->started());
        QSignalSpy changes(launch.app->navigator(), &Navigator::routeChanged);
        QTest::mouseClick(splash, Qt::LeftButton, {}, QPoint(20, 20));
        QVERIFY(splash->skipSignal()->value());
        QVERIFY(splash->released());
        // A second tap must have no further effect; the route count at the end would reveal it.
        QTest::mouseClick(splash, Qt::LeftButton, {}, QPoint(30, 30));
        // Shorter than the 300 ms the store needs, so the splash is released but still has no
        // decision to follow.
        QTest::qWait(150);
        QCOMPARE(launch.route(), QStringLiteral("/"));
        QTRY_COMPARE_WITH_TIMEOUT(launch.route(), QStringLiteral("/login"), 3000);
        QTest::qWait(100);
        QCOMPARE(changes.count(), 1);
    }

    // A restore that outlives its limit: the launch goes on without it, and
    // when it ends later nothing navigates a second time.
    void aLateRestoreNeverNavigatesTwice()
    {
        Launch launch;
        launch.passGates();
        launch.timings.restoreLimitMs = 40;
        launch.env.preferences->loadDelayMs = 400;
        // Opened hidden so that the spy is attached before the launch begins and misses no route
        // change.
        launch.open(false);
        QSignalSpy changes(launch.app->navigator(), &Navigator::routeChanged);
        launch.app->show();
        QTRY_COMPARE_WITH_TIMEOUT(launch.route(), QStringLiteral("/login"), 3000);
        // The check is only useful once the abandoned restore has ended, since that is when a
        // second navigation could happen.
        QTRY_VERIFY(launch.env.preferences->isLoaded());
        QTest::qWait(100);
        QCOMPARE(launch.route(), QStringLiteral("/login"));
        QCOMPARE(changes.count(), 1);
    }

    // Once the user has left the splash, a decision finishing late changes
    // nothing.
    void aLateDecisionNeverNavigates()
    {
        Launch launch;
        launch.passGates();
        launch.env.preferences->loadDelayMs = 300;
        QPointer<SplashScreen> splash = launch.open();
        QTRY_VERIFY(splash->started());
        launch.app->navigator()->pushReplacementNamed(QStringLiteral("/profile"));
        // Created after the replacement, so that change is not counted and the expected number is
        // 0.
        QSignalSpy changes(launch.app->navigator(), &Navigator::routeChanged);
        // The splash is deleted while its decision still waits for the store. The late result then
        // has to cope with a page that no longer exists.
        QTRY_VERIFY(!splash);
        QTRY_VERIFY(launch.env.preferences->isLoaded());
        QTest::qWait(200);
        QCOMPARE(launch.route(), QStringLiteral("/profile"));
        QCOMPARE(changes.count(), 0);
    }

    // A first start shows the language screen with the platform's language
    // picked and previewed; nothing is stored yet.
    void aFirstStartOffersThePlatformLanguage_data()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QString>("label");
        // French is not among the offered languages, so the choice falls back to English.
        QTest::newRow("French system") << "fr_FR" << "en" << "Continue";
        QTest::newRow("Indonesian system") << "id_ID" << "id" << "Lanjutkan";
        QTest::newRow("Arabic system") << "ar_SA" << "ar" << "متابعة";
    }
    void aFirstStartOffersThePlatformLanguage()
    {
        QFETCH(QString, system);
        QFETCH(QString, picked);
        QFETCH(QString, label);
        Launch launch;
        // Set before the application opens, because the language screen takes its first pick from
        // it.
        LanguageGate::setSystemLocaleForTests(QLocale(system));
        launch.open();
        QTRY_COMPARE_WITH_TIMEOUT(launch.route(), QStringLiteral("/language"), 3000);
        auto *screen = qobject_cast<LanguageScreen *>(launch.app->navigator()->currentPage());
        QVERIFY(screen);
        QCOMPARE(screen->next(), QStringLiteral("/login"));
        QCOMPARE(screen->picked(), picked);
        QVERIFY(screen->tile(picked)->isChecked());
        QCOMPARE(screen->continueButton()->text(), label);
        // The preview changes the running application's locale, and the layout direction follows
        // it: right to left for Arabic only.
        QTRY_COMPARE(AppConfig::localeNotifier().value(), picked);
        QCOMPARE(launch.app->layoutDirection(), picked == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
        QVERIFY(!launch.env.preferences->values.contains(QStringLiteral("app_locale")));
    }
};

// As the test class is declared in this source file, its moc output is included after it.
QTEST_MAIN(SplashScreenTest)
#include "splash_screen_test.moc"
