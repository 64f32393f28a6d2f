/*
 * Drives a SingleAgentTabWebView in a real web engine against a local server and checks what it
 * displays, where its top frame may go, which failures are reported and when the system browser is
 * asked to open a link. The server, its routes and the web platform are set up once and shared,
 * while the environment, the fake report server and the session state are renewed around each
 * test. A test sets address before it calls openTab, whose fake fetch service hands that address
 * to the view. Results arrive through the event loop, so tests wait with QTRY macros and then read
 * the request log, the recorded reports and the fake opener.
 */
#include "core/design/zq_button.h"
#include "coro_test.h"
#include "desktop_url_recorder.h"
#include "fake_link_opener.h"
#include "core/design/zq_text.h"
#include "core/loc.h"
#include "core/text_keys.h"
#include "fake_http_server.h"
#include "platform/native_services.h"
#include "platform/page_controller.h"
#include "qt_web_view_platform.h"
#include "services/agent_session_manager.h"
#include "test_environment.h"
#include "test_hosts.h"
#include "web_fixture_server.h"
#include "web_test_harness.h"
#include "widgets/app_error_state.h"
#include "widgets/room/single_agent_tab_web_view.h"

#include <QSignalSpy>
#include <QTest>

// The assistant tab view in the real Qt WebEngine, loading the notebook
// fixture page from the local TLS fixture server.
class AgentTabWebTest : public QObject {
    Q_OBJECT

    WebFixtureServer server;
    const QString storage = WebTestHarness::storageFolder();
    // Shared by the whole run: init puts the same object into each new environment, and
    // cleanupTestCase lets go of it.
    std::shared_ptr<WebTestHarness::FixtureWebViewPlatform> platform;
    // Created before reports and destroyed after it, so the fake report server is never left
    // without its environment.
    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<FakeHttpServer> reports;
    // Read when the view calls the fetch service, not when the service is installed, so it has to
    // be set by the time the tab starts loading.
    QString address;

    // Opens the first default agent and shows a view on its tab without waiting for the page to
    // load. The view is built on host, so callers declare host before the returned pointer: locals
    // are destroyed in reverse order, and the view then goes first.
    std::unique_ptr<SingleAgentTabWebView> openTab(QWidget &host)
    {
        SingleAgentTabWebView::Services s;
        // The outer lambda is a plain function and the inner one, which captures nothing, is the
        // coroutine. A coroutine lambda keeps its captures in the closure object, which may be
        // gone by the time it resumes; a by-value parameter such as value lives in the coroutine
        // frame instead.
        s.fetchAgentUrl = [this](QString, std::optional<UserModel>, bool, AgentService::UrlUpdated) -> QCoro::Task<QString> {
            const QString a = address;
            return [](QString value) -> QCoro::Task<QString> { co_return value; }(a);
        };
        // Answers that the session was restored, so the load goes on without a real restore.
        s.restoreWebSession = [](QString) -> QCoro::Task<bool> {
            return []() -> QCoro::Task<bool> { co_return true; }();
        };
        // In place before the view is constructed, so that its first fetch already goes to the
        // fakes.
        SingleAgentTabWebView::setServicesForTests(s);
        // Must come before activeTab() below, which supplies the tab the view is built on.
        AgentSessionManager::instance().openAgent(AgentModel::defaultAgents().first());
        host.resize(900, 800);
        auto view = std::make_unique<SingleAgentTabWebView>(AgentSessionManager::instance().activeTab(), true, &host);
        view->resize(host.size());
        host.show();
        return view;
    }

    // Builds a page that moves on by script 50 ms after it has loaded, so the hop is a navigation
    // started by a page and not an HTTP redirect. The address goes unescaped into a single-quoted
    // script string and must not contain a quote.
    static WebFixtureServer::Response forward(const QByteArray &to)
    {
        return WebFixtureServer::Response{
            200, "<!DOCTYPE html><p>One moment</p><script>setTimeout(function(){location.replace('" + to + "');},50);</script>",
            "text/html", {}};
    }

