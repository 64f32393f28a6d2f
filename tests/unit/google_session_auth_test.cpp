/*
 * Runs the real sign-in screen, its navigation and its dialogs on fake web pages, cookies,
 * preferences, clock and HTTP server. SignInFixture opens the screen above a lower route; a test
 * then sets cookies and page answers and sends page signals, mostly through arrive. The screen's
 * state object reads cookies and scripts and reacts with page loads, cover, dialogs, recovery
 * panel, stored keys or a route change, which the tests observe. Answers must be in place before
 * the page arrives, since the arrival starts the check. Waits are polled, while short fixed pauses
 * show that something did not happen.
 */
#include "core/app_frame.h"
#include "core/navigation_guard.h"
#include "core/navigator.h"
#include "assembly/zarqelin_app.h"
#include "coro_test.h"
#include "core/design/zq_button.h"
#include "fake_http_server.h"
#include "fake_page_controller.h"
#include "fast_auth_timings.h"
#include "screens/google_session_auth_screen.h"
#include "services/auth_service.h"
#include "services/persistent_google_session.h"
#include "test_environment.h"
#include "test_hosts.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/app_loader.h"
#include "widgets/round_icon_button.h"
#include "widgets/google_auth/google_auth_account_banner.h"
#include "widgets/google_auth/google_auth_app_bar.h"
#include "widgets/google_auth/google_auth_card.h"
#include "widgets/google_auth/google_auth_cover.h"
#include "widgets/google_auth/google_auth_recovery_panel.h"
#include "widgets/snack_bar_host.h"
#include "widgets/snack_bar_message.h"

#include <QMouseEvent>
#include <QTest>
#include <QUrlQuery>

#include <functional>

namespace {

const QString kAppEmail = QStringLiteral("aisyah.rahma@gmail.com");
const QString kOtherEmail = QStringLiteral("abdullah.faqih@gmail.com");
const QUrl kNotebookPage(QStringLiteral("https://notebook.provider.test/notebook/3f2a"));
const QUrl kAccountPage(QStringLiteral("https://myaccount.provider.test/"));
const QUrl kSignInPage(QStringLiteral("https://accounts.provider.test/v3/signin/identifier?flowName=GlifWebSignIn"));
// An address that can either forward on its own or stop and ask for a sign-in, so it is not
// uncovered the moment it loads.
const QUrl kServiceLogin(QStringLiteral("https://accounts.provider.test/ServiceLogin?continue=x"));

GoogleSessionAuthTimings fastTimings()
{
    // Limits and pauses are cut to milliseconds so that retries and reveals end quickly. Members
    // not set here keep their defaults.
    GoogleSessionAuthTimings t;
    t.watchdogMs = 600000; // tests of the watchdog set their own
    t.emailReadMs = 300;
    t.rejectionReadMs = 300;
    t.accountRetryMs = 1;
    t.entryRetryMs = 1;
    t.connectedHoldMs = 20;
    // Long enough for coverFollowsThePages to move the page on before the reveal, which that test
    // does directly after arrive.
    t.revealDelayMs = 40;
    return t;
}

// done and result are separate because a screen can end without an answer: when its route is
// replaced, done is true and result stays empty.
struct Outcome {
    bool done = false;
    std::optional<GoogleConnectionResult> result;
};

// The outcome is a shared pointer taken by value, so the coroutine keeps it alive and can still
// write to it if the fixture has gone meanwhile.
QCoro::Task<void> openAndWait(QWidget *origin, GoogleConnectionPurpose purpose, std::shared_ptr<Outcome> outcome)
{
    outcome->result = co_await GoogleSessionAuthScreen::open(origin, purpose);
    outcome->done = true;
}

// The root view with a route below the sign-in screen, the screen opened
// above it through the navigation guard, on the fake web view.
struct SignInFixture {
    // Declared first and therefore destroyed last, so the fake services outlive the frame.
    TestEnvironment env;
    AppFrame frame;
    ZarqelinApp *app = nullptr;
    // Becomes null by itself when the screen is deleted; tests wait on that, and state() then
    // returns null.
    QPointer<GoogleSessionAuthScreen> screen;
    std::shared_ptr<Outcome> outcome = std::make_shared<Outcome>();
    QString pageEmail;  // what the e-mail script finds; empty for none
    QString pageText;   // the page's visible text, for the refusal check
    int emailReads = 0;
    // Runs inside the e-mail script, after the count and before the answer. A test can thus change
    // cookies or sessions in the middle of a running check.
    std::function<void()> onEmailRead;

    // setUp runs on the prepared environment just before the screen opens.
    explicit SignInFixture(GoogleConnectionPurpose purpose, const QString &appUserEmail = QString(),
                           GoogleSessionAuthTimings timings = fastTimings(),
                           const std::function<void(TestEnvironment &)> &setUp = {})
    {
        // These static settings must precede the objects that read them. setUp runs later and may
        // override them, as theViewJoinsOnceTheScreenShows does with the transition length.
        TestHosts::install();
        AuthService::setTimingsForTests(fastAuthTimings());
        GoogleSessionAuthState::setTimingsForTests(timings);
        Navigator::setTransitionMsForTests(1);
        NavigationGuard::resetForTests(1);
        env.web->cookieView.markRead(); // a store without a session until a test adds one
        // An empty address leaves nobody signed in to the application, the normal start for
        // appEntry. aiRoom tests pass the user whose account has to match.
        if (!appUserEmail.isEmpty())
            awaitTask(AuthService::establishVerifiedWebUser(appUserEmail));
        app = new ZarqelinApp();
        frame.setApplication(app);
        frame.resize(920, 1000);
        frame.show();
        // The route left beneath the screen is what tests later expect to see again: /login after
        // leaving an app entry, /dashboard after an assistant connection.
        app->navigator()->pushReplacementNamed(purpose == GoogleConnectionPurpose::appEntry ? QStringLiteral("/login")
                                                                                           : QStringLiteral("/dashboard"));
        if (setUp)
            setUp(env);
        // The task is not awaited. QCoro starts it at once and it runs to its first suspension, by
        // which time the screen is on top, as the next line needs.
        openAndWait(app->navigator()->currentPage(), purpose, outcome);
        screen = qobject_cast<GoogleSessionAuthScreen *>(app->navigator()->currentPage());
        // There is no page yet while the engine's warm-up is held. Pages made later, for instance
        // after a recovery retry, are not wired here either; a test that wants answers from them
        // must call answerScripts.
        if (FakePageController *p = page())
            answerScripts(p);
    }

    GoogleSessionAuthState *state() const { return screen ? screen->state() : nullptr; }
    // The newest page. After a recovery retry that is the second one, so tests that follow the old
    // page keep their own QPointer.
    FakePageController *page() const { return env.web->pages.isEmpty() ? nullptr : env.web->pages.last().data(); }

    void answerScripts(FakePageController *p)
    {
        // Scripts are told apart by a piece of their source. If the application's scripts lose
        // these pieces, the fake answers with nothing and the page looks as if it showed no
        // address or text.
        p->evaluator = [this](const QString &script) -> QVariant {
            if (script.contains(QLatin1String("WIZ_global_data"))) {
                ++emailReads;
                if (onEmailRead)
                    onEmailRead();
                // An invalid variant stands for "no address found", which makes the check try
                // again.
                return pageEmail.isEmpty() ? QVariant() : QVariant(pageEmail);
            }
            if (script.contains(QLatin1String("slice(0,2000)")))
                return pageText;
            return QVariant();
        };
    }

    // The page arrives at url: progress, then the load finishes.
    void arrive(const QUrl &url, int progress = 100)
    {
        // The address changes before the signals, so handlers that ask the page see where it has
        // arrived. With progress below 100 no loadFinished follows, which leaves the page hanging
        // for the watchdog tests.
        FakePageController *p = page();
        p->currentUrl = url;
        emit p->loadStarted(url);
        emit p->loadProgress(progress);
        emit p->urlChanged(url);
        if (progress >= 100)
            emit p->loadFinished(url, true);
    }

