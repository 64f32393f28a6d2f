/*
 * Drives real engine pages through loading, script calls, page-to-program handlers and cookie
 * reads, and checks what comes back. One fixture server and one platform serve the whole run,
 * while a new TestEnvironment is built around each case and the real platform is then put in its
 * place in NativeServices. Cases that open a page get it from newPage() and share the platform's
 * cookies and storage. Where HTML is set directly, its base URL supplies the origin and no server
 * is needed; cases that fetch from the server skip themselves when it did not start.
 */
#include "coro_test.h"
#include "base/async.h"
#include "desktop_url_recorder.h"
#include "platform/cookie_view.h"
#include "platform/native_services.h"
#include "qt_page_controller.h"
#include "qt_web_view_platform.h"
#include "services/desktop_web_view_runtime.h"
#include "services/persistent_google_session.h"
#include "test_environment.h"
#include "test_hosts.h"
#include "web_fixture_server.h"
#include "web_test_harness.h"

#include <QDir>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The real Qt WebEngine: fixture pages, the page bridge, user scripts, and a
// local TLS server reached under the test host names.
class WebViewPlatformTest : public QObject {
    Q_OBJECT

    WebFixtureServer server;
    // Set once in initTestCase(). A failed start is a warning there, not a failure, so the cases
    // that set their own HTML still run.
    bool serverUp = false;
    const QString storage = WebTestHarness::storageFolder();
    std::shared_ptr<QtWebViewPlatform> platform;
    std::unique_ptr<TestEnvironment> env;

    // The static_cast checks nothing: it relies on this platform creating QtPageController pages.
    // Ownership passes from the base pointer to one of the concrete type, which the harness calls
    // need.
    std::unique_ptr<QtPageController> newPage()
    {
        auto page = platform->createPage();
        auto *qt = static_cast<QtPageController *>(page.release());
        // Done before the page is handed out, so its first request to the TLS fixtures already
        // finds this in place.
        WebTestHarness::acceptFixtureCertificates(qt);
        return std::unique_ptr<QtPageController>(qt);
    }

    static QVariant run(PageController *page, const QString &script) { return awaitTask(page->evaluate(script, 5000)); }

    // The bridge page's element reads "waiting" until its handler call settles, then "answered:"
    // or "rejected:" followed by the result.
    static QString pageState(PageController *page)
    {
        return awaitTask(page->evaluate(QStringLiteral("document.getElementById('state').textContent"), 3000)).toString();
    }

private slots:
    void initTestCase()
    {
        QString why;
        serverUp = server.start(&why);
        if (serverUp)
            WebTestHarness::routeTestHostsTo(server.port());
        else
            qWarning() << "fixture server not started:" << why;
        platform = std::make_shared<QtWebViewPlatform>(storage);
    }

    void init()
    {
        env = std::make_unique<TestEnvironment>();
        // Has to follow the environment's construction, so that the real platform stands here
        // whatever the environment put in NativeServices.
        NativeServices::instance().webView = platform;
        // This instance is shared by the whole process and outlives the environment; without the
        // reset a case could start with what an earlier one left in it.
        PersistentGoogleSession::resetForTests();
    }
    void cleanup() { env.reset(); }

    void cleanupTestCase() { platform.reset(); }

    // Preparing checks what readiness needs; the web engine and its helper
    // processes start with the first page or cookie read.
    void preparingStartsNoWebEngine()
    {
        QTemporaryDir root;
        // A separate instance, because the shared platform starts its profile in other cases and
        // could not show what prepare() does alone. The folder is declared first, so it is deleted
        // after the platform that uses it.
        QtWebViewPlatform fresh(root.filePath(QStringLiteral("webview")));
        awaitTask(fresh.prepare());
        QVERIFY(!fresh.profileStarted());
        QVERIFY(QDir(fresh.storageRoot()).exists());
    }