    // Opens the one-turn notebook and waits up to 30 seconds for the session to become ready.
    std::unique_ptr<SingleAgentTabWebView> openReadyTab(QWidget &host)
    {
        address = QStringLiteral("https://notebook.provider.test/notebook/fixture?turns=1");
        auto view = openTab(host);
        // On failure the QTRY macro executes a bare return, which does not compile in a function
        // that returns a pointer, so it sits in a lambda of its own. A timeout therefore marks the
        // test as failed but still returns the view, and the caller runs on.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(view->tab()->sessionReady, 30000); }();
        return view;
    }

    // Blocks until the script's value is back. Scripts that end by appending an element or
    // navigating add a final true, so that the value handed back is a plain boolean and not a DOM
    // node.
    static QVariant run(PageController *page, const QString &script) { return awaitTask(page->evaluate(script, 5000)); }

    // Paths the fixture server was asked for, with their hosts.
    QStringList requested() const
    {
        // Host and path are joined directly, as in "sandbox.usercontent.test/family". Neither init
        // nor cleanup empties the server's log, so a test that judges it as a whole clears it
        // first.
        QStringList paths;
        for (const auto &r : server.requests)
            paths << QString::fromUtf8(r.host + r.path);
        return paths;
    }

    // Counts the reports received for one failure code since init made the report server.
    int reportsOf(const QString &code) const
    {
        int n = 0;
        // The ampersands on both sides make the whole field match: "http-500" does not count a
        // report for "http-5001". This relies on code being neither the first nor the last field
        // of the form, and on codes that need no percent-encoding.
        for (const RecordedRequest &r : reports->requests())
            if (r.body.contains(QByteArray("&code=") + code.toUtf8() + '&'))
                ++n;
        return n;
    }

private slots:
    // A skip here skips the tests of the whole class, so a machine that cannot run the TLS server
    // reports no failures.
    void initTestCase()
    {
        QString why;
        if (!server.start(&why))
            QSKIP(qPrintable(QStringLiteral("no local TLS fixture server: ") + why));
        // Needs the port, which is known once the server has started.
        WebTestHarness::routeTestHostsTo(server.port());
        WebTestHarness::routeNotebookFixture(server);
        // Routes name a path and no host, so one route can answer for several of the test hosts.
        server.route("/notebook/broken", WebFixtureServer::Response{500, "<p>Internal error</p>", "text/html", {}});
        // The notebook again, at the address whose web process the tests crash.
        server.route("/notebook/crashing",
                     WebFixtureServer::Response{200, WebTestHarness::fixture(QStringLiteral("notebook.html"),
                                                                             QStringLiteral("notebook"))
                                                         .toUtf8(),
                                                "text/html; charset=utf-8", {}});
        // A page of the provider's family that anyone could have made.
        server.route("/family", WebFixtureServer::Response{200, "<!DOCTYPE html><h1>Sign in</h1><input type=password>",
                                                           "text/html", {}});
        // The notebook's own way through Google's sign-in and consent pages.
        server.route("/hop/start",
                     WebFixtureServer::Response{302, {}, "text/html",
                                                {"Location: https://accounts.provider.test/ServiceLogin?continue="
                                                 "https%3A%2F%2Fnotebook.provider.test%2Fnotebook%2Ffixture"}});
        // From /hop/start the chain runs over /ServiceLogin, /accounts/SetSID and /consent to the
        // notebook, changing host at each step. The targets are fixed here; the continue parameter
        // of the first redirect plays no part in them.
        server.route("/ServiceLogin", forward("https://accounts.provider.com.test/accounts/SetSID"));
        server.route("/accounts/SetSID", forward("https://consent.provider.test/consent"));
        server.route("/consent", forward("https://notebook.provider.test/notebook/fixture?turns=1"));
        platform = std::make_shared<WebTestHarness::FixtureWebViewPlatform>(storage);
    }