    void sessionCookie() { env.web->cookieView.addCookie(QStringLiteral("SID"), QStringLiteral("accounts.provider.test")); }
    void noSessionCookie() { env.web->cookieView.clear(); }
    // "session", "none", or anything else: the cookie store cannot be read.
    void setCookies(const QString &kind)
    {
        // "session" and "none" give a readable store. Any other word makes reading fail for both
        // hosts, so neither can supply an answer in place of the other.
        if (kind == QLatin1String("session"))
            sessionCookie();
        else if (kind == QLatin1String("none"))
            noSessionCookie();
        else
            env.web->cookieView.failingHosts = {QStringLiteral("notebook.provider.test"),
                                                QStringLiteral("accounts.provider.test")};
    }

    AdaptiveSheet *dialog() const { return app->modalLayer()->top(); }
    template<typename T = QWidget>
    T *inDialog(const QString &name) const
    {
        // Null both when no dialog is open and when the open one has no such child, so callers
        // must check.
        return dialog() ? dialog()->findChild<T *>(name) : nullptr;
    }
    QString dialogName() const
    {
        return dialog() && dialog()->content() ? dialog()->content()->objectName() : QString();
    }
    // The addresses shown in the open dialog's boxes, by box name.
    QString boxText(const QString &boxName) const
    {
        // The text is read through its Qt property, so this does not depend on the class of the
        // inner widget. A missing box gives an empty string, which fails the caller's comparison.
        QWidget *box = inDialog(boxName);
        auto *text = box ? box->findChild<QWidget *>(QStringLiteral("email")) : nullptr;
        return text ? text->property("text").toString() : QString();
    }
    void press(const QString &name) const
    {
        // QVERIFY2 returns from this helper only. The failure is recorded, but the calling test
        // carries on with its next line.
        auto *button = inDialog<QAbstractButton>(name);
        QVERIFY2(button, qPrintable(QStringLiteral("no button ") + name));
        button->click();
    }
    QString stored(const char *key) const { return env.preferences->values.value(QString::fromLatin1(key)).toString(); }
    QStringList routes() const { return app->navigator()->routeNames(); }
};

// Without a message it returns an empty string, so callers can poll it until the message appears.
QString snackText(ZarqelinApp *app)
{
    SnackBarMessage *message = app->snackBarHost()->current();
    return message ? message->text() : QString();
}

} // namespace

// There is no init or cleanup: nearly all slots build a SignInFixture on the stack, and its end
// tears the whole setting down. roomWithoutARouteBelowGoesToTheDashboard assembles its own.
class GoogleSessionAuthTest : public QObject {
    Q_OBJECT

private slots:
    // Pressed before the web engine is ready, the screen shows its cover and
    // makes its page only once the engine is; a screen left meanwhile makes
    // none.
    void thePageWaitsForTheWebEngine_data()
    {
        QTest::addColumn<bool>("leaveFirst");
        QTest::newRow("engine ready") << false;
        QTest::newRow("screen left first") << true;
    }
    void thePageWaitsForTheWebEngine()
    {
        QFETCH(bool, leaveFirst);
        // Holding the warm-up keeps the engine from becoming ready until releaseWarmUp, so the
        // screen opens without a page.
        SignInFixture f(GoogleConnectionPurpose::appEntry, QString(), fastTimings(),
                        [](TestEnvironment &env) { env.web->warmUpHeld = true; });
        QVERIFY(f.screen);
        QVERIFY(f.env.web->warmUpCalls > 0);
        QTRY_VERIFY(f.screen->card()->cover()->isVisible());
        // Gives a page made too early time to appear; checking at once could miss it.
        QTest::qWait(50);
        QVERIFY(f.env.web->pages.isEmpty());
        QVERIFY(!f.state()->controller());
        if (leaveFirst) {
            f.state()->backAction();
            QTRY_VERIFY(!f.screen);
        }
        f.env.web->releaseWarmUp();
        if (leaveFirst) {
            // The same pause after the release: a late continuation of the closed screen would
            // make its page now.
            QTest::qWait(50);
            QVERIFY(f.env.web->pages.isEmpty());
            return;
        }
        QTRY_COMPARE(f.env.web->pages.size(), 1);
        // One load in the whole list, so the sign-in address was requested once although the
        // screen had waited.
        QCOMPARE(f.page()->loads, QList<QUrl>{GoogleSessionAuthState::targetLoginUrl()});
        QTRY_VERIFY(f.screen->card()->webView() == f.page()->view());
        QVERIFY(f.screen->card()->cover()->isVisible());
    }

    // The web view joins the screen once the screen shows: the picture the
    // screen comes in with is drawn without it (the cover lies there).
    void theViewJoinsOnceTheScreenShows()
    {
        // setUp runs after the fixture has set 1 ms, so 500 wins and leaves time to inspect the
        // screen before it shows.
        SignInFixture f(GoogleConnectionPurpose::appEntry, QString(), fastTimings(),
                        [](TestEnvironment &) { Navigator::setTransitionMsForTests(500); });
        QVERIFY(f.state()->controller());
        // The page exists and is already loading while its view is still outside the screen, so
        // the wait costs no loading time.
        QCOMPARE(f.page()->loads.size(), 1);
        QVERIFY(!f.screen->isVisible());
        QVERIFY(!f.screen->card()->webView());
        QVERIFY(!f.screen->isAncestorOf(f.page()->view()));
        QTRY_VERIFY(f.screen->isVisible());
        QCOMPARE(f.screen->card()->webView(), f.page()->view());
        QVERIFY(f.screen->isAncestorOf(f.page()->view()));
    }

    // A new web view stays under the cover until it has drawn its first
    // picture, even once its sign-in page has loaded.
    void theCoverWaitsForTheViewsFirstPicture()
    {
        // The fake pages no longer report a first picture on their own; the test sends viewDrawn
        // itself.
        SignInFixture f(GoogleConnectionPurpose::appEntry, QString(), fastTimings(),
                        [](TestEnvironment &env) { env.web->pagesDrawViews = false; });
        QTRY_VERIFY(f.screen->card()->webView());
        f.arrive(kSignInPage);
        // Two conditions hold the cover. The state has released its own here, yet the card keeps
        // the cover widget up because the view has drawn nothing.
        QVERIFY(!f.state()->coverVisible());
        QTest::qWait(50);
        QVERIFY(f.screen->card()->cover()->isVisible());
        emit f.page()->viewDrawn();
        QTRY_VERIFY(!f.screen->card()->cover()->isVisible());
        // A later load of the same view needs no new picture first.
        f.state()->retryVerification();
        QTRY_VERIFY(f.screen->card()->cover()->isVisible());
        f.arrive(kSignInPage);
        QTRY_VERIFY(!f.screen->card()->cover()->isVisible());
    }

    // A view that never tells its first picture is uncovered after the
    // limit: the cover never stays for good.
    void aViewThatNeverDrawsIsUncoveredAfterTheLimit()
    {
        SignInFixture f(GoogleConnectionPurpose::appEntry, QString(), fastTimings(),
                        [](TestEnvironment &env) { env.web->pagesDrawViews = false; });
        QTRY_VERIFY(f.screen->card()->webView());
        f.arrive(kSignInPage);
        QVERIFY(f.screen->card()->cover()->isVisible());
        // Waits up to three times the limit, so a slow machine does not fail the test.
        QTRY_VERIFY_WITH_TIMEOUT(!f.screen->card()->cover()->isVisible(), GoogleAuthCard::kFirstPictureLimitMs * 3);
    }

