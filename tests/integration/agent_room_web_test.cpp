#include "platform/native_services.h"
#include "platform/page_controller.h"
#include "qt_web_view_platform.h"
#include "services/agent_session_manager.h"
#include "test_environment.h"
#include "test_hosts.h"
#include "web_fixture_server.h"
#include "web_test_harness.h"
#include "widgets/room/agent_multi_tab_room.h"
#include "widgets/room/page_bridge.h"
#include "widgets/room/single_agent_tab_web_view.h"

#include <QAbstractButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

// The assistant room in the real Qt WebEngine: two tabs on the notebook
// fixture page, each with its own transcript, switched back and forth.
class AgentRoomWebTest : public QObject {
    Q_OBJECT

    WebFixtureServer server;
    QTemporaryDir storage;
    std::shared_ptr<WebTestHarness::FixtureWebViewPlatform> platform;
    std::unique_ptr<TestEnvironment> env;

    static QString conversationOf(AgentMultiTabRoom *room, int tabId)
    {
        QString text;
        bool done = false;
        PageBridge *bridge = room->viewFor(tabId)->bridge();
        [](PageBridge *b, QString *out, bool *flag) -> QCoro::Task<void> {
            *out = co_await b->conversation();
            *flag = true;
        }(bridge, &text, &done);
        [&] { QTRY_VERIFY_WITH_TIMEOUT(done, 10000); }();
        return text;
    }

private slots:
    void initTestCase()
    {
        QString why;
        if (!server.start(&why))
            QSKIP(qPrintable(QStringLiteral("no local TLS fixture server: ") + why));
        WebTestHarness::routeTestHostsTo(server.port());
        WebTestHarness::routeNotebookFixture(server);
        platform = std::make_shared<WebTestHarness::FixtureWebViewPlatform>(storage.path());
    }
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        TestHosts::install();
        NativeServices::instance().webView = platform;
    }
    void cleanup()
    {
        AgentSessionManager::resetForTests();
        env.reset();
    }
    void cleanupTestCase() { platform.reset(); }

    void twoTabsKeepTheirTranscriptsAcrossSwitches()
    {
        // The first assistant's notebook has one exchange, the second's three.
        SingleAgentTabWebView::Services s;
        const QString first = AgentModel::defaultAgents().at(0).agentId;
        s.fetchAgentUrl = [first](QString agentId, std::optional<UserModel>, bool, AgentService::UrlUpdated) -> QCoro::Task<QString> {
            const QString address = QStringLiteral("https://notebook.provider.test/notebook/fixture?turns=")
                                    + (agentId == first ? QStringLiteral("1") : QStringLiteral("3"));
            return [](QString a) -> QCoro::Task<QString> { co_return a; }(address);
        };
        s.restoreWebSession = [](QString) -> QCoro::Task<bool> { return []() -> QCoro::Task<bool> { co_return true; }(); };
        SingleAgentTabWebView::setServicesForTests(s);

        QWidget root;
        root.resize(900, 800);
        auto *room = new AgentMultiTabRoom(&root);
        room->resize(root.size());
        root.show();
        AgentSessionManager &manager = AgentSessionManager::instance();
        // Each page comes up while its tab is the one shown.
        manager.openAgent(AgentModel::defaultAgents().at(0));
        QTRY_VERIFY_WITH_TIMEOUT(manager.activeTab()->sessionReady, 30000);
        manager.openAgent(AgentModel::defaultAgents().at(1));
        QTRY_VERIFY_WITH_TIMEOUT(manager.activeTab()->sessionReady, 30000);
        const auto tabs = manager.tabs();
        QCOMPARE(tabs.size(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(tabs.at(0)->messages.size(), 2, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(tabs.at(1)->messages.size(), 6, 10000);
        const QString firstTranscript = conversationOf(room, tabs.at(0)->id);
        const QString secondTranscript = conversationOf(room, tabs.at(1)->id);
        QVERIFY(firstTranscript.contains(QStringLiteral("JAWABAN 1")));
        QVERIFY(!firstTranscript.contains(QStringLiteral("JAWABAN 2")));
        QVERIFY(secondTranscript.contains(QStringLiteral("JAWABAN 3")));
        const PageController *pages[2] = {tabs.at(0)->controller.data(), tabs.at(1)->controller.data()};

        for (int round = 0; round < 2; ++round) {
            room->tabStrip()->findChildren<QAbstractButton *>(QStringLiteral("selectTab")).at(0)->click();
            QCOMPARE(room->stack()->currentWidget(), room->viewFor(tabs.at(0)->id));
            QTest::qWait(300);
            room->tabStrip()->findChildren<QAbstractButton *>(QStringLiteral("selectTab")).at(1)->click();
            QCOMPARE(room->stack()->currentWidget(), room->viewFor(tabs.at(1)->id));
            QTest::qWait(300);
        }
        QCOMPARE(tabs.at(0)->controller.data(), pages[0]);
        QCOMPARE(tabs.at(1)->controller.data(), pages[1]);
        QCOMPARE(conversationOf(room, tabs.at(0)->id), firstTranscript);
        QCOMPARE(conversationOf(room, tabs.at(1)->id), secondTranscript);
        QVERIFY(tabs.at(0)->sessionReady && tabs.at(1)->sessionReady);
        delete room;
    }
};

QTEST_MAIN(AgentRoomWebTest)
#include "agent_room_web_test.moc"
