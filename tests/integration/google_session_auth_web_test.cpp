/*
 * Runs the Google sign-in screen against a local fixture server that stands in for the provider's
 * hosts. initTestCase starts the server and builds one web view platform for the whole run; init
 * then gives each test a fresh TestEnvironment and a cookie store without a session. The script
 * cases load small documents into one kept page and check what the screen's e-mail and cover
 * scripts do there. The other tests set their routes on the server first, then open the screen
 * through the navigator and watch its state, the route names, the stored preferences and the
 * requests received. Routes and the request log outlive a test, so a test that checks the log
 * clears it first.
 */
#include "core/app_frame.h"
#include "core/navigator.h"
#include "assembly/zarqelin_app.h"
#include "coro_test.h"
#include "fake_link_opener.h"
#include "fast_auth_timings.h"
#include "platform/native_services.h"
#include "qt_page_controller.h"
#include "screens/google_session_auth_screen.h"
#include "services/auth_service.h"
#include "services/desktop_web_view_runtime.h"
#include "services/persistent_google_session.h"
#include "test_environment.h"
#include "test_hosts.h"
#include "web_fixture_server.h"
#include "web_test_harness.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/google_auth/google_auth_card.h"

#include <QAbstractButton>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

// A sign-in page loads in a second alone; with several web engines starting
// at once on two cores it has taken over twenty.
static constexpr int kSignInPageMs = 45000;

// The sign-in screen's page scripts and its whole sign-in in the real web
// engine, against fixture pages under the test hosts.
class GoogleSessionAuthWebTest : public QObject {
    Q_OBJECT

    WebFixtureServer server;
    // Stays false when the server could not start. The tests that need served pages then skip,
    // while the script cases still run, since they load their documents through setHtml.
    bool serverUp = false;
    const QString storage = WebTestHarness::storageFolder();
    // Built once and put into NativeServices again by each init, so all tests share its cookie
    // store; that is why init has to clear the session.
    std::shared_ptr<WebTestHarness::FixtureWebViewPlatform> platform;
    // Lives from init to cleanup. Its preferences show what a sign-in has stored.
    std::unique_ptr<TestEnvironment> env;
    // The script cases' page: each row shows a document of its own in it.
    std::unique_ptr<PageController> scriptPage;

    static QString page(const QString &name) { return WebTestHarness::fixture(name, QStringLiteral("google")); }

    static WebFixtureServer::Response html(const QString &name, QList<QByteArray> headers = {})
    {
        WebFixtureServer::Response r;
        r.body = page(name).toUtf8();
        r.headers = std::move(headers);
        return r;
    }

    static WebFixtureServer::Response redirect(const QByteArray &location, QList<QByteArray> headers = {})
    {
        WebFixtureServer::Response r;
        r.status = 302;
        r.headers = std::move(headers);
        // Added after the caller's headers, so one answer can set a cookie and send the browser
        // on, as /signin/complete does below.
        r.headers << "Location: " + location;
        return r;
    }

    std::unique_ptr<PageController> newPage() { return platform->createPage(); }

    // Built on first use and kept from row to row. scriptPage keeps the ownership: the pointer is
    // good until init resets it for a test outside the script cases, or cleanupTestCase does.
    PageController *sharedScriptPage()
    {
        if (!scriptPage)
            scriptPage = newPage();
        return scriptPage.get();
    }

    // Waits for the script's value, so the steps of a test run in order. Scripts that only click
    // end in "true", which makes them hand back a plain boolean instead of undefined.
    static QVariant run(PageController *p, const QString &script)
    {
        return awaitTask(p->evaluate(script, 5000));
    }

    static QVariant email(PageController *p) { return run(p, GoogleSessionAuthState::emailScript()); }

    // A page under base with body and an optional script, loaded through setHtml.
    static void show(PageController *p, const QString &body, const QUrl &base)
    {
        // Nothing is fetched for this document. The base URL gives it its host, and the host is
        // what the rows vary to see how the scripts decide.
        p->setHtml(QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>") + body
                       + QStringLiteral("</body></html>"),
                   base);
        // On failure the macro returns from show only: the calling test goes on, already marked as
        // failed.
        QVERIFY(WebTestHarness::waitForLoad(p));
    }