    void startsCoveredAtTheDirectSignInAddress_data()
    {
        QTest::addColumn<bool>("room");
        QTest::newRow("app entry, nobody signed in") << false;
        QTest::newRow("assistant, signed-in user") << true;
    }
    void startsCoveredAtTheDirectSignInAddress()
    {
        QFETCH(bool, room);
        // Blanks and capitals are given on purpose: the first load must carry the trimmed,
        // lower-case address, as the Email check further down shows.
        SignInFixture f(room ? GoogleConnectionPurpose::aiRoom : GoogleConnectionPurpose::appEntry,
                        room ? QStringLiteral("  Aisyah.Rahma@gmail.com ") : QString());
        QVERIFY(f.screen);
        QVERIFY(f.state()->coverVisible());
        QTRY_VERIFY(f.screen->card()->cover()->isVisible());
        QCOMPARE(f.page()->loads.size(), 1);
        const QUrl first = f.page()->loads.first();
        QCOMPARE(first.host(), QStringLiteral("accounts.provider.test"));
        QCOMPARE(first.path(), QStringLiteral("/ServiceLogin"));
        const QUrlQuery query(first);
        // The value is compared fully decoded, because the address holds it percent-encoded inside
        // another address.
        QCOMPARE(query.queryItemValue(QStringLiteral("continue"), QUrl::FullyDecoded),
                 QStringLiteral("https://notebook.provider.test/"));
        // The assistant's account is asked for by its address.
        QCOMPARE(query.queryItemValue(QStringLiteral("Email"), QUrl::FullyDecoded), room ? kAppEmail : QString());
        // The page settings and the cover script, injected at document creation.
        QCOMPARE(f.page()->settingsApplied.size(), 1);
        QCOMPARE(f.page()->settingsApplied.first().userAgent, QString::fromLatin1(GoogleSessionAuthState::kUserAgent));
        QVERIFY(f.page()->settingsApplied.first().scriptsCanOpenWindows);
        QCOMPARE(f.page()->userScripts.size(), 1);
        QCOMPARE(f.page()->userScripts.first().injectionPoint, UserScript::InjectionPoint::documentCreation);
        // The hosts are looked for with their quotation marks, as string literals in the script,
        // so a mere mention inside a longer word would not do.
        QVERIFY(f.page()->userScripts.first().source.contains(QLatin1String("\"notebook.provider.test\"")));
        QVERIFY(f.page()->userScripts.first().source.contains(QLatin1String("\"myaccount.provider.test\"")));
        // Only the assistant screen has the banner, "Continue" and close.
        QCOMPARE(f.screen->banner() != nullptr, room);
        QCOMPARE(f.screen->appBar()->continueButton() != nullptr, room);
        QCOMPARE(f.screen->appBar()->closeButton() != nullptr, room);
        // The watchdog runs from the very start, so a first page that sends no event is covered by
        // it as well.
        QVERIFY(f.state()->watchdogActive());
    }

    // ---- signing in to the application

    void appEntrySignsInAndReplacesTheStack_data()
    {
        QTest::addColumn<QUrl>("page");
        QTest::newRow("notebook page") << kNotebookPage;
        QTest::newRow("account page") << kAccountPage;
    }
    void appEntrySignsInAndReplacesTheStack()
    {
        QFETCH(QUrl, page);
        SignInFixture f(GoogleConnectionPurpose::appEntry);
        f.sessionCookie();
        f.pageEmail = QStringLiteral(" Aisyah.Rahma@Gmail.com ");
        // The page goes away with the screen. The QPointer shows that, and as the connection's
        // context object the page also ends the connection.
        QPointer<FakePageController> controller = f.page();
        // Keeps the loads seen at the latest route change, since the page may be gone afterwards.
        // They are read with value(), so an empty list gives an empty address and a failed
        // comparison, not a crash.
        QList<QUrl> loadsWhenLeaving;
        QObject::connect(f.app->navigator(), &Navigator::routeChanged, controller,
                         [&loadsWhenLeaving, controller] { loadsWhenLeaving = controller->loads; });
        f.arrive(page);
        // The whole stack is compared: neither /login nor the sign-in route may remain below the
        // dashboard.
        QTRY_COMPARE(f.routes(), QStringList{QStringLiteral("/dashboard")});
        QTRY_VERIFY(f.outcome->done);
        QVERIFY(!f.outcome->result); // the login route was replaced, not answered
        AuthService auth;
        QVERIFY(auth.cachedCurrentUser());
        // The user id is "web_" followed by the normalised address, although the page gave it with
        // blanks and capitals.
        QCOMPARE(auth.cachedCurrentUser()->uid(), QStringLiteral("web_") + kAppEmail);
        for (const char *key : {PersistentGoogleSession::kOwnerKey, PersistentGoogleSession::kVerifiedOwnerKey,
                                PersistentGoogleSession::kSessionEmailKey, PersistentGoogleSession::kNotebookEmailKey})
            QCOMPARE(f.stored(key), kAppEmail);
        QCOMPARE(f.env.preferences->values.value(QString::fromLatin1(PersistentGoogleSession::kReadyKey)), QVariant(true));
        // From the account page the notebook service's root starts loading.
        if (page == kAccountPage)
            QCOMPARE(loadsWhenLeaving.value(loadsWhenLeaving.size() - 1), QUrl(QStringLiteral("https://notebook.provider.test/")));
    }

    void appEntryWithoutAnEmail_data()
    {
        QTest::addColumn<QUrl>("page");
        QTest::addColumn<bool>("recovery");
        QTest::newRow("notebook page moves to the account page") << kNotebookPage << false;
        QTest::newRow("account page gives up") << kAccountPage << true;
    }
    void appEntryWithoutAnEmail()
    {
        QFETCH(QUrl, page);
        QFETCH(bool, recovery);
        SignInFixture f(GoogleConnectionPurpose::appEntry);
        f.sessionCookie();
        QPointer<FakePageController> controller = f.page();
        f.arrive(page);
        // Waits for the full number of attempts; only then is the address given up and the page or
        // the panel changed.
        QTRY_COMPARE(f.emailReads, GoogleSessionAuthState::kEntryAttempts);
        QTRY_VERIFY(!f.state()->checkInFlight());
        QCOMPARE(f.state()->recoveryVisible(), recovery);
        QTRY_COMPARE(f.screen->card()->recoveryPanel()->isVisible(), recovery);
        // The account page is the second place to look for an address. Arriving there without one,
        // as in the other row, ends in the recovery panel.
        if (!recovery)
            QCOMPARE(controller->loads.last(), QUrl(QStringLiteral("https://myaccount.provider.test/")));
        // The extra parentheses are needed because the macro would otherwise split its arguments
        // at the comma inside the braces.
        QCOMPARE(f.routes(), (QStringList{QStringLiteral("/login"), QStringLiteral("/google_session_auth")}));
    }

    void appEntryAsksGoogleAgainWhenNotSignedIn_data()
    {
        QTest::addColumn<QUrl>("page");
        QTest::addColumn<QString>("cookies"); // "none", "session", "unreadable"
        QTest::addColumn<bool>("reloadsSignIn");
        QTest::addColumn<bool>("recovery");
        // The session cookie is present, yet the address alone says that the service wants a
        // sign-in, so it goes back to the sign-in address.
        QTest::newRow("notebook's own sign-in page")
            << QUrl(QStringLiteral("https://notebook.provider.test/Login?next=1")) << "session" << true << false;
        QTest::newRow("no session cookie") << kNotebookPage << "none" << true << false;
        // An unreadable store is not the same as an empty one: asking for a new sign-in would be a
        // guess, so the user gets the recovery panel.
        QTest::newRow("cookies unreadable") << kNotebookPage << "unreadable" << false << true;
    }
    void appEntryAsksGoogleAgainWhenNotSignedIn()
    {
        QFETCH(QUrl, page);
        QFETCH(QString, cookies);
        QFETCH(bool, reloadsSignIn);
        QFETCH(bool, recovery);
        SignInFixture f(GoogleConnectionPurpose::appEntry);
        f.setCookies(cookies);
        QPointer<FakePageController> controller = f.page();
        f.arrive(page);
        QTRY_VERIFY(!f.state()->checkInFlight());
        QTRY_COMPARE(f.state()->recoveryVisible(), recovery);
        if (reloadsSignIn) {
            // The first load came with the opening of the screen, so a second one is needed to
            // show that the sign-in was requested again.
            QVERIFY(controller->loads.size() >= 2);
            QCOMPARE(controller->loads.last(), GoogleSessionAuthState::targetLoginUrl());
            QVERIFY(f.state()->coverVisible());
        }
        // In the app entry the cookies are judged before the page is asked for its address, so the
        // script has not run.
        QCOMPARE(f.emailReads, 0);
        QVERIFY(!AuthService().hasAuthenticatedSession());
    }