    void userScriptRunsFirstAndHandlerCallIsAnswered()
    {
        awaitTask(platform->prepare());
        auto page = newPage();
        QVERIFY(platform->profileStarted());
        UserScript early;
        early.name = QStringLiteral("early");
        // Records the moment the script runs. "loading:nobody" means the document was still
        // loading and had no body yet, so the script came before the page's own content.
        early.source = QStringLiteral("window.__zqInjectedState = document.readyState + ':' + "
                                      "(document.body === null ? 'nobody' : 'body');");
        // Added before the HTML is set; a script added later would miss this load.
        page->addUserScript(early);

        QJsonArray received;
        // The arguments are taken by value, so they live in the coroutine and can still be read
        // after the delay.
        page->addHandler(QStringLiteral("zqTestEcho"), [&received](QJsonArray args) -> QCoro::Task<QJsonValue> {
            received = args;
            co_await zq::delay(5); // an answer that comes later still reaches the page
            co_return QJsonObject{{QStringLiteral("echo"), args.at(0)},
                                  {QStringLiteral("n"), args.at(1).toObject().value(QStringLiteral("n"))}};
        });

        WebTestHarness::setFixtureHtml(page.get(), QStringLiteral("bridge_page.html"),
                                       QUrl(QStringLiteral("https://notebook.provider.test/notebook/1")));
        QVERIFY(WebTestHarness::waitForLoad(page.get()));

        // The end of the load does not mean the handler has answered, so the state is polled until
        // it changes.
        QTRY_VERIFY_WITH_TIMEOUT(pageState(page.get()) != QLatin1String("waiting"), 10000);
        QCOMPARE(received.size(), 2);
        QCOMPARE(received.at(0).toString(), QStringLiteral("loading:nobody"));
        // The echo is the first argument and 2 is the n of the second. QJsonObject keeps its keys
        // sorted, which puts echo before n in the text.
        QCOMPARE(pageState(page.get()), QStringLiteral("answered:{\"echo\":\"loading:nobody\",\"n\":2}"));
        // The page has the base URL's origin.
        QCOMPARE(awaitTask(page->evaluate(QStringLiteral("location.origin"), 3000)).toString(),
                 QStringLiteral("https://notebook.provider.test"));
    }

    void failingHandlerRejectsThePagePromise()
    {
        auto page = newPage();
        page->addHandler(QStringLiteral("zqTestEcho"), [](QJsonArray) -> QCoro::Task<QJsonValue> {
            // Suspends first, so the exception leaves a handler that is already waiting, not the
            // call that started it.
            co_await zq::delay(1);
            throw std::runtime_error("handler broke");
        });
        WebTestHarness::setFixtureHtml(page.get(), QStringLiteral("bridge_page.html"),
                                       QUrl(QStringLiteral("https://notebook.provider.test/")));
        QVERIFY(WebTestHarness::waitForLoad(page.get()));
        QTRY_VERIFY_WITH_TIMEOUT(pageState(page.get()) != QLatin1String("waiting"), 10000);
        QCOMPARE(pageState(page.get()), QStringLiteral("rejected:handler broke"));
    }

    void asyncFunctionBodyIsAwaited()
    {
        auto page = newPage();
        page->setHtml(QStringLiteral("<p>x</p>"), QUrl(QStringLiteral("https://notebook.provider.test/")));
        QVERIFY(WebTestHarness::waitForLoad(page.get()));

        // The arguments become variables of the body: 2 + 3 gives 5. The name holds both kinds of
        // quote, so it comes back whole only if values are escaped on the way in. The 20 ms timer
        // keeps the promise pending for a while.
        const QJsonValue sum = awaitTask(page->callAsyncFunction(
            QStringLiteral("await new Promise(function (r) { setTimeout(r, 20); }); return { total: a + b, who: name };"),
            {{QStringLiteral("a"), 2}, {QStringLiteral("b"), 3}, {QStringLiteral("name"), QStringLiteral("it's \"quoted\"")}},
            5000));
        QCOMPARE(sum[QStringLiteral("total")].toInt(), 5);
        QCOMPARE(sum[QStringLiteral("who")].toString(), QStringLiteral("it's \"quoted\""));

        bool scriptError = false;
        // The error is caught inside a coroutine because awaitTask() hands back values, not
        // errors. The lambda has a name because its coroutine reads the captures through it, so it
        // must live until the task ends.
        auto rejected = [&]() -> QCoro::Task<void> {
            try {
                co_await page->callAsyncFunction(QStringLiteral("throw new Error('nope');"), {}, 5000);
            } catch (const ScriptError &e) {
                scriptError = QString::fromUtf8(e.what()) == QLatin1String("nope");
            }
        };
        awaitTask(rejected());
        QVERIFY(scriptError);

        bool timedOut = false;
        auto stalled = [&]() -> QCoro::Task<void> {
            try {
                // 200 ms is far below awaitTask()'s 5000, so it is the call's own limit that ends
                // this wait.
                co_await page->callAsyncFunction(QStringLiteral("await new Promise(function () {});"), {}, 200);
            } catch (const TimeoutError &) {
                timedOut = true;
            }
        };
        awaitTask(stalled());
        QVERIFY(timedOut);
    }

