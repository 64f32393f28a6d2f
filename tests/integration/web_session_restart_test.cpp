#include "base/async.h"
#include "coro_test.h"
#include "platform/cookie_view.h"
#include "platform/native_services.h"
#include "qt_page_controller.h"
#include "qt_web_view_platform.h"
#include "services/desktop_web_view_runtime.h"
#include "services/persistent_google_session.h"
#include "test_environment.h"
#include "web_fixture_server.h"
#include "web_test_harness.h"

#include <QApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// A Google web session saved in the web-view store in one run of the
// program, seen by the next run: the real web engine, a local TLS server for
// the session cookie, and a child run of this program for each "earlier" or
// "later" start. The store answers at once at a start, when no page has been
// made yet (the splash waits for it), also when it holds no cookie; signing
// out deletes the session without a page either.
namespace {

constexpr const char *kChildMode = "ZQ_RESTART_CHILD";
constexpr const char *kChildFolder = "ZQ_RESTART_FOLDER";
constexpr const char *kChildPort = "ZQ_RESTART_PORT";
constexpr const char *kEmail = "ana@mail.test";
const QUrl kSessionPage(QStringLiteral("https://notebook.provider.test/"));
const QUrl kPlainPage(QStringLiteral("https://notebook.provider.test/plain"));

// Exit codes of a child run.
enum ChildResult { ChildDone = 0, ChildFailed = 1, ChildUndecided = 2, ChildFoundSession = 3 };

bool loadIn(QtWebViewPlatform &platform, const QUrl &url)
{
    std::unique_ptr<PageController> page = platform.createPage();
    WebTestHarness::acceptFixtureCertificates(static_cast<QtPageController *>(page.get()));
    QSignalSpy finished(page.get(), &PageController::loadFinished);
    page->load(url);
    return finished.wait(20000) && finished.last().at(1).toBool();
}

// One earlier or later start of the program.
int runChild(const QByteArray &mode)
{
    const QString folder = qEnvironmentVariable(kChildFolder);
    if (mode == "save") {
        // Signs in: the notebook page leaves a session cookie that lasts.
        QtWebViewPlatform platform(folder);
        if (!loadIn(platform, kSessionPage))
            return ChildFailed;
        const bool seen = QTest::qWaitFor([&] {
            const auto cookies = platform.cookies().cookiesFor(kSessionPage);
            return cookies && !cookies->isEmpty();
        }, 10000);
        return seen ? ChildDone : ChildFailed;
    }
    if (mode == "visit") {
        // Any page: the server sees which cookies the store still sends.
        QtWebViewPlatform platform(folder);
        return loadIn(platform, kPlainPage) ? ChildDone : ChildFailed;
    }
    if (mode == "fresh") {
        // A first start: nothing saved, no page yet.
        TestEnvironment env;
        auto platform = std::make_shared<QtWebViewPlatform>(folder);
        NativeServices::instance().webView = platform;
        // The splash's limit; outside a test function, so waited for by hand.
        QCoro::Task<std::optional<std::optional<bool>>> read = zq::withTimeout(
            PersistentGoogleSession::instance().hasLiveSessionTriState(), PersistentGoogleSession::kCookieReadLimitMs);
        std::optional<std::optional<bool>> live;
        bool answered = false;
        read.then([&](std::optional<std::optional<bool>> result) {
            live = result;
            answered = true;
        });
        if (!QTest::qWaitFor([&] { return answered; }, 2 * PersistentGoogleSession::kCookieReadLimitMs))
            return ChildUndecided;
        NativeServices::instance().webView.reset();
        if (!live || !*live)
            return ChildUndecided;
        return **live ? ChildFoundSession : ChildDone;
    }
    return ChildFailed;
}

} // namespace

class WebSessionRestartTest : public QObject {
    Q_OBJECT

    WebFixtureServer server;
    bool serverUp = false;

    int child(const QByteArray &mode, const QString &folder)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kChildMode), QString::fromLatin1(mode));
        environment.insert(QString::fromLatin1(kChildFolder), folder);
        environment.insert(QString::fromLatin1(kChildPort), QString::number(server.port()));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(), {});
        // The fixture server answers from this event loop while the child runs.
        if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 90000)) {
            process.kill();
            process.waitForFinished(5000);
            return -1;
        }
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    bool lastVisitSentSession() const
    {
        for (auto it = server.requests.crbegin(); it != server.requests.crend(); ++it)
            if (it->path == kPlainPage.path().toUtf8())
                return it->cookieNames.contains("SID");
        return false;
    }

private slots:
    void initTestCase()
    {
        QString why;
        serverUp = server.start(&why);
        if (!serverUp)
            QSKIP(qPrintable(QStringLiteral("no local TLS fixture server: ") + why));
        WebFixtureServer::Response session;
        session.body = "<!doctype html><title>notebook</title><p>signed in</p>";
        session.headers << "Set-Cookie: SID=fixture-session; Path=/; Secure; Max-Age=86400";
        server.route("/", session);
        server.route("/plain", WebFixtureServer::Response{200, "<!doctype html><p>plain</p>", "text/html", {}});
    }

    void aFirstStartKnowsAtOnceThatThereIsNoSession()
    {
        QTemporaryDir folder;
        QCOMPARE(child("fresh", folder.path()), int(ChildDone));
    }

    void aSavedSessionIsKnownAtTheNextStartAndSigningOutDeletesIt()
    {
        // This process runs the engine on the folder too.
        const QString folder = WebTestHarness::storageFolder();
        QCOMPARE(child("save", folder), int(ChildDone));
        {
            TestEnvironment env;
            PersistentGoogleSession::resetForTests();
            auto platform = std::make_shared<QtWebViewPlatform>(folder);
            NativeServices::instance().webView = platform;
            env.preferences->values.insert(QString::fromLatin1(PersistentGoogleSession::kOwnerKey), QString::fromLatin1(kEmail));
            env.preferences->values.insert(QString::fromLatin1(PersistentGoogleSession::kVerifiedOwnerKey),
                                           QString::fromLatin1(kEmail));

            // As the splash asks, before any page exists, with its limit.
            const std::optional<bool> restored = awaitTask(
                zq::withTimeout(PersistentGoogleSession::instance().restoreSessionIfAvailable(QString::fromLatin1(kEmail)),
                                4000),
                10000);
            QCOMPARE(restored, std::optional<bool>(true));
            QCOMPARE(env.preferences->values.value(QString::fromLatin1(PersistentGoogleSession::kReadyKey)), QVariant(true));

            // Signing out, still without a page: no step waits out its limit
            // (a store that does not answer holds the deletion for 8 s).
            QVERIFY(awaitTask(zq::withTimeout(DesktopWebViewRuntime::clearSession(), 6000), 20000));
            QCOMPARE(awaitTask(PersistentGoogleSession::instance().hasLiveSessionTriState()), std::optional<bool>(false));
            NativeServices::instance().webView.reset();
        }
        // The next start sends no session cookie any more.
        QCOMPARE(child("visit", folder), int(ChildDone));
        QVERIFY(!lastVisitSentSession());
    }

    void cleanupTestCase() { DesktopWebViewRuntime::resetForTests(); }
};

int main(int argc, char **argv)
{
    const QByteArray mode = qgetenv(kChildMode);
    if (!mode.isEmpty()) {
        WebTestHarness::routeTestHostsTo(quint16(qEnvironmentVariableIntValue(kChildPort)));
        QApplication app(argc, argv);
        return runChild(mode);
    }
    QApplication app(argc, argv);
    WebSessionRestartTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "web_session_restart_test.moc"