    // An application window whose navigator starts on the given route. The sign-in screen is later
    // pushed on top of it, so this route is also where back leads.
    struct Root {
        AppFrame frame;
        ZarqelinApp *app = new ZarqelinApp();
        Root(const QString &below)
        {
            frame.setApplication(app);
            frame.resize(920, 1000);
            frame.show();
            // Replaces the starting page instead of stacking on it, so a later check of the route
            // names can expect a list of one, such as just "/login".
            app->navigator()->pushReplacementNamed(below);
        }
        GoogleSessionAuthScreen *screen() const
        {
            // The cast gives null when another page is on top, for example once the dashboard has
            // taken over the stack.
            return qobject_cast<GoogleSessionAuthScreen *>(app->navigator()->currentPage());
        }
    };

    // The sign-in screen for entering the application, its view on Google's
    // sign-in page with the cover down.
    struct ShownSignIn {
        Root root{QStringLiteral("/login")};
        GoogleSessionAuthState *state = nullptr;
        PageController *page = nullptr;
        // The route for /ServiceLogin must be set before this runs: the constructor comes back
        // only when the cover is down or the wait has run out.
        ShownSignIn()
        {
            root.app->navigator()->pushNamed(QStringLiteral("/google_session_auth"),
                                             QVariant::fromValue(GoogleConnectionPurpose::appEntry));
            state = root.screen()->state();
            // The macro contains a return, and the lambda takes it. After a timeout the
            // constructor therefore still goes on to set page, with the test already marked as
            // failed.
            [&] { QTRY_VERIFY_WITH_TIMEOUT(!state->coverVisible(), kSignInPageMs); }();
            page = state->controller();
        }
    };

private slots:
    void initTestCase()
    {
        QString why;
        serverUp = server.start(&why);
        if (serverUp)
            WebTestHarness::routeTestHostsTo(server.port());
        else
            qWarning() << "fixture server not started:" << why;
        platform = std::make_shared<WebTestHarness::FixtureWebViewPlatform>(storage);
        awaitTask(platform->prepare(), 20000);
        // The cookie store comes alive with the first page. Clearing it
        // before that leaves the store's cookies unreadable for the run (a
        // fault of the runtime, not of this screen), so a page goes first.
        auto first = newPage();
        first->setHtml(QStringLiteral("<p>first</p>"), QUrl(QStringLiteral("https://notebook.provider.test/")));
        QVERIFY(WebTestHarness::waitForLoad(first.get()));
        // init checks that the store is empty, and that tells something only once the store has
        // been read, so the run waits for it here.
        QTRY_VERIFY_WITH_TIMEOUT(platform->cookies().isRead(), 10000);
    }

    void init()
    {
        // QTest calls init before each data row too, so an unconditional reset would build a new
        // page for every row. The two script tests are matched by name: if a slot is renamed, its
        // name here must change with it.
        const QLatin1String function(QTest::currentTestFunction());
        if (function != QLatin1String("emailScriptFindsTheSignedInAccount")
            && function != QLatin1String("coverHidesOnlyNotebookAndAccountPages"))
            scriptPage.reset();
        env = std::make_unique<TestEnvironment>();
        NativeServices::instance().webView = platform;
        TestHosts::install();
        AuthService::setTimingsForTests(fastAuthTimings());
        Navigator::setTransitionMsForTests(1);
        // Every test starts without a Google session in the store.
        awaitTask(DesktopWebViewRuntime::clearSession(), 30000);
        // When init fails, QTest does not run the test function, so no test starts on a session
        // cookie left by another.
        QVERIFY(platform->cookies().all().isEmpty());
    }
    // Released here and not by the next init: the assignment there builds the new environment
    // before it drops the old one, so two would exist at once.
    void cleanup() { env.reset(); }
    void cleanupTestCase()
    {
        // The platform made this page, so the page goes first.
        scriptPage.reset();
        platform.reset();
    }

    // ---- the e-mail script