    void pageWaitsEndWhenThePageGoes_data()
    {
        QTest::addColumn<bool>("asyncFunction");
        QTest::newRow("promise that never settles") << true;
        QTest::newRow("evaluation") << false;
    }
    void pageWaitsEndWhenThePageGoes()
    {
        QFETCH(bool, asyncFunction);
        auto page = newPage();
        page->setHtml(QStringLiteral("<p>x</p>"), QUrl(QStringLiteral("https://notebook.provider.test/")));
        QVERIFY(WebTestHarness::waitForLoad(page.get()));

        // Limits far beyond the test: only the page's end can end these waits.
        auto outcome = std::make_shared<QString>();
        // Captures nothing: the coroutine keeps its own copies of the parameters. The shared
        // outcome stays valid even if the coroutine ends after the test function has returned, and
        // the page pointer is not touched after the co_await.
        auto wait = [](PageController *p, bool async, std::shared_ptr<QString> out) -> QCoro::Task<void> {
            try {
                if (async)
                    co_await p->callAsyncFunction(QStringLiteral("await new Promise(function () {});"), {}, 600000);
                else
                    co_await p->evaluate(QStringLiteral("1 + 1"), 600000);
                *out = QStringLiteral("answered");
            } catch (const OwnerGoneError &) {
                *out = QStringLiteral("owner gone");
            } catch (const std::exception &e) {
                *out = QString::fromUtf8(e.what());
            }
        };
        // Not awaited: a QCoro task runs at once up to its first suspension, so the wait is
        // already pending when the next line destroys the page. The event loop does not turn in
        // between, so even "1 + 1" has had no chance to be answered.
        wait(page.get(), asyncFunction, outcome);
        page.reset();
        QTRY_COMPARE_WITH_TIMEOUT(*outcome, QStringLiteral("owner gone"), 5000);
    }

    // A pressed link to a scheme of another program reaches no program, from
    // the page or from a frame of another origin, even where no navigation
    // policy is set.
    void noPageHandsAnUnknownSchemeToTheDesktop_data()
    {
        QTest::addColumn<bool>("inFrame");
        QTest::newRow("link in the page") << false;
        QTest::newRow("link in a frame of another origin") << true;
    }
    void noPageHandsAnUnknownSchemeToTheDesktop()
    {
        QFETCH(bool, inFrame);
        // Only the frame is fetched from the server; the other row sets the same fixture as the
        // page's own HTML.
        if (inFrame && !serverUp)
            QSKIP("no local TLS fixture server");
        server.route("/launcher", WebFixtureServer::Response{
                                      200, WebTestHarness::fixture(QStringLiteral("scheme_link.html")).toUtf8(),
                                      "text/html; charset=utf-8", {}});
        DesktopUrlRecorder desktop(QStringLiteral("zq-test-launch"));
        auto page = newPage();
        QWidget *view = page->view();
        view->resize(600, 400);
        view->show();
        const QUrl base(QStringLiteral("https://notebook.provider.test/notebook/1"));
        if (inFrame) {
            page->setHtml(QStringLiteral("<!doctype html><body style=\"margin:0\"><p>notebook</p></body>"), base);
            QVERIFY(WebTestHarness::waitForLoad(page.get()));
            run(page.get(), WebTestHarness::overlayFrameScript(QUrl(QStringLiteral("https://sandbox.usercontent.test/launcher"))));
            // The frame is added after the page's load has finished, so its own load needs this
            // second wait.
            QTRY_VERIFY_WITH_TIMEOUT(run(page.get(), QStringLiteral("window.zqFrameLoaded")).toBool(), 15000);
        } else {
            WebTestHarness::setFixtureHtml(page.get(), QStringLiteral("scheme_link.html"), base);
            QVERIFY(WebTestHarness::waitForLoad(page.get()));
        }
        QTRY_VERIFY_WITH_TIMEOUT(view->focusProxy() && view->focusProxy()->isVisible(), 10000);

        // Proves that the press arrived. Without it, an empty list below could just mean that the
        // link was missed.
        QVERIFY(WebTestHarness::pressUntilCounted(page.get(), QPoint(60, 40)));
        // The engine hands a pressed link over at once; give it time to.
        QTest::qWait(1000);
        QCOMPARE(desktop.opened, QList<QUrl>{});
        QCOMPARE(page->url(), base);
    }