    // The environment comes first and the web platform is set after TestHosts::install(), so that
    // neither step can replace the fixture platform.
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        TestHosts::install();
        NativeServices::instance().webView = platform;
        reports = std::make_unique<FakeHttpServer>();
        reports->serveAsFunctionsHost();
        // Accepts the reports, so a test sees how many the view sends when delivery works.
        reports->setReply("POST", "/reportAuthFailure", ScriptedReply::json(200, "{}"));
    }
    // Undoes init in reverse. The views are locals of the tests and are already gone here; the
    // sessions are reset while the report server and the environment still exist.
    void cleanup()
    {
        AgentSessionManager::resetForTests();
        reports.reset();
        env.reset();
    }
    void cleanupTestCase() { platform.reset(); }

    void theFixtureNotebookBecomesReadyAndItsTranscriptIsMirrored()
    {
        // Two turns of one question and one answer each give the four messages expected below.
        address = QStringLiteral("https://notebook.provider.test/notebook/fixture?turns=2");
        QWidget host;
        auto view = openTab(host);
        QTRY_VERIFY_WITH_TIMEOUT(view->tab()->sessionReady, 30000);
        QCOMPARE(view->display(), SingleAgentTabWebView::Display::page);
        QVERIFY(!view->cover()->isVisible());
        QVERIFY(!view->readinessPolling());
        QVERIFY(view->tab()->controller->view()->isVisible());
        // Readiness does not mean that the transcript has been copied yet, so the messages get a
        // wait of their own. The user's question comes first, and ids count from history_0.
        QTRY_COMPARE_WITH_TIMEOUT(view->tab()->messages.size(), 4, 10000);
        QVERIFY(view->tab()->messages.first().isUser);
        QCOMPARE(view->tab()->messages.first().id, QStringLiteral("history_0"));
        QVERIFY(!view->tab()->failure);
    }

    // The status ends up both in the panel's text and in the failure code: 500 gives "http-500".
    void aServerErrorShowsTheRetryPanelAndIsReportedOnce()
    {
        address = QStringLiteral("https://notebook.provider.test/notebook/broken");
        QWidget host;
        auto view = openTab(host);
        QTRY_COMPARE_WITH_TIMEOUT(view->display(), SingleAgentTabWebView::Display::loadFailure, 30000);
        QVERIFY(view->errorPanel());
        QCOMPARE(view->errorPanel()->messageView()->text(), Loc::tr(TextKeys::roomHttpFailure, {QStringLiteral("500")}));
        QCOMPARE(view->errorPanel()->actionButton()->text(), Loc::tr(TextKeys::tryAgain));
        QCOMPARE(view->tab()->failure->code, QStringLiteral("http-500"));
        QTRY_COMPARE_WITH_TIMEOUT(reportsOf(QStringLiteral("http-500")), 1, 10000);
        // The first report is already in. This pause gives a second report or an unasked reload
        // time to show up before the count and the display are checked again.
        QTest::qWait(1500);
        QCOMPARE(reportsOf(QStringLiteral("http-500")), 1);
        QCOMPARE(view->display(), SingleAgentTabWebView::Display::loadFailure);
    }

    // A notebook whose web process dies at every load: two reloads, then the
    // load-failure panel, whose retry loads the notebook again.
    void aPageWhoseProcessDiesAtEveryLoadEndsOnTheLoadFailure()
    {
        // The process losses have to fall within one window to count together. Ten minutes is well
        // above the 60 seconds this test waits for the panel.
        SingleAgentTabWebView::Timings t;
        t.processLossWindowMs = 600000; // however slowly this machine starts web processes
        SingleAgentTabWebView::setTimingsForTests(t);
        address = QStringLiteral("https://notebook.provider.test/notebook/crashing?turns=1");
        QWidget host;
        auto view = openTab(host);
        QTRY_VERIFY_WITH_TIMEOUT(view->tab()->controller, 30000);
        PageController *page = view->tab()->controller;
        // The page keeps crashing for as long as this handle exists; resetting it further down
        // lets the page live.
        auto crasher = WebTestHarness::crashAfterEveryLoad(page, QStringLiteral("/notebook/crashing"));
        QSignalSpy gone(page, &PageController::renderProcessGone);
        // Matches by prefix and counts from the server's log, so it sees real requests and not
        // just what the view claims to have loaded.
        const auto loadsOfThePage = [this] {
            int n = 0;
            for (const auto &r : server.requests)
                n += r.path.startsWith("/notebook/crashing") ? 1 : 0;
            return n;
        };

        QTRY_COMPARE_WITH_TIMEOUT(view->display(), SingleAgentTabWebView::Display::loadFailure, 60000);
        // Each load ends in one loss, so losses and requests both equal the limit: the first load
        // and the two reloads.
        QCOMPARE(gone.size(), SingleAgentTabWebView::kProcessLossLimit);
        QCOMPARE(view->tab()->failure->code, QStringLiteral("webkit-process-terminated"));
        QCOMPARE(view->tab()->failure->stage, QStringLiteral("web-document"));
        QCOMPARE(view->errorPanel()->messageView()->text(), Loc::tr(TextKeys::roomLoadFailBody));
        QCOMPARE(view->errorPanel()->actionButton()->text(), Loc::tr(TextKeys::tryAgain));
        // Several losses still make a single report, sent for the failure and not for each crash.
        QTRY_COMPARE_WITH_TIMEOUT(reportsOf(QStringLiteral("webkit-process-terminated")), 1, 10000);
        // Nothing reloads behind the panel.
        const int loads = loadsOfThePage();
        QCOMPARE(loads, SingleAgentTabWebView::kProcessLossLimit);
        QTest::qWait(2000);
        QCOMPARE(loadsOfThePage(), loads);
        QCOMPARE(gone.size(), SingleAgentTabWebView::kProcessLossLimit);
        QCOMPARE(view->display(), SingleAgentTabWebView::Display::loadFailure);

        // Once the page holds, the retry shows it.
        crasher.reset();
        view->errorPanel()->actionButton()->click();
        // The retry costs exactly one further request, and recovering adds no second report.
        QTRY_VERIFY_WITH_TIMEOUT(view->tab()->sessionReady, 30000);
        QCOMPARE(view->display(), SingleAgentTabWebView::Display::page);
        QCOMPARE(loadsOfThePage(), loads + 1);
        QCOMPARE(reportsOf(QStringLiteral("webkit-process-terminated")), 1);
    }

    // ---- what the tab's top frame may show

    void theTopFrameStaysOnTheNotebook_data()
    {
        QTest::addColumn<QString>("how"); // "navigate" or "window"
        QTest::addColumn<QString>("target");
        // Apart from the blank window, the targets share the path /family, so one search of the
        // request log shows whether any of them was fetched.
        QTest::newRow("provider page") << "navigate" << "https://www.provider.test/family";
        QTest::newRow("user-content page") << "navigate" << "https://sandbox.usercontent.test/family";
        // This row and the next keep the notebook's host and change just the scheme or the port,
        // so comparing hosts alone would let them through.
        QTest::newRow("notebook over http") << "navigate" << "http://notebook.provider.test/family";
        QTest::newRow("notebook on another port") << "navigate" << "https://notebook.provider.test:8443/family";
        // Begins like the sign-in host but continues differently, which a prefix match on the host
        // would miss.
        QTest::newRow("look-alike accounts host") << "navigate" << "https://accounts.provider.x.test/family";
        QTest::newRow("look-alike accounts host in a new window") << "window" << "https://accounts.provider.x.test/family";
        QTest::newRow("user-content page in a new window") << "window" << "https://sandbox.usercontent.test/family";
        QTest::newRow("provider page in a new window") << "window" << "https://www.provider.test/family";
        // Requests nothing from the server, so this row rests on the checks of the address, the
        // display and the opener.
        QTest::newRow("blank window") << "window" << "about:blank";
    }
    void theTopFrameStaysOnTheNotebook()
    {
        QFETCH(QString, how);
        QFETCH(QString, target);
        auto opener = std::make_shared<FakeLinkOpener>();
        // The test keeps its own pointer to the opener in order to read afterwards what was
        // opened.
        NativeServices::instance().linkOpener = opener;
        QWidget host;
        auto view = openReadyTab(host);
        PageController *page = view->tab()->controller;
        const QUrl notebook = page->url();
        // Drops the requests made while the tab was opening, so what is logged from here on comes
        // from the attempt to leave.
        server.requests.clear();
        // An empty string means that the attempt was made; otherwise the text says what went wrong
        // and becomes the failure message.
        const QString failed = WebTestHarness::tryToLeave(page, how, target);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        QCOMPARE(page->url(), notebook);
        QVERIFY2(!requested().join(' ').contains(QLatin1String("/family")), qPrintable(requested().join(' ')));
        QVERIFY(view->tab()->sessionReady);
        QCOMPARE(view->display(), SingleAgentTabWebView::Display::page);
        QVERIFY(opener->opened.isEmpty()); // nobody pressed anything
        // The family's pages still load inside the notebook.
        run(page, QStringLiteral("var f = document.createElement('iframe'); f.src = "
                                 "'https://sandbox.usercontent.test/family'; document.body.appendChild(f); true"));
        // The same path that had to stay unrequested as a top-level page must now arrive, which
        // shows that the limit applies to the top frame and that the route can be reached.
        QTRY_VERIFY_WITH_TIMEOUT(requested().contains(QStringLiteral("sandbox.usercontent.test/family")), 15000);
        QCOMPARE(page->url(), notebook);
    }

    void theSignInAndConsentHopsLeadBackToTheNotebook()
    {
        address = QStringLiteral("https://notebook.provider.test/hop/start");
        server.requests.clear();
        QWidget host;
        auto view = openTab(host);
        QTRY_VERIFY_WITH_TIMEOUT(view->tab()->sessionReady, 30000);
        // Ending on the notebook is not enough: the log must also show the hosts in between, or a
        // shortcut past them would go unnoticed.
        QCOMPARE(view->tab()->controller->url().path(), QStringLiteral("/notebook/fixture"));
        const QStringList paths = requested();
        QVERIFY2(paths.contains(QStringLiteral("accounts.provider.test/ServiceLogin")), qPrintable(paths.join(' ')));
        QVERIFY2(paths.contains(QStringLiteral("accounts.provider.com.test/accounts/SetSID")), qPrintable(paths.join(' ')));
        QVERIFY2(paths.contains(QStringLiteral("consent.provider.test/consent")), qPrintable(paths.join(' ')));
        // The sign-in state must not stick to the tab once it is back on the notebook.
        QVERIFY(!view->tab()->googleAuthPage);
    }

    // A frame of another origin in the notebook: its link to another
    // program's scheme, pressed by the user, reaches neither that program
    // nor the system browser, and the notebook stays.
    void aFramesLinkToAnotherProgramOpensNothing()
    {
        server.route("/launcher", WebFixtureServer::Response{
                                      200, WebTestHarness::fixture(QStringLiteral("scheme_link.html")).toUtf8(),
                                      "text/html; charset=utf-8", {}});
        // Takes the scheme to watch for, so a launch that reaches the desktop is recorded and can
        // be compared with an empty list.
        DesktopUrlRecorder desktop(QStringLiteral("zq-test-launch"));
        auto opener = std::make_shared<FakeLinkOpener>();
        NativeServices::instance().linkOpener = opener;
        QWidget host;
        auto view = openReadyTab(host);
        PageController *page = view->tab()->controller;
        const QUrl notebook = page->url();
        run(page, WebTestHarness::overlayFrameScript(QUrl(QStringLiteral("https://sandbox.usercontent.test/launcher"))));
        // QTRY evaluates its expression again on each round, so this runs the script until the
        // frame has loaded. A press before that would miss the link.
        QTRY_VERIFY_WITH_TIMEOUT(run(page, QStringLiteral("window.zqFrameLoaded")).toBool(), 15000);

        // Confirms that the press reached the frame; without this, the empty lists below would
        // prove nothing.
        QVERIFY(WebTestHarness::pressUntilCounted(page, QPoint(60, 40)));
        // The engine hands a pressed link over at once; give it time to.
        QTest::qWait(1000);
        QCOMPARE(desktop.opened, QList<QUrl>{});
        QVERIFY(opener->opened.isEmpty());
        QCOMPARE(page->url(), notebook);
        QVERIFY(view->tab()->sessionReady);
        QCOMPARE(view->display(), SingleAgentTabWebView::Display::page);
    }

    // ---- the system browser

    void theSystemBrowserOpensOnlyForTheUsersPressOncePerPress()
    {
        auto opener = std::make_shared<FakeLinkOpener>();
        NativeServices::instance().linkOpener = opener;
        QWidget host;
        auto view = openReadyTab(host);
        PageController *page = view->tab()->controller;
        QList<QUrl> finished;
        // The success flag is ignored, so a navigation that was turned away is recorded as well.
        // The wait for /nav depends on that.
        connect(page, &PageController::loadFinished, this, [&](const QUrl &u, bool) { finished << u; });
        QSignalSpy windows(page, &PageController::newWindowRequested);

        // On its own the page opens nothing, however often it asks.
        run(page, QStringLiteral("for (var i = 0; i < 10; ++i) window.open('https://elsewhere.test/w' + i);"
                                 "location.href = 'https://elsewhere.test/nav'; true"));
        // Waiting for the ten window requests and for the end of the navigation makes the empty
        // list below meaningful: each attempt has been handled by then.
        QTRY_COMPARE_WITH_TIMEOUT(windows.count(), 10, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(finished.contains(QUrl(QStringLiteral("https://elsewhere.test/nav"))), 15000);
        QVERIFY(opener->opened.isEmpty());

        // A button whose one press asks for two windows and a navigation.
        run(page, QStringLiteral(
                      "var b = document.createElement('button'); b.textContent = 'Sources';"
                      "b.style.cssText = 'position:fixed;left:0;top:0;width:240px;height:90px;z-index:2147483647';"
                      "window.zqTestTargets = ['https://elsewhere.test/a', 'https://elsewhere.test/b'];"
                      "b.onclick = function () { window.open(window.zqTestTargets[0]); window.open(window.zqTestTargets[1]);"
                      "  location.href = 'https://www.provider.test/paper'; };"
                      "document.body.appendChild(b); true"));
        // Qt WebEngine takes input in an inner widget, which the view exposes as its focus proxy.
        // Mouse events sent to the view itself would not reach the page.
        QWidget *surface = page->view()->focusProxy();
        QVERIFY(surface);
        const int before = int(finished.size());
        // The point (60, 40) lies inside the button, which covers 240 by 90 pixels from the top
        // left corner.
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(60, 40));
        // Ten earlier requests and two from this press make twelve.
        QTRY_COMPARE_WITH_TIMEOUT(windows.count(), 12, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(finished.size() > before, 15000);
        QTest::qWait(300);
        // The first request uses up the press: /a opens, while /b and the navigation to /paper
        // open nothing.
        QCOMPARE(opener->opened, QList<QUrl>{QUrl(QStringLiteral("https://elsewhere.test/a"))});

        // The next press opens the next address; a provider page the user
        // follows opens in the browser too, not in the tab.
        run(page, QStringLiteral("window.zqTestTargets = []; true"));
        // With the target list empty, both window.open calls receive undefined and ask for blank
        // windows. These do not use up the press, so the navigation that follows them gets it.
        QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(60, 40));
        QTRY_COMPARE_WITH_TIMEOUT(opener->opened.size(), 2, 15000);
        QCOMPARE(opener->opened.last(), QUrl(QStringLiteral("https://www.provider.test/paper")));
        QTest::qWait(500);
        // After the pause the count is still two, so the blank windows opened nothing in the
        // browser.
        QCOMPARE(opener->opened.size(), 2);
        QCOMPARE(page->url().host(), QStringLiteral("notebook.provider.test"));
    }
};

QTEST_MAIN(AgentTabWebTest)
#include "agent_tab_web_test.moc"