    void appEntryRefusalShowsNothing()
    {
        SignInFixture f(GoogleConnectionPurpose::appEntry);
        f.sessionCookie();
        f.pageEmail = kAppEmail;
        // The session is gone by the time it is confirmed.
        f.onEmailRead = [&f] { f.env.web->cookieView.clear(); };
        f.arrive(kNotebookPage);
        // checkInFlight is also false before the check begins. Waiting for a read first makes the
        // next wait mean "finished".
        QTRY_VERIFY(f.emailReads > 0);
        QTRY_VERIFY(!f.state()->checkInFlight());
        QVERIFY(!f.state()->recoveryVisible());
        QVERIFY(!f.dialog());
        QCOMPARE(f.routes().last(), QStringLiteral("/google_session_auth"));
        QVERIFY(!AuthService().hasAuthenticatedSession());
        // The address was found before the session vanished, so this shows that the owner is
        // stored after the confirmation and not on finding the address.
        QVERIFY(!f.env.preferences->values.contains(QString::fromLatin1(PersistentGoogleSession::kOwnerKey)));
    }

    void appEntryStopsWhenACloudAccountSignsIn()
    {
        SignInFixture f(GoogleConnectionPurpose::appEntry);
        // The cloud service has to be initialised before an account can sign in to it halfway
        // through the check.
        awaitTask(f.env.cloud->initializeDefault());
        f.sessionCookie();
        f.pageEmail = kAppEmail;
        f.onEmailRead = [&f] {
            // The hook runs at every read, so the condition keeps the account from signing in more
            // than once.
            if (!f.env.auth->user)
                f.env.auth->signIn(QStringLiteral("cloud-7"), QStringLiteral("someone@gmail.com"));
        };
        f.arrive(kNotebookPage);
        QTRY_VERIFY(f.emailReads > 0);
        QTRY_VERIFY(!f.state()->checkInFlight());
        // The session the screen started from was "nobody". A user who appears during the check
        // makes it a different one, so the web sign-in must not overwrite it.
        QVERIFY(!f.state()->hasOriginalAppSession());
        QCOMPARE(f.routes().last(), QStringLiteral("/google_session_auth"));
        QVERIFY(!f.env.preferences->values.contains(QString::fromLatin1(PersistentGoogleSession::kOwnerKey)));
    }

    // ---- joining an assistant

    void roomVerifiesTheSameAccountAndReturns()
    {
        SignInFixture f(GoogleConnectionPurpose::aiRoom, kAppEmail);
        f.sessionCookie();
        // Differs from the application's address in case only and has to count as the same
        // account.
        f.pageEmail = QStringLiteral("AISYAH.rahma@gmail.com");
        f.arrive(kNotebookPage);
        // The screen is deleted soon after the short hold, so the pointer is tested before it is
        // used.
        QTRY_VERIFY(f.screen && f.screen->showsConnected());
        QCOMPARE(f.screen->connectedLoader()->caption().isEmpty(), false);
        QTRY_VERIFY(f.outcome->done);
        QCOMPARE(f.outcome->result, std::optional(GoogleConnectionResult::verified));
        // The screen was popped, not replaced: the dashboard that opened it is on top again and
        // receives the result.
        QCOMPARE(f.routes(), QStringList{QStringLiteral("/dashboard")});
        QCOMPARE(f.stored(PersistentGoogleSession::kVerifiedOwnerKey), kAppEmail);
        QCOMPARE(f.env.preferences->values.value(QString::fromLatin1(PersistentGoogleSession::kReadyKey)), QVariant(true));
    }

    void roomWithoutARouteBelowGoesToTheDashboard()
    {
        // The fixture puts a route beneath the screen, which is just what must be missing here, so
        // the parts are set up by hand in the same order.
        TestEnvironment env;
        TestHosts::install();
        AuthService::setTimingsForTests(fastAuthTimings());
        GoogleSessionAuthState::setTimingsForTests(fastTimings());
        Navigator::setTransitionMsForTests(1);
        awaitTask(AuthService::establishVerifiedWebUser(kAppEmail));
        AppFrame frame;
        auto *app = new ZarqelinApp();
        frame.setApplication(app);
        app->navigator()->pushReplacementNamed(QStringLiteral("/google_session_auth"),
                                               QVariant::fromValue(GoogleConnectionPurpose::aiRoom));
        // The cookie lies on the notebook host here, while the fixture uses the accounts host; a
        // session on either one is accepted.
        env.web->cookieView.addCookie(QStringLiteral("SID"), QStringLiteral("notebook.provider.test"));
        FakePageController *page = env.web->pages.last();
        page->evaluator = [](const QString &script) {
            return script.contains(QLatin1String("WIZ_global_data")) ? QVariant(kAppEmail) : QVariant();
        };
        page->currentUrl = kNotebookPage;
        // loadFinished alone is enough to start the check; arrive also sends the start, progress
        // and address signals.
        emit page->loadFinished(kNotebookPage, true);
        QTRY_COMPARE(app->navigator()->routeNames(), QStringList{QStringLiteral("/dashboard")});
    }

    void roomMismatchShowsBothAddressesAndNeverVerifies()
    {
        SignInFixture f(GoogleConnectionPurpose::aiRoom, kAppEmail);
        f.sessionCookie();
        f.pageEmail = kOtherEmail;
        f.arrive(kNotebookPage);
        QTRY_COMPARE(f.dialogName(), QStringLiteral("accountMismatchDialog"));
        QCOMPARE(f.boxText(QStringLiteral("appEmail")), kAppEmail);
        QCOMPARE(f.boxText(QStringLiteral("googleEmail")), kOtherEmail);
        QVERIFY(f.state()->mismatchPromptOpen());
        // A click outside does not close it.
        QTest::mouseClick(f.app->modalLayer(), Qt::LeftButton, {}, QPoint(2, 2));
        QCOMPARE(f.dialogName(), QStringLiteral("accountMismatchDialog"));
        // Page events meanwhile open no second dialog.
        f.arrive(kNotebookPage);
        // Lets a second dialog open if one were coming, before the count is taken.
        QTest::qWait(20);
        QCOMPARE(f.app->modalLayer()->count(), 1);

        // Switching accounts loads the account chooser under the cover.
        QPointer<FakePageController> controller = f.page();
        // The QPointer above still refers to the same page: switching accounts reuses the web view
        // and adds a load to it.
        f.press(QStringLiteral("switchAccount"));
        QTRY_VERIFY(!f.state()->mismatchPromptOpen());
        QVERIFY(f.state()->coverVisible());
        const QUrl chooser = controller->loads.last();
        QCOMPARE(chooser.host(), QStringLiteral("accounts.provider.test"));
        QCOMPARE(chooser.path(), QStringLiteral("/AccountChooser"));
        QCOMPARE(QUrlQuery(chooser).queryItemValue(QStringLiteral("continue"), QUrl::FullyDecoded),
                 QStringLiteral("https://notebook.provider.test/"));
        QVERIFY(chooser.toString(QUrl::FullyEncoded).contains(QLatin1String("continue=https%3A%2F%2Fnotebook")));
        QVERIFY(!f.outcome->done);
        // Neither the mismatch nor the switch may mark the connection as ready; that needs a check
        // which finds the right account.
        QVERIFY(!f.env.preferences->values.contains(QString::fromLatin1(PersistentGoogleSession::kReadyKey)));
    }