    void realLoadReportsStatusAndSessionCookies()
    {
        if (!serverUp)
            QSKIP("no local TLS fixture server");
        WebFixtureServer::Response ok;
        ok.body = WebTestHarness::fixture(QStringLiteral("session_page.html")).toUtf8();
        ok.headers << "Set-Cookie: SID=fixture-secret; Path=/; Secure; Max-Age=3600"
                   << "Set-Cookie: PREF=1; Path=/; Max-Age=3600";
        server.route("/", ok);
        server.route("/broken", WebFixtureServer::Response{500, "<p>broken</p>", "text/html", {}});

        auto page = newPage();
        // Connected before load(), so the signal cannot come too early to be seen.
        QSignalSpy finished(page.get(), &PageController::loadFinished);
        page->load(QUrl(QStringLiteral("https://notebook.provider.test/")));
        QVERIFY(finished.wait(15000));
        QCOMPARE(finished.last().at(1).toBool(), true);

        // The cookie view knows the session cookie by name, never its value.
        CookieView *view = DesktopWebViewRuntime::cookies();
        QTRY_VERIFY_WITH_TIMEOUT(view->isRead(), 5000);
        // Cookies reach the view some time after the load, hence the polling for both of them. The
        // optional is dereferenced only after the wait for isRead().
        QTRY_VERIFY_WITH_TIMEOUT(view->cookiesFor(QUrl("https://notebook.provider.test/"))->size() == 2, 5000);
        const QList<WebCookie> cookies = view->cookiesFor(QUrl("https://notebook.provider.test/")).value();
        for (const WebCookie &c : cookies)
            QVERIFY(c.hasValue);
        QCOMPARE(awaitTask(PersistentGoogleSession::instance().hasLiveSessionTriState()), std::optional<bool>(true));

        QSignalSpy status(page.get(), &PageController::httpError);
        page->load(QUrl(QStringLiteral("https://notebook.provider.test/broken")));
        QVERIFY(status.wait(15000));
        QCOMPARE(status.last().at(1).toInt(), 500);

        // Clearing the store removes the session; the answer is a firm false.
        awaitTask(DesktopWebViewRuntime::clearSession(), 20000);
        // Not polled: by the time clearSession() finishes, the view must already show the store as
        // empty.
        QVERIFY(view->cookiesFor(QUrl("https://notebook.provider.test/"))->isEmpty());
        // An optional holding false, which differs from an empty optional: the session is known to
        // be absent, not merely unknown.
        QCOMPARE(awaitTask(PersistentGoogleSession::instance().hasLiveSessionTriState()), std::optional<bool>(false));
        QVERIFY(QFile::exists(QDir(storage).filePath(QString::fromLatin1(QtWebViewPlatform::kClearStorageMarker))));
    }
};

QTEST_MAIN(WebViewPlatformTest)
#include "web_view_platform_test.moc"