    void emailScriptFindsTheSignedInAccount_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("expected"); // empty: no address
        const QString notebook = QStringLiteral("notebook.provider.test");
        const QString accounts = QStringLiteral("accounts.provider.test");
        // The label has the address in mixed case and in brackets after a name. Only the address
        // may come back, in lower case.
        QTest::newRow("account button label")
            << "<a aria-label=\"Google Account: Aisyah Rahma (Aisyah.Rahma@gmail.com)\" href=\"#\">A</a>" << notebook
            << "aisyah.rahma@gmail.com";
        QTest::newRow("avatar alt text") << "<img alt=\"fatimah.zahra@gmail.com\">" << notebook
                                         << "fatimah.zahra@gmail.com";
        QTest::newRow("Indonesian account label")
            << "<span aria-label=\"Akun Google: Umar (umar.hadi@gmail.com)\"></span>" << notebook << "umar.hadi@gmail.com";
        QTest::newRow("identifier attribute") << "<div data-identifier=\"hasan.basri@gmail.com\"></div>" << notebook
                                              << "hasan.basri@gmail.com";
        QTest::newRow("page globals, named member")
            << "<script>window.WIZ_global_data = { oPEP7c: ' Zainab.Ali@gmail.com ', other: 'x' };</script>" << notebook
            << "zainab.ali@gmail.com";
        QTest::newRow("page globals, any member")
            << "<script>window.WIZ_global_data = { a: 1, b: 'user: yusuf.ahmad@gmail.com;' };</script>" << notebook
            << "yusuf.ahmad@gmail.com";
        // Header text counts even though the notebook host is covered, unlike the plain body text
        // in the row for it further down.
        QTest::newRow("header text") << "<header>Signed in as khadijah@gmail.com</header>" << notebook
                                     << "khadijah@gmail.com";
        // The attribute used is data-profile-email; the plain data-email form appears in the decoy
        // row at the end.
        QTest::newRow("data-email attribute") << "<div data-profile-email=\"salman.farisi@gmail.com\"></div>" << notebook
                                              << "salman.farisi@gmail.com";
        // This row and the next have the same paragraph and differ only in host. The cover hides
        // it on the notebook host, so nothing may be found; the accounts host is not covered, so
        // the address is.
        QTest::newRow("body text under the cover") << "<p>Signed in as bilal.rabah@gmail.com</p>" << notebook << "";
        QTest::newRow("body text of an uncovered page") << "<p>Signed in as bilal.rabah@gmail.com</p>" << accounts
                                                        << "bilal.rabah@gmail.com";
        // The next three are well-formed addresses in places the script does read, yet they belong
        // to no user's account, so the result must be empty.
        QTest::newRow("no-reply address") << "<a aria-label=\"noreply@provider.test\"></a>" << notebook << "";
        QTest::newRow("example address") << "<div data-email=\"someone@example.com\"></div>" << notebook << "";
        QTest::newRow("support address") << "<header>support@provider.test</header>" << notebook << "";
        QTest::newRow("image file name") << "<img alt=\"avatar@2x.png\">" << notebook << "";
        QTest::newRow("decoys before the account")
            << "<img alt=\"logo@3x.webp\"><a aria-label=\"no-reply@provider.test\"></a>"
               "<div data-email=\"ali.murtadha@gmail.com\"></div>"
            << notebook << "ali.murtadha@gmail.com";
    }
    void emailScriptFindsTheSignedInAccount()
    {
        QFETCH(QString, body);
        QFETCH(QString, host);
        QFETCH(QString, expected);
        PageController *p = sharedScriptPage();
        show(p, body, QUrl(QStringLiteral("https://") + host + QStringLiteral("/")));
        // The screen covers notebook and account pages before it reads them.
        run(p, GoogleSessionAuthState::coverScript());
        const QVariant found = email(p);
        // An invalid value and a null one both count as nothing found; the text is there for the
        // failure message.
        if (expected.isEmpty())
            QVERIFY2(found.isNull() || !found.isValid(), qPrintable(found.toString()));
        else
            QCOMPARE(found.toString(), expected);
    }

    // ---- the cover script

    void coverHidesOnlyNotebookAndAccountPages_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("covered");
        QTest::newRow("notebook") << "notebook.provider.test" << true;
        QTest::newRow("second notebook host") << "notebook.alt.test" << true;
        QTest::newRow("account page") << "myaccount.provider.test" << true;
        // The user has to read and type on this page, so the script must leave it alone. The
        // document is the same in all rows, so the host alone decides.
        QTest::newRow("Google sign-in") << "accounts.provider.test" << false;
    }
    void coverHidesOnlyNotebookAndAccountPages()
    {
        QFETCH(QString, host);
        QFETCH(bool, covered);
        PageController *p = sharedScriptPage();
        show(p, QStringLiteral("<p id=\"t\">Your notebooks</p><button id=\"b\">Open</button>"),
             QUrl(QStringLiteral("https://") + host + QStringLiteral("/")));
        run(p, GoogleSessionAuthState::coverScript());
        run(p, GoogleSessionAuthState::coverScript()); // again: still one style element
        QCOMPARE(run(p, QStringLiteral("document.querySelectorAll('#zq-stealth-auth-cloak').length")).toInt(),
                 covered ? 1 : 0);
        QCOMPARE(run(p, QStringLiteral("getComputedStyle(document.getElementById('t')).visibility")).toString(),
                 covered ? QStringLiteral("hidden") : QStringLiteral("visible"));
        QCOMPARE(run(p, QStringLiteral("getComputedStyle(document.getElementById('b')).pointerEvents")).toString(),
                 covered ? QStringLiteral("none") : QStringLiteral("auto"));
        // innerText follows the styles: text with hidden visibility is left out of it, while
        // textContent would still contain it.
        QCOMPARE(run(p, QStringLiteral("document.body.innerText.indexOf('notebooks') >= 0")).toBool(), !covered);
    }

    // The application's account is umar.hadi and the notebook fixture shows aisyah.rahma. The
    // ServiceLogin answer already sets the session cookie and forwards to the notebook, so the
    // screen reaches the mismatch without any step by the user.
    void aNotebookPageOfAnotherAccountStaysCoveredBehindTheMismatch()
    {
        if (!serverUp)
            QSKIP("no local TLS fixture server");
        server.requests.clear();
        server.route("/ServiceLogin", html(QStringLiteral("service_login_forward.html"),
                                           {"Set-Cookie: SID=fixture-session; Path=/; Secure; Max-Age=3600"}));
        server.route("/", html(QStringLiteral("notebook_home.html")));
        // Has to be done before the screen opens, because this is the account that Google's is
        // compared with.
        awaitTask(AuthService::establishVerifiedWebUser(QStringLiteral("umar.hadi@gmail.com")));

        Root root(QStringLiteral("/dashboard"));
        // Stays empty until open's task ends, which happens here only after the second dialog has
        // been answered.
        std::optional<GoogleConnectionResult> result;
        auto opened = GoogleSessionAuthScreen::open(root.app->navigator()->currentPage(), GoogleConnectionPurpose::aiRoom);
        auto seen = opened.then([&](std::optional<GoogleConnectionResult> r) { result = r; });
        GoogleSessionAuthScreen *screen = root.screen();
        QVERIFY(screen);

        auto dialogName = [&] {
            // Gives an empty name when no sheet is open or the top one has no content, so it can
            // be polled at any moment.
            AdaptiveSheet *top = root.app->modalLayer()->top();
            return top && top->content() ? top->content()->objectName() : QString();
        };
        QTRY_COMPARE_WITH_TIMEOUT(dialogName(), QStringLiteral("accountMismatchDialog"), 30000);
        auto box = [&](const char *name) {
            // Reads the sheet on top at the time of the call, so one must be open; the wait above
            // makes sure of that. A missing box or label gives an empty string, which the
            // comparison then reports.
            QWidget *b = root.app->modalLayer()->top()->findChild<QWidget *>(QString::fromLatin1(name));
            QWidget *text = b ? b->findChild<QWidget *>(QStringLiteral("email")) : nullptr;
            return text ? text->property("text").toString() : QString();
        };
        QCOMPARE(box("appEmail"), QStringLiteral("umar.hadi@gmail.com"));
        QCOMPARE(box("googleEmail"), QStringLiteral("aisyah.rahma@gmail.com"));

        // The notebook page behind it is hidden and inert, under the loading cover.
        PageController *page = screen->state()->controller();
        QCOMPARE(page->url().host(), QStringLiteral("notebook.provider.test"));
        QVERIFY(screen->state()->coverVisible());
        QCOMPARE(run(page, QStringLiteral("getComputedStyle(document.getElementById('welcome')).visibility")).toString(),
                 QStringLiteral("hidden"));
        QCOMPARE(run(page, QStringLiteral("document.body.innerText.indexOf('Welcome') >= 0")).toBool(), false);
        // Google was asked for the application's account.
        bool askedForAccount = false;
        // The host is matched by its beginning because the recorded value can carry a port.
        for (const auto &r : server.requests)
            askedForAccount = askedForAccount || (r.path == "/ServiceLogin" && r.host.startsWith("accounts.provider.test"));
        QVERIFY(askedForAccount);

        root.app->modalLayer()->top()->findChild<QAbstractButton *>(QStringLiteral("exit"))->click();
        // Leaving takes two steps: exit brings up a second dialog, and connectLater in it ends
        // open's task with deferred. The wait is needed because connectLater is looked up in
        // whichever sheet is on top.
        QTRY_COMPARE(dialogName(), QStringLiteral("cancelConnectionDialog"));
        root.app->modalLayer()->top()->findChild<QAbstractButton *>(QStringLiteral("connectLater"))->click();
        QTRY_VERIFY(result.has_value());
        QCOMPARE(*result, GoogleConnectionResult::deferred);
        // Putting the connection off must not leave the mark of a finished one.
        QVERIFY(!env->preferences->values.contains(QString::fromLatin1(PersistentGoogleSession::kReadyKey)));
    }

    // ---- the whole sign-in

    void signsInOnGooglePagesAndEntersTheApplication()
    {
        if (!serverUp)
            QSKIP("no local TLS fixture server");
        server.requests.clear();
        server.route("/ServiceLogin", html(QStringLiteral("accounts_sign_in.html")));
        // The cookie comes with the redirect, so the session exists only after the user's step and
        // is set before the notebook page is asked for.
        server.route("/signin/complete", redirect("https://notebook.provider.test/",
                                                  {"Set-Cookie: SID=fixture-session; Path=/; Secure; Max-Age=3600"}));
        server.route("/", html(QStringLiteral("notebook_home.html")));

        Root root(QStringLiteral("/login"));
        // Starts with a value on purpose: the check at the end that it is empty then shows that
        // the callback wrote an empty result, not that it never ran.
        std::optional<GoogleConnectionResult> result = GoogleConnectionResult::verified;
        // A flag of its own, since an empty result cannot tell that the task has ended.
        bool returned = false;
        auto opened = GoogleSessionAuthScreen::open(root.app->navigator()->currentPage(), GoogleConnectionPurpose::appEntry);
        auto seen = opened.then([&](std::optional<GoogleConnectionResult> r) {
            result = r;
            returned = true;
        });
        GoogleSessionAuthScreen *screen = root.screen();
        QVERIFY(screen);
        GoogleSessionAuthState *state = screen->state();
        QVERIFY(state->coverVisible());

        // Google asks for the account: the cover comes down on its page.
        QTRY_VERIFY_WITH_TIMEOUT(!state->coverVisible(), kSignInPageMs);
        PageController *page = state->controller();
        QCOMPARE(page->url().path(), QStringLiteral("/ServiceLogin"));
        // On the sign-in page the cover's element must be absent; the missing element may arrive
        // as an invalid or as a null value.
        QVERIFY(!run(page, QStringLiteral("document.getElementById('zq-stealth-auth-cloak')")).isValid()
                || run(page, QStringLiteral("document.getElementById('zq-stealth-auth-cloak')")).isNull());

        // The user signs in; Google sets the session and sends the page on.
        bool coverBackOnNotebook = false;
        // Connected before the click, because the covered notebook page may be gone again before a
        // poll could see it.
        connect(state, &GoogleSessionAuthState::changed, this, [&] {
            if (state->coverVisible() && state->controller()
                && state->controller()->url().host() == QLatin1String("notebook.provider.test"))
                coverBackOnNotebook = true;
        });
        run(page, QStringLiteral("document.getElementById('next').click(); true"));

        // One route in the list means that the login page and the sign-in screen have both left
        // the stack.
        QTRY_COMPARE_WITH_TIMEOUT(root.app->navigator()->routeNames(), QStringList{QStringLiteral("/dashboard")}, 30000);
        QTRY_VERIFY(returned);
        QVERIFY(!result); // the stack was replaced; nothing to return
        QVERIFY(coverBackOnNotebook);

        const QString expected = QStringLiteral("aisyah.rahma@gmail.com");
        // A new instance, so what it reports comes from shared or stored state and not from an
        // object the screen holds.
        AuthService auth;
        QVERIFY(auth.hasAuthenticatedSession());
        QCOMPARE(auth.cachedCurrentUser()->uid(), QStringLiteral("web_") + expected);
        const auto &stored = env->preferences->values;
        // The four stored addresses must all name the account shown on the notebook fixture.
        for (const char *key : {PersistentGoogleSession::kOwnerKey, PersistentGoogleSession::kVerifiedOwnerKey,
                                PersistentGoogleSession::kSessionEmailKey, PersistentGoogleSession::kNotebookEmailKey})
            QCOMPARE(stored.value(QString::fromLatin1(key)).toString(), expected);
        QCOMPARE(stored.value(QString::fromLatin1(PersistentGoogleSession::kReadyKey)), QVariant(true));
        QCOMPARE(stored.value(QStringLiteral("explicit_logout_v1")), QVariant(false));
        QVERIFY(!stored.contains(QString::fromLatin1(PersistentGoogleSession::kLegacyVaultKey)));

        QStringList paths;
        // Drops the port and joins host and path, so an entry reads
        // "accounts.provider.test/ServiceLogin" whichever port the server got.
        for (const auto &r : server.requests)
            paths << QString::fromUtf8(r.host.split(':').first() + r.path);
        QVERIFY2(paths.contains(QStringLiteral("accounts.provider.test/ServiceLogin")), qPrintable(paths.join(' ')));
        QVERIFY2(paths.contains(QStringLiteral("accounts.provider.test/signin/complete")), qPrintable(paths.join(' ')));
        QVERIFY2(paths.contains(QStringLiteral("notebook.provider.test/")), qPrintable(paths.join(' ')));
    }

    void aSignedInBrowserPassesTheRedirectHopUnderTheCover()
    {
        if (!serverUp)
            QSKIP("no local TLS fixture server");
        // The cookie comes with the very first answer and the page forwards by itself, as for a
        // user whom Google already knows. No click takes place in this test.
        server.route("/ServiceLogin", html(QStringLiteral("service_login_forward.html"),
                                           {"Set-Cookie: SID=fixture-session; Path=/; Secure; Max-Age=3600"}));
        server.route("/", html(QStringLiteral("notebook_home.html")));

        Root root(QStringLiteral("/login"));
        root.app->navigator()->pushNamed(QStringLiteral("/google_session_auth"),
                                         QVariant::fromValue(GoogleConnectionPurpose::appEntry));
        GoogleSessionAuthScreen *screen = root.screen();
        QVERIFY(screen);
        bool everUncovered = false;
        // Looks at the cover on each change, since polling could miss a page that was shown only
        // for a moment.
        connect(screen->state(), &GoogleSessionAuthState::changed, this, [&] {
            if (!screen->state()->coverVisible())
                everUncovered = true;
        });
        QTRY_COMPARE_WITH_TIMEOUT(root.app->navigator()->routeNames(), QStringList{QStringLiteral("/dashboard")}, 30000);
        QVERIFY(!everUncovered);
        QCOMPARE(AuthService().cachedCurrentUser()->uid(), QStringLiteral("web_aisyah.rahma@gmail.com"));
    }

    // The engine's own error page (the sign-in page could not be loaded) has
    // the keyboard focus: the screen's back still answers every back input.
    void backLeavesTheScreenWhileTheErrorPageHasTheFocus_data()
    {
        QTest::addColumn<QString>("input");
        QTest::newRow("Escape") << QStringLiteral("escape");
        QTest::newRow("Alt+Left") << QStringLiteral("alt-left");
        QTest::newRow("mouse back button") << QStringLiteral("mouse");
    }
    void backLeavesTheScreenWhileTheErrorPageHasTheFocus()
    {
        QFETCH(QString, input);
        if (!serverUp)
            QSKIP("no local TLS fixture server");
        // An empty answer with a server error: the engine shows its own page.
        server.route("/ServiceLogin", WebFixtureServer::Response{503, QByteArray(), "text/html", {}});

        Root root(QStringLiteral("/login"));
        root.app->navigator()->pushNamed(QStringLiteral("/google_session_auth"),
                                         QVariant::fromValue(GoogleConnectionPurpose::appEntry));
        GoogleSessionAuthScreen *screen = root.screen();
        QVERIFY(screen);
        // The card has no view at first, so both the view and the widget inside it are waited for
        // before any input is sent.
        QTRY_VERIFY_WITH_TIMEOUT(screen->card()->webView(), kSignInPageMs);
        QWidget *view = screen->card()->webView();
        // A web engine view passes its focus to an inner widget, and that one gets the user's keys
        // and clicks. Input sent to the view itself would not take the path that a user's input
        // takes.
        QTRY_VERIFY_WITH_TIMEOUT(view->focusProxy() && view->focusProxy()->isVisible(), kSignInPageMs);
        QTest::qWait(500); // the error page is in place

        // The user clicks into the page.
        QWidget *page = view->focusProxy();
        QTest::mouseClick(page, Qt::LeftButton, Qt::NoModifier, page->rect().center());
        QTRY_VERIFY(page->hasFocus());
        // The click that gave the page its focus must not have left the screen already, or the
        // back input below would prove nothing.
        QCOMPARE(root.app->navigator()->currentRouteName(), QStringLiteral("/google_session_auth"));

        // Keys go to whichever widget holds the focus, as they would from a keyboard. The last
        // branch stands for the mouse row, so a further kind of input needs a branch before it.
        if (input == QLatin1String("escape"))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else if (input == QLatin1String("alt-left"))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::AltModifier);
        else
            QTest::mouseClick(page, Qt::BackButton, Qt::NoModifier, page->rect().center());
        // appEntry on its first page: back returns to the login screen.
        QTRY_COMPARE_WITH_TIMEOUT(root.app->navigator()->routeNames(), QStringList{QStringLiteral("/login")}, 5000);
    }

    void newWindowsOpenInTheSameViewOrNowhere()
    {
        if (!serverUp)
            QSKIP("no local TLS fixture server");
        server.route("/ServiceLogin", html(QStringLiteral("sign_in_with_popups.html")));
        WebFixtureServer::Response challenge;
        challenge.body = "<!DOCTYPE html><title>Password</title><p>Enter your password</p>";
        server.route("/signin/v2/challenge/pwd", challenge);
        // The outside page has a working answer too, so if it stays away, that is the screen's
        // doing and not a missing route.
        server.route("/privacy", challenge);

        Root root(QStringLiteral("/login"));
        root.app->navigator()->pushNamed(QStringLiteral("/google_session_auth"),
                                         QVariant::fromValue(GoogleConnectionPurpose::appEntry));
        GoogleSessionAuthState *state = root.screen()->state();
        QTRY_VERIFY_WITH_TIMEOUT(!state->coverVisible(), kSignInPageMs);
        PageController *page = state->controller();
        // Counts the page's requests for a new window: one from the outside link, then one from
        // the help link, so 2 at the end.
        QSignalSpy windowRequests(page, &PageController::newWindowRequested);
        QStringList started;
        connect(page, &PageController::loadStarted, this, [&](const QUrl &url) { started << url.toString(); });

        // A page outside the sign-in flow opens nowhere: once its request has
        // been answered, the sign-in flow's own request still loads here and
        // nothing ever started loading the outside page.
        server.requests.clear();
        run(page, QStringLiteral("document.getElementById('outside').click(); true"));
        // The second click waits for the first request, which fixes their order. When the help
        // page has then loaded, the outside request before it has had its chance.
        QTRY_COMPARE_WITH_TIMEOUT(windowRequests.count(), 1, 15000);
        run(page, QStringLiteral("document.getElementById('help').click(); true"));
        QTRY_COMPARE_WITH_TIMEOUT(page->url().path(), QStringLiteral("/signin/v2/challenge/pwd"), 15000);
        QCOMPARE(windowRequests.count(), 2);
        // The same controller as before: the new window's address was loaded in the existing view,
        // and no second page took its place.
        QCOMPARE(state->controller(), page);
        for (const QString &url : std::as_const(started))
            QVERIFY2(!url.contains(QLatin1String("privacy")), qPrintable(url));
        for (const auto &r : server.requests)
            QVERIFY(r.path != "/privacy");
        // The screen's own view sits inside the application window and is not a top-level widget,
        // so any visible one found here would be a separate browser window.
        const QWidgetList windows = QApplication::topLevelWidgets();
        QCOMPARE(std::count_if(windows.begin(), windows.end(),
                               [](QWidget *w) { return w->isVisible() && w->inherits("QWebEngineView"); }),
                 0);
    }

    // ---- what the sign-in view may show

    void theSignInViewShowsOnlyGoogleAndNotebookPages_data()
    {
        QTest::addColumn<QString>("how"); // "navigate" or "window"
        QTest::addColumn<QString>("target");
        QTest::newRow("another site") << "navigate" << "https://elsewhere.test/family";
        QTest::newRow("provider page") << "navigate" << "https://www.provider.test/family";
        // In this row and the next the host is right, but the scheme or the port is not; a
        // matching host alone must not be enough.
        QTest::newRow("accounts over http") << "navigate" << "http://accounts.provider.test/family";
        QTest::newRow("accounts on another port") << "navigate" << "https://accounts.provider.test:8443/family";
        // The name starts with "accounts.provider." just like the real one, so a check of its
        // beginning alone would let it through.
        QTest::newRow("look-alike accounts host") << "navigate" << "https://accounts.provider.x.test/family";
        QTest::newRow("look-alike accounts host in a window") << "window" << "https://accounts.provider.x.test/family";
        // A data document has no host at all and can still draw a sign-in form of its own.
        QTest::newRow("data document in a window")
            << "window" << "data:text/html,<h1>Sign in</h1><input type=password>";
        QTest::newRow("blank window") << "window" << "about:blank";
        QTest::newRow("provider page in a window") << "window" << "https://www.provider.test/family";
    }
    void theSignInViewShowsOnlyGoogleAndNotebookPages()
    {
        if (!serverUp)
            QSKIP("no local TLS fixture server");
        QFETCH(QString, how);
        QFETCH(QString, target);
        server.route("/ServiceLogin", html(QStringLiteral("accounts_sign_in.html")));
        WebFixtureServer::Response family;
        family.body = "<!DOCTYPE html><h1>Sign in</h1><input type=password>";
        // The target has an answer that looks like a sign-in form, so a navigation let through
        // would find a page to show and leave a request in the log.
        server.route("/family", family);
        auto opener = std::make_shared<FakeLinkOpener>();
        // Set before the screen is made, so a link it opens at any point is recorded here and no
        // browser starts.
        NativeServices::instance().linkOpener = opener;
        ShownSignIn shown;
        PageController *page = shown.page;
        QVERIFY(page);
        const QUrl signIn = page->url();
        // Cleared only after the sign-in page has loaded, so the log holds just what the attempt
        // to leave causes.
        server.requests.clear();
        // An empty text means the attempt was carried out; otherwise it says what went wrong, and
        // the checks below would have nothing to judge.
        const QString failed = WebTestHarness::tryToLeave(page, how, target);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        QCOMPARE(page->url(), signIn);
        for (const auto &r : server.requests)
            QVERIFY2(r.path != "/family", r.host.constData());
        QCOMPARE(shown.state->controller(), page);
        QVERIFY(opener->opened.isEmpty()); // nobody pressed anything
    }

    void aLinkOutOfTheSignInOpensInTheBrowserOnlyWhenPressed()
    {
        if (!serverUp)
            QSKIP("no local TLS fixture server");
        server.route("/ServiceLogin", html(QStringLiteral("accounts_sign_in.html")));
        auto opener = std::make_shared<FakeLinkOpener>();
        NativeServices::instance().linkOpener = opener;
        ShownSignIn shown;
        PageController *page = shown.page;
        QVERIFY(page);
        const QUrl signIn = page->url();
        const QUrl privacy(QStringLiteral("https://elsewhere.test/privacy"));
        QList<QUrl> finished;
        // A refused load is reported as finished too, under its own address, so the success flag
        // is ignored. Once the address is in the list the engine has dealt with the attempt, and
        // an unchanged page or an empty opener means something.
        connect(page, &PageController::loadFinished, this, [&](const QUrl &u, bool) { finished << u; });
        // Pins the link to the top left corner, 240 by 90 and above everything else, so the press
        // at (60, 40) hits it whatever the fixture's layout.
        run(page, QStringLiteral("var a = document.createElement('a'); a.id = 'privacy'; a.textContent = 'Privacy';"
                                 "a.href = '%1';"
                                 "a.style.cssText = 'position:fixed;left:0;top:0;width:240px;height:90px;"
                                 "z-index:2147483647;background:#fff';"
                                 "document.body.appendChild(a); true")
                      .arg(privacy.toString()));

        // The page following the link itself opens nothing and stays.
        run(page, QStringLiteral("document.getElementById('privacy').click(); true"));
        QTRY_VERIFY_WITH_TIMEOUT(finished.contains(privacy), 15000);
        QVERIFY(opener->opened.isEmpty());
        QCOMPARE(page->url(), signIn);

        // The user's press opens it in the browser, once.
        finished.clear();
        // An input event sent to the widget counts as the user's action in the engine, which
        // click() called from a script does not. The screen has to tell these two apart.
        QTest::mouseClick(page->view()->focusProxy(), Qt::LeftButton, {}, QPoint(60, 40));
        // Depends on the list having been cleared: the entry from the scripted click would satisfy
        // this wait at once.
        QTRY_VERIFY_WITH_TIMEOUT(finished.contains(privacy), 15000);
        // Compares the whole list, so a second opening, or one left over from the scripted click,
        // would fail.
        QCOMPARE(opener->opened, QList<QUrl>{privacy});
        QCOMPARE(page->url(), signIn);
    }
};

// Makes the application object and runs the test slots in the order they are declared. The class
// is declared in a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(GoogleSessionAuthWebTest)
#include "google_session_auth_web_test.moc"