    void roomMismatchExitAsksToConnectLater()
    {
        SignInFixture f(GoogleConnectionPurpose::aiRoom, kAppEmail);
        f.sessionCookie();
        f.pageEmail = kOtherEmail;
        f.arrive(kNotebookPage);
        QTRY_COMPARE(f.dialogName(), QStringLiteral("accountMismatchDialog"));
        // Leaving the mismatch does not end the connection at once. It goes on to the question
        // whether to connect later, and that answer gives the result.
        f.press(QStringLiteral("exit"));
        QTRY_COMPARE(f.dialogName(), QStringLiteral("cancelConnectionDialog"));
        f.press(QStringLiteral("connectLater"));
        QTRY_VERIFY(f.outcome->done);
        QCOMPARE(f.outcome->result, std::optional(GoogleConnectionResult::deferred));
    }

    void roomInconclusiveAsksForTheSameAccount_data()
    {
        QTest::addColumn<QString>("cookies"); // "session", "none", "unreadable"
        QTest::addColumn<QString>("answer");  // button pressed in the confirmation, or ""
        QTest::addColumn<QString>("expect");  // "verified", "reload", "signIn", "recovery"
        QTest::newRow("confirmed") << "session" << "yesSignedIn" << "verified";
        QTest::newRow("check again") << "session" << "checkAgain" << "reload";
        QTest::newRow("no session") << "none" << "" << "signIn";
        QTest::newRow("cookies unreadable") << "unreadable" << "" << "recovery";
    }
    void roomInconclusiveAsksForTheSameAccount()
    {
        QFETCH(QString, cookies);
        QFETCH(QString, answer);
        QFETCH(QString, expect);
        // pageEmail stays empty, so no read finds an address and the outcome depends on the
        // cookies and on the user's answer.
        SignInFixture f(GoogleConnectionPurpose::aiRoom, kAppEmail);
        f.setCookies(cookies);
        QPointer<FakePageController> controller = f.page();
        f.arrive(kNotebookPage);
        // Unlike the app entry, the assistant reads the page first and looks at the cookies
        // afterwards, so the full number of attempts is reached even with no session or an
        // unreadable store.
        QTRY_VERIFY(f.emailReads >= GoogleSessionAuthState::kAccountAttempts);
        if (!answer.isEmpty()) {
            QTRY_COMPARE(f.dialogName(), QStringLiteral("sameAccountDialog"));
            QVERIFY(f.state()->sameAccountPromptOpen());
            QCOMPARE(f.boxText(QStringLiteral("appEmail")), kAppEmail);
            QTest::mouseClick(f.app->modalLayer(), Qt::LeftButton, {}, QPoint(2, 2));
            QCOMPARE(f.dialogName(), QStringLiteral("sameAccountDialog")); // only its buttons close it
            f.press(answer);
        }
        // The user's "yes" is accepted here because a session cookie exists; the rows without a
        // readable session show no such question.
        if (expect == QLatin1String("verified")) {
            QTRY_VERIFY(f.outcome->done);
            QCOMPARE(f.outcome->result, std::optional(GoogleConnectionResult::verified));
            return;
        }
        QTRY_VERIFY(!f.state()->checkInFlight());
        QVERIFY(!f.outcome->done);
        QCOMPARE(f.state()->recoveryVisible(), expect == QLatin1String("recovery"));
        // "Check again" reloads the page where it stands instead of going back to the sign-in
        // address.
        if (expect == QLatin1String("reload"))
            QCOMPARE(controller->reloads, 1);
        if (expect == QLatin1String("signIn"))
            QCOMPARE(controller->loads.last(), GoogleSessionAuthState::targetLoginUrl());
    }

    void roomStopsWhenTheApplicationSessionEnds()
    {
        SignInFixture f(GoogleConnectionPurpose::aiRoom, kAppEmail);
        f.sessionCookie();
        // No e-mail yet; the user signs out of the application meanwhile.
        bool signedOut = false;
        f.onEmailRead = [&] {
            // The count is raised before the hook runs, so 3 is the third read. The flag keeps the
            // sign-out to a single call.
            if (f.emailReads == 3 && !signedOut) {
                signedOut = true;
                AuthService().signOut();
            }
        };
        f.arrive(kNotebookPage);
        QTRY_VERIFY(signedOut);
        // Either the screen has gone with the session or its check has ended; both are valid ends.
        QTRY_VERIFY(!f.state() || !f.state()->checkInFlight());
        // Fewer reads than the full number show that the loop noticed the sign-out between
        // attempts and did not run to its end.
        QVERIFY(f.emailReads < GoogleSessionAuthState::kAccountAttempts);
        QVERIFY(!f.dialog());
        // If the screen did close, it must have done so without a result, since nothing was
        // verified.
        QVERIFY(!f.outcome->done || !f.outcome->result);
    }

    void roomRefusalOpensTheRecoveryPanel()
    {
        SignInFixture f(GoogleConnectionPurpose::aiRoom, kAppEmail);
        f.noSessionCookie(); // the page shows the account, the store has no session
        // The right address on the page is not enough: verification also needs the session cookie.
        // The assistant answers the refusal with the panel, while the app entry shows nothing.
        f.pageEmail = kAppEmail;
        f.arrive(kNotebookPage);
        QTRY_VERIFY(f.state()->recoveryVisible());
        QVERIFY(!f.state()->connecting());
        // Opening the panel drops the web view, so a retry has to create a new page.
        QVERIFY(!f.state()->controller());
        QTRY_VERIFY(f.screen->card()->recoveryPanel()->isVisible());
        QVERIFY(!f.screen->card()->cover()->isVisible());
        QVERIFY(!f.outcome->done);
    }

    // ---- controls

    void continueBeforeSigningInWarns_data()
    {
        QTest::addColumn<QUrl>("page");
        QTest::newRow("sign-in page") << kSignInPage;
        QTest::newRow("notebook's own sign-in page") << QUrl(QStringLiteral("https://notebook.provider.test/signin"));
    }
    void continueBeforeSigningInWarns()
    {
        QFETCH(QUrl, page);
        SignInFixture f(GoogleConnectionPurpose::aiRoom, kAppEmail);
        // The address is set without any signal, so whatever happens next comes from the button
        // alone.
        f.page()->currentUrl = page;
        // Generation and load count are noted to show that the warning neither starts a new
        // verification nor moves the page.
        const int generation = f.state()->verificationGeneration();
        const int loads = f.page()->loads.size();
        f.screen->appBar()->continueButton()->click();
        // The text is Indonesian, the language the tests run in unless they choose another; it
        // tells the user to finish signing in with Google first.
        QTRY_COMPARE(snackText(f.app), QStringLiteral("Selesaikan dulu proses masuk Google."));
        QCOMPARE(f.app->snackBarHost()->current()->type(), SnackType::Warning);
        QCOMPARE(f.state()->verificationGeneration(), generation);
        QCOMPARE(f.page()->loads.size(), loads);
        QCOMPARE(f.emailReads, 0);
        QVERIFY(!f.dialog());
    }

