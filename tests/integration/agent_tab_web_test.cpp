#include "core/design/zq_button.h"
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

#include <QTemporaryDir>
#include <QTest>

// The assistant tab view in the real Qt WebEngine, loading the notebook
// fixture page from the local TLS fixture server.
class AgentTabWebTest : public QObject {
    Q_OBJECT

    WebFixtureServer server;
    QTemporaryDir storage;
    std::shared_ptr<WebTestHarness::FixtureWebViewPlatform> platform;
    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<FakeHttpServer> reports;
    QString address;

    std::unique_ptr<SingleAgentTabWebView> openTab(QWidget &host)
    {
        SingleAgentTabWebView::Services s;
        s.fetchAgentUrl = [this](QString, std::optional<UserModel>, bool, AgentService::UrlUpdated) -> QCoro::Task<QString> {
            const QString a = address;
            return [](QString value) -> QCoro::Task<QString> { co_return value; }(a);
        };
        s.restoreWebSession = [](QString) -> QCoro::Task<bool> {
            return []() -> QCoro::Task<bool> { co_return true; }();
        };
        SingleAgentTabWebView::setServicesForTests(s);
        AgentSessionManager::instance().openAgent(AgentModel::defaultAgents().first());
        host.resize(900, 800);
        auto view = std::make_unique<SingleAgentTabWebView>(AgentSessionManager::instance().activeTab(), true, &host);
        view->resize(host.size());
        host.show();
        return view;
    }

    int reportsOf(const QString &code) const
    {
        int n = 0;
        for (const RecordedRequest &r : reports->requests())
            if (r.body.contains(QByteArray("&code=") + code.toUtf8() + '&'))
                ++n;
        return n;
    }

private slots:
    void initTestCase()
    {
        QString why;
        if (!server.start(&why))
            QSKIP(qPrintable(QStringLiteral("no local TLS fixture server: ") + why));
        WebTestHarness::routeTestHostsTo(server.port());
        WebTestHarness::routeNotebookFixture(server);
        server.route("/notebook/broken", WebFixtureServer::Response{500, "<p>Internal error</p>", "text/html", {}});
        platform = std::make_shared<WebTestHarness::FixtureWebViewPlatform>(storage.path());
    }

    void init()
    {
        env = std::make_unique<TestEnvironment>();
        TestHosts::install();
        NativeServices::instance().webView = platform;
        reports = std::make_unique<FakeHttpServer>();
        reports->serveAsFunctionsHost();
        reports->setReply("POST", "/reportAuthFailure", ScriptedReply::json(200, "{}"));
    }
    void cleanup()
    {
        AgentSessionManager::resetForTests();
        reports.reset();
        env.reset();
    }
    void cleanupTestCase() { platform.reset(); }

    void theFixtureNotebookBecomesReadyAndItsTranscriptIsMirrored()
    {
        address = QStringLiteral("https://notebook.provider.test/notebook/fixture?turns=2");
        QWidget host;
        auto view = openTab(host);
        QTRY_VERIFY_WITH_TIMEOUT(view->tab()->sessionReady, 30000);
        QCOMPARE(view->display(), SingleAgentTabWebView::Display::page);
        QVERIFY(!view->cover()->isVisible());
        QVERIFY(!view->readinessPolling());
        QVERIFY(view->tab()->controller->view()->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(view->tab()->messages.size(), 4, 10000);
        QVERIFY(view->tab()->messages.first().isUser);
        QCOMPARE(view->tab()->messages.first().id, QStringLiteral("history_0"));
        QVERIFY(!view->tab()->failure);
    }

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
        QTest::qWait(1500);
        QCOMPARE(reportsOf(QStringLiteral("http-500")), 1);
        QCOMPARE(view->display(), SingleAgentTabWebView::Display::loadFailure);
    }
};

QTEST_MAIN(AgentTabWebTest)
#include "agent_tab_web_test.moc"