    void continueOnTheNotebookPage_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("expect"); // "verified", "mismatch", "confirm"
        QTest::newRow("same account") << kAppEmail << "verified";
        QTest::newRow("other account") << kOtherEmail << "mismatch";
        QTest::newRow("no address shown") << QString() << "confirm";
    }
    void continueOnTheNotebookPage()
    {
        QFETCH(QString, email);
        QFETCH(QString, expect);
        SignInFixture f(GoogleConnectionPurpose::aiRoom, kAppEmail);
        f.sessionCookie();
        // The address decides the branch: equal verifies at once, different opens the mismatch
        // dialog, and an empty one leaves the answer to the user.
        f.pageEmail = email;
        f.page()->currentUrl = kNotebookPage; // no page event: only the button checks
        f.screen->appBar()->continueButton()->click();
        if (expect == QLatin1String("verified")) {
            QTRY_VERIFY(f.outcome->done);
            QCOMPARE(f.outcome->result, std::optional(GoogleConnectionResult::verified));
        } else if (expect == QLatin1String("mismatch")) {
            QTRY_COMPARE(f.dialogName(), QStringLiteral("accountMismatchDialog"));
        } else {
            QTRY_COMPARE(f.dialogName(), QStringLiteral("sameAccountDialog"));
            f.press(QStringLiteral("yesSignedIn"));
            QTRY_VERIFY(f.outcome->done);
            QCOMPARE(f.outcome->result, std::optional(GoogleConnectionResult::verified));
        }
    }

    void continueAndRetryFromTheRecoveryPanelStartAgain_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("continue") << "continue";
        QTest::newRow("panel retry") << "recoveryRetry";
        QTest::newRow("app bar reload") << "reload";
    }
    void continueAndRetryFromTheRecoveryPanelStartAgain()
    {
        QFETCH(QString, control);
        SignInFixture f(GoogleConnectionPurpose::aiRoom, kAppEmail);
        QPointer<FakePageController> first = f.page();
        // The panel is opened directly, so the row tests just the way out of it.
        f.state()->showVerificationRecovery();
        QVERIFY(f.state()->recoveryVisible());
        QTRY_VERIFY(!first); // the web view went with the panel
        const int generation = f.state()->verificationGeneration();
        // The row's text is the object name of the control. The three sit in different parts of
        // the screen, so the search starts at the screen itself.
        f.screen->findChild<QAbstractButton *>(control)->click();
        QTRY_VERIFY(!f.state()->recoveryVisible());
        QVERIFY(f.state()->coverVisible());
        // Exactly one step: a control that restarted the verification twice would give generation
        // + 2.
        QCOMPARE(f.state()->verificationGeneration(), generation + 1);
        // The fake keeps an entry for the first page although that page is deleted, so two means
        // that exactly one new page was made.
        QCOMPARE(f.env.web->pages.size(), 2);
        QCOMPARE(f.page()->loads, QList<QUrl>{GoogleSessionAuthState::targetLoginUrl()});
        QVERIFY(f.screen->card()->webView() == f.page()->view());
    }

    void backAndCancel_data()
    {
        QTest::addColumn<bool>("room");
        QTest::addColumn<bool>("history");
        QTest::addColumn<QString>("answer"); // "outside", "continueSignIn", "connectLater", ""
        QTest::newRow("entry, first page: back to login") << false << false << "";
        QTest::newRow("entry, page history: back in the page") << false << true << "";
        QTest::newRow("room: dismissed outside") << true << false << "outside";
        QTest::newRow("room: continue sign-in") << true << false << "continueSignIn";
        QTest::newRow("room: connect later") << true << false << "connectLater";
    }
    void backAndCancel()
    {
        QFETCH(bool, room);
        QFETCH(bool, history);
        QFETCH(QString, answer);
        SignInFixture f(room ? GoogleConnectionPurpose::aiRoom : GoogleConnectionPurpose::appEntry,
                        room ? kAppEmail : QString());
        f.page()->history = history;
        const int generation = f.state()->verificationGeneration();
        QTest::keyClick(f.screen, Qt::Key_Escape); // a plain back runs the back action
        // As long as the page can go back, Escape moves within it and the screen stays open.
        if (history) {
            QCOMPARE(f.page()->backs, 1);
            QCOMPARE(f.routes().last(), QStringLiteral("/google_session_auth"));
            return;
        }
        if (!room) {
            QTRY_COMPARE(f.routes(), QStringList{QStringLiteral("/login")});
            QVERIFY(!f.dialog());
            return;
        }
        QTRY_COMPARE(f.dialogName(), QStringLiteral("cancelConnectionDialog"));
        QVERIFY(f.state()->cancelPromptOpen());
        // Opening the question already raises the generation, although nothing has been answered
        // yet.
        QCOMPARE(f.state()->verificationGeneration(), generation + 1);
        // A click outside closes this dialog and keeps the connection going, unlike the mismatch
        // and same-account dialogs, which need one of their buttons.
        if (answer == QLatin1String("outside"))
            QTest::mouseClick(f.app->modalLayer(), Qt::LeftButton, {}, QPoint(2, 2));
        else
            f.press(answer);
        if (answer == QLatin1String("connectLater")) {
            QTRY_VERIFY(f.outcome->done);
            QCOMPARE(f.outcome->result, std::optional(GoogleConnectionResult::deferred));
            QCOMPARE(f.routes(), QStringList{QStringLiteral("/dashboard")});
            return;
        }
        QTRY_VERIFY(!f.state()->cancelPromptOpen());
        QVERIFY(!f.dialog());
        QCOMPARE(f.routes().last(), QStringLiteral("/google_session_auth"));
        // Verification resumes with the next page event.
        f.sessionCookie();
        f.pageEmail = kAppEmail;
        f.arrive(kNotebookPage);
        QTRY_VERIFY(f.outcome->done);
        QCOMPARE(f.outcome->result, std::optional(GoogleConnectionResult::verified));
    }

    void recoveryConnectLaterOfTheAppEntryReturnsToLogin()
    {
        SignInFixture f(GoogleConnectionPurpose::appEntry);
        f.state()->showVerificationRecovery();
        // For an app entry there is no connection to postpone, so the button leaves without the
        // question an assistant user would get.
        f.screen->card()->recoveryPanel()->laterButton()->click();
        QTRY_COMPARE(f.routes(), QStringList{QStringLiteral("/login")});
    }

    void helpDialogTryAgainRetries_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("retries");
        QTest::newRow("try again") << "helpTryAgain" << true;
        QTest::newRow("got it") << "helpGotIt" << false;
    }
    void helpDialogTryAgainRetries()
    {
        QFETCH(QString, button);
        QFETCH(bool, retries);
        SignInFixture f(GoogleConnectionPurpose::appEntry);
        f.arrive(kSignInPage);
        QVERIFY(!f.state()->coverVisible());
        f.screen->appBar()->helpButton()->click();
        QCOMPARE(f.dialogName(), QStringLiteral("signInHelpDialog"));
        f.press(button);
        QTRY_VERIFY(!f.dialog());
        // The first load belongs to the opening of the screen, so 2 means one retry and 1 means
        // the dialog was merely closed.
        QTRY_COMPARE(f.page()->loads.size(), retries ? 2 : 1);
        QCOMPARE(f.state()->coverVisible(), retries);
    }

    // ---- cover, watchdog and page events

    void coverFollowsThePages_data()
    {
        QTest::addColumn<QUrl>("first");
        QTest::addColumn<QString>("then"); // "", "arrived" (at the notebook), "leaving" (its load started)
        QTest::addColumn<bool>("covered");
        QTest::newRow("real sign-in page") << kSignInPage << "" << false;
        // "arrived" changes the page's address without a signal, so the reveal has to look at the
        // address again when its delay ends.
        QTest::newRow("redirect hop that forwarded") << kServiceLogin << "arrived" << true;
        // "leaving" sends just loadStarted and leaves the address on the hop, so here the begun
        // load is what keeps the cover.
        QTest::newRow("redirect hop still forwarding") << kServiceLogin << "leaving" << true;
        // The same hop with nothing after it: once the reveal delay has passed it counts as a page
        // that waits for the user and is uncovered.
        QTest::newRow("redirect hop that asks to sign in") << kServiceLogin << "" << false;
        QTest::newRow("account page") << kAccountPage << "" << true;
        // Hosts under another ending, such as provider.com.test, follow the same rules as the main
        // one. The look-alike rows below carry an ending that is not accepted.
        QTest::newRow("regional sign-in page")
            << QUrl(QStringLiteral("https://accounts.provider.com.test/v3/signin/identifier")) << "" << false;
        QTest::newRow("regional redirect hop that forwarded")
            << QUrl(QStringLiteral("https://accounts.provider.co.test/ServiceLogin?continue=x")) << "arrived" << true;
        // A page that only looks like Google's is never uncovered.
        QTest::newRow("look-alike sign-in page")
            << QUrl(QStringLiteral("https://accounts.provider.qx.top/v3/signin/identifier")) << "" << true;
        QTest::newRow("look-alike redirect hop")
            << QUrl(QStringLiteral("https://accounts.provider.qx.top/ServiceLogin?continue=x")) << "" << true;
    }
    void coverFollowsThePages()
    {
        QFETCH(QUrl, first);
        QFETCH(QString, then);
        QFETCH(bool, covered);
        SignInFixture f(GoogleConnectionPurpose::appEntry);
        f.arrive(first);
        // Before the reveal: the page has moved on, or has only begun to.
        if (then == QLatin1String("arrived"))
            f.page()->currentUrl = kNotebookPage;
        else if (then == QLatin1String("leaving"))
            emit f.page()->loadStarted(kNotebookPage);
        if (covered) {
            // Three reveal delays, 3 * 40 = 120 ms, give a wrong reveal time to happen before the
            // cover is checked.
            QTest::qWait(fastTimings().revealDelayMs * 3);
            QCOMPARE(f.state()->coverVisible(), true);
        } else {
            // A loaded machine may fire the reveal late: wait for it, with a limit.
            QTRY_COMPARE(f.state()->coverVisible(), false);
        }
        // The state's flag and the widget are checked separately, since the card shows and hides
        // the cover on its own terms.
        QTRY_COMPARE(f.screen->card()->cover()->isVisible(), covered);
    }

    void cloakedPagesGetTheCoverScript()
    {
        SignInFixture f(GoogleConnectionPurpose::appEntry);
        f.arrive(kSignInPage);
        QVERIFY(!f.state()->coverVisible());
        // Clears the scripts run for the sign-in page, so that the single one counted below
        // belongs to the new load.
        f.page()->evaluated.clear();
        // The start of the load is enough to bring the cover back; waiting for its end would let
        // the page show itself first.
        emit f.page()->loadStarted(kNotebookPage);
        QVERIFY(f.state()->coverVisible());
        QCOMPARE(f.page()->evaluated.size(), 1);
        QVERIFY(f.page()->evaluated.first().contains(QLatin1String("zq-stealth-auth-cloak")));
    }

    void watchdogUncoversOnlyWellLoadedSignInPages_data()
    {
        QTest::addColumn<QUrl>("page");
        QTest::addColumn<int>("progress");
        QTest::addColumn<bool>("covered");
        QTest::newRow("sign-in page at 84 %") << kSignInPage << 84 << true;
        // 85 is the lowest progress at which the watchdog uncovers a sign-in page that never
        // finishes loading; 84 above stays covered.
        QTest::newRow("sign-in page at 85 %") << kSignInPage << 85 << false;
        // Past the limit of 85, yet still covered: a redirect hop may move on at any moment, so
        // progress does not count for it.
        QTest::newRow("redirect hop at 88 %") << kServiceLogin << 88 << true;
    }
    void watchdogUncoversOnlyWellLoadedSignInPages()
    {
        QFETCH(QUrl, page);
        QFETCH(int, progress);
        QFETCH(bool, covered);
        GoogleSessionAuthTimings t = fastTimings();
        t.watchdogMs = 30;
        SignInFixture f(GoogleConnectionPurpose::appEntry, QString(), t);
        f.arrive(page, progress); // no load-finished: only the watchdog decides
        // Four periods of the watchdog, 120 ms, so it has surely run before the single check that
        // follows.
        QTest::qWait(t.watchdogMs * 4);
        QCOMPARE(f.state()->coverVisible(), covered);
    }

    void watchdogVerifiesACloakedPage()
    {
        GoogleSessionAuthTimings t = fastTimings();
        // The other fixtures set ten minutes here and so keep the watchdog out; with 30 ms it is
        // what starts this verification.
        t.watchdogMs = 30;
        SignInFixture f(GoogleConnectionPurpose::aiRoom, kAppEmail, t);
        f.sessionCookie();
        f.pageEmail = kAppEmail;
        f.page()->currentUrl = kNotebookPage; // the page got there without an event
        QTRY_VERIFY(f.outcome->done);
        QCOMPARE(f.outcome->result, std::optional(GoogleConnectionResult::verified));
    }

    void newWindowRequestsStayInTheView_data()
    {
        QTest::addColumn<QUrl>("requested");
        QTest::addColumn<bool>("loaded");
        QTest::newRow("sign-in flow") << QUrl(QStringLiteral("https://accounts.provider.test/signin/v2/challenge")) << true;
        QTest::newRow("notebook page") << kNotebookPage << true;
        QTest::newRow("help page of another site") << QUrl(QStringLiteral("https://support.example.org/help")) << false;
    }
    void newWindowRequestsStayInTheView()
    {
        QFETCH(QUrl, requested);
        QFETCH(bool, loaded);
        SignInFixture f(GoogleConnectionPurpose::appEntry);
        emit f.page()->newWindowRequested(requested, true);
        // A request for a new window must not create a page. An accepted address goes into the
        // existing view, another site's is dropped.
        QCOMPARE(f.env.web->pages.size(), 1);
        // Compares two truths: the last load is the requested address exactly when the row says it
        // should be.
        QCOMPARE(f.page()->loads.last() == requested, loaded);
        QCOMPARE(f.page()->loads.size(), loaded ? 2 : 1);
    }

    // A page whose web process dies at every load: reloads until the third
    // loss within the window, then the recovery panel and one report.
    void lostRenderProcesses_data()
    {
        QTest::addColumn<QList<int>>("gapsMs"); // before each loss after the first
        QTest::addColumn<int>("reloads");
        QTest::addColumn<bool>("recovery");
        QTest::newRow("one") << QList<int>{} << 1 << false;
        // The first two losses are answered with a reload each and the third with the panel, so
        // three losses give two reloads.
        QTest::newRow("three at once") << QList<int>{0, 0} << 2 << true;
        // The third loss comes 30000 + 29000 = 59000 ms after the first, inside the window of
        // 60000, so all three count.
        QTest::newRow("three within the window") << QList<int>{30000, 29000} << 2 << true;
        // Here the third loss comes exactly 60000 ms after the first, which no longer counts. Two
        // remain, so the page is reloaded a third time.
        QTest::newRow("the first has left the window") << QList<int>{30000, 30000} << 3 << false;
        // Losses at 0, 40, 80 and 120 seconds: at each one, just the previous loss still lies
        // within 60 seconds, so the limit of three is never reached.
        QTest::newRow("spread out") << QList<int>{40000, 40000, 40000} << 4 << false;
    }
    void lostRenderProcesses()
    {
        QFETCH(QList<int>, gapsMs);
        QFETCH(int, reloads);
        QFETCH(bool, recovery);
        GoogleSessionAuthTimings t = fastTimings();
        // Set explicitly because the gaps in the rows are worked out against this window.
        t.processLossWindowMs = 60000;
        SignInFixture f(GoogleConnectionPurpose::aiRoom, kAppEmail, t);
        FakeHttpServer server;
        server.serveAsFunctionsHost();
        server.setReply("POST", "/reportAuthFailure", ScriptedReply::json(200, "{}"));
        // Held as a QPointer because the recovery panel deletes the page, which the test waits for
        // below.
        const QPointer<FakePageController> page = f.page();
        const int generation = f.state()->verificationGeneration();
        emit page->renderProcessGone(true, 9);
        for (const int gap : gapsMs) {
            // The fake clock moves on without waiting, so the losses are up to 40 seconds apart in
            // no real time.
            f.env.clock->advance(gap);
            emit page->renderProcessGone(true, 9);
        }
        QCOMPARE(page->reloads, reloads);
        QCOMPARE(f.state()->recoveryVisible(), recovery);
        if (!recovery) {
            // Gives a report time to arrive before none is expected. The unchanged generation
            // shows that such a reload does not restart the verification.
            QTest::qWait(100);
            QCOMPARE(f.state()->verificationGeneration(), generation);
            QCOMPARE(server.requestCount(), 0);
            return;
        }
        QTRY_VERIFY(!page); // the dead page went with the panel
        QVERIFY(f.screen->card()->recoveryPanel()->isVisible());
        QVERIFY(!f.outcome->done);
        QVERIFY(server.waitForRequests(1));
        // One report has come in; the pause would let a second one arrive, so the count of one
        // means something.
        QTest::qWait(100);
        QCOMPARE(server.requestsTo("/reportAuthFailure").size(), 1);
        QVERIFY(server.lastRequest().body.contains("code=webkit-process-terminated"));
        QVERIFY(server.lastRequest().body.contains("stage=login-webview"));
    }

    void aRetryAfterTheLostProcessesCountsAfresh()
    {
        SignInFixture f(GoogleConnectionPurpose::appEntry);
        FakeHttpServer server;
        server.serveAsFunctionsHost();
        server.setReply("POST", "/reportAuthFailure", ScriptedReply::json(200, "{}"));
        // Three losses in the app bar's reload, which keeps the web view.
        emit f.page()->renderProcessGone(true, 9);
        emit f.page()->renderProcessGone(true, 9);
        // The reload button starts the count of losses again but keeps the web view, so its reload
        // counter goes on.
        f.screen->findChild<QAbstractButton *>(QStringLiteral("reload"))->click();
        emit f.page()->renderProcessGone(true, 9);
        emit f.page()->renderProcessGone(true, 9);
        // Two reloads before the button and two after it. Without the fresh count the third loss
        // would already have opened the panel.
        QCOMPARE(f.page()->reloads, 4);
        QVERIFY(!f.state()->recoveryVisible());
        emit f.page()->renderProcessGone(true, 9);
        QVERIFY(f.state()->recoveryVisible());

        // The panel's retry: a new web view, counted from nothing.
        f.screen->findChild<QAbstractButton *>(QStringLiteral("recoveryRetry"))->click();
        QTRY_VERIFY(!f.state()->recoveryVisible());
        QCOMPARE(f.env.web->pages.size(), 2);
        emit f.page()->renderProcessGone(true, 9);
        emit f.page()->renderProcessGone(true, 9);
        // A new page with its own counter: two losses give two reloads, whatever the first page
        // went through.
        QCOMPARE(f.page()->reloads, 2);
        QVERIFY(!f.state()->recoveryVisible());
        emit f.page()->renderProcessGone(true, 9);
        QVERIFY(f.state()->recoveryVisible());
        QVERIFY(server.waitForRequests(1));
        QTest::qWait(100);
        // The panel opened twice for the same cause on this screen, yet one report was sent.
        QCOMPARE(server.requestsTo("/reportAuthFailure").size(), 1);
    }

    void progressLineFollowsTheLoad()
    {
        SignInFixture f(GoogleConnectionPurpose::appEntry);
        emit f.page()->loadProgress(40);
        // The signal carries percent and the line a fraction: 40 becomes 0.4. QCOMPARE compares
        // doubles with a tolerance, so rounding does no harm.
        QCOMPARE(f.screen->progressLine()->progress(), 0.4);
        QVERIFY(f.screen->progressLine()->lineShown());
        emit f.page()->loadProgress(100);
        QVERIFY(!f.screen->progressLine()->lineShown());
        // The finished line is hidden but its widget keeps the height, so the content below does
        // not jump at the end of a load.
        QCOMPARE(f.screen->progressLine()->height(), GoogleAuthProgressLine::kHeight);
    }

    // ---- failure reports

    void rejectionIsReportedOnceAndShowsTheReportButton()
    {
        SignInFixture f(GoogleConnectionPurpose::appEntry);
        FakeHttpServer server;
        server.serveAsFunctionsHost();
        server.setReply("POST", "/reportAuthFailure", ScriptedReply::json(200, "{}"));
        // The path alone marks the refusal, so the page text can stay empty for this first step.
        const QUrl rejected(QStringLiteral("https://accounts.provider.test/v3/signin/rejected?x=1"));
        f.arrive(rejected);
        QTRY_VERIFY(f.state()->rejectionDetected());
        QTRY_VERIFY(f.screen->card()->reportButton()->isVisible());
        QCOMPARE(f.state()->lastUrl(), rejected.toString());
        // The same refusal again, now recognised by its text.
        f.pageText = QStringLiteral("Couldn't sign you in. This browser or app may not be secure.");
        f.arrive(kSignInPage);
        QTRY_VERIFY(server.waitForRequests(1));
        // Leaves time for a second report, which must not come: the refusal by text has the same
        // code as the one by address.
        QTest::qWait(100);
        QCOMPARE(server.requestsTo("/reportAuthFailure").size(), 1);
        QVERIFY(server.lastRequest().body.contains("code=google-rejected"));
        QVERIFY(server.lastRequest().body.contains("stage=login-webview"));
        // A later page that is no refusal takes the button away.
        f.pageText = QStringLiteral("Choose an account");
        f.arrive(kSignInPage);
        QTRY_VERIFY(!f.state()->rejectionDetected());
        QVERIFY(!f.screen->card()->reportButton()->isVisible());
    }

    void loadErrorsAreReportedByCode()
    {
        SignInFixture f(GoogleConnectionPurpose::appEntry);
        FakeHttpServer server;
        server.serveAsFunctionsHost();
        server.setReply("POST", "/reportAuthFailure", ScriptedReply::json(200, "{}"));
        // An interrupted load is no failure.
        emit f.page()->loadFailed(PageLoadError{kSignInPage, -3, QStringLiteral("internal"), QStringLiteral("aborted"), true});
        // The same error is sent twice, directly after the aborted load. One request in the end
        // means that the abort was ignored and the repeat was not reported again.
        emit f.page()->loadFailed(PageLoadError{kSignInPage, -105, QStringLiteral("dns"), QStringLiteral("ERR_NAME_NOT_RESOLVED"), false});
        emit f.page()->loadFailed(PageLoadError{kSignInPage, -105, QStringLiteral("dns"), QStringLiteral("ERR_NAME_NOT_RESOLVED"), false});
        QVERIFY(server.waitForRequests(1));
        QTest::qWait(100);
        QCOMPARE(server.requestCount(), 1);
        // The code is "load-" followed by the error number; -105 brings its own minus sign, hence
        // the two hyphens.
        QVERIFY(server.lastRequest().body.contains("code=load--105"));
    }

    void logsCarryOnlyMaskedAddresses()
    {
        // Static so that the handler can reach it: a Qt message handler is a plain function
        // pointer, which a lambda with captures cannot become. It is cleared because its content
        // outlives a single run.
        static QStringList messages;
        messages.clear();
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) {
            messages << m;
        });
        {
            // The inner block ends before the old handler returns, so messages written while the
            // screen is torn down are collected too.
            SignInFixture f(GoogleConnectionPurpose::aiRoom, kAppEmail);
            f.sessionCookie();
            f.pageEmail = kOtherEmail;
            // The run goes through a mismatch, a switch of accounts and a success, so that both
            // addresses pass through the code that logs.
            f.arrive(kNotebookPage);
            QTRY_COMPARE(f.dialogName(), QStringLiteral("accountMismatchDialog"));
            f.press(QStringLiteral("switchAccount"));
            QTRY_VERIFY(!f.state()->checkInFlight() && !f.state()->mismatchPromptOpen());
            f.pageEmail = kAppEmail;
            f.arrive(kNotebookPage);
            QTRY_VERIFY(f.outcome->done);
        }
        qInstallMessageHandler(previous);
        // Without a single message the search for full addresses below would pass and prove
        // nothing.
        QVERIFY(!messages.isEmpty());
        const QString all = messages.join(QLatin1Char('\n'));
        // The masked form keeps the first and last letter before the @: "aisyah.rahma" becomes
        // "a***a". Finding it shows that an address was logged at all.
        QVERIFY2(all.contains(QLatin1String("a***a@gmail.com")), qPrintable(all));
        QVERIFY2(!all.contains(kAppEmail) && !all.contains(kOtherEmail), qPrintable(all));
    }
};

QTEST_MAIN(GoogleSessionAuthTest)
#include "google_session_auth_test.moc"
