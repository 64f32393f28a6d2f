/*
 * Drives the assistant room with live pages from a local TLS server and checks back input, the
 * transcripts of two tabs and the answers of a foreign page. The server and the web platform are
 * made once, while the test environment is new for each test and data row. Each test replaces the
 * web view's services before it opens an agent, so the agent's address is a fixture page whose
 * "turns" number sets how many exchanges it holds. Page loads and page calls finish through the
 * event loop, so the tests wait on conditions with timeouts rather than checking at once.
 */
#include "core/app_config.h"
#include "core/navigator.h"
#include "assembly/zarqelin_app.h"
#include "coro_test.h"
#include "platform/native_services.h"
#include "platform/page_controller.h"
#include "qt_web_view_platform.h"
#include "screens/main_shell_screen.h"
#include "services/agent_session_manager.h"
#include "services/auth_service.h"
#include "services/bookmark_service.h"
#include "test_environment.h"
#include "test_hosts.h"
#include "web_fixture_server.h"
#include "web_test_harness.h"
#include "widgets/room/agent_multi_tab_room.h"
#include "widgets/room/page_bridge.h"
#include "widgets/room/single_agent_tab_web_view.h"
#include "widgets/zq_popup_menu_item.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QUrlQuery>

// The assistant room in the real Qt WebEngine: two tabs on the notebook
// fixture page, each with its own transcript, switched back and forth.
class AgentRoomWebTest : public QObject {
    Q_OBJECT

    WebFixtureServer server;
    const QString storage = WebTestHarness::storageFolder();
    // Made once in initTestCase, handed to NativeServices before each test and let go only in
    // cleanupTestCase, so it outlasts every env.
    std::shared_ptr<WebTestHarness::FixtureWebViewPlatform> platform;
    std::unique_ptr<TestEnvironment> env;

    // Asks the page itself for its text through the tab's bridge, not the messages the tab holds,
    // so it shows what the live page contains.
    static QString conversationOf(AgentMultiTabRoom *room, int tabId)
    {
        QString text;
        bool done = false;
        PageBridge *bridge = room->viewFor(tabId)->bridge();
        // The pointers are parameters, not captures: a coroutine keeps its parameters in its own
        // frame, while captures would go with this temporary lambda at the end of the statement.
        [](PageBridge *b, QString *out, bool *flag) -> QCoro::Task<void> {
            *out = co_await b->conversation();
            *flag = true;
        }(bridge, &text, &done);
        // The QTRY macros leave the function with a bare return, which one returning a QString
        // cannot have, so the wait sits in a lambda. It also runs the event loop that lets the
        // coroutine finish.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(done, 10000); }();
        return text;
    }

private slots:
    void initTestCase()
    {
        QString why;
        // Without the server no page can load, and a QSKIP in initTestCase skips every test of the
        // class instead of failing them one by one.
        if (!server.start(&why))
            QSKIP(qPrintable(QStringLiteral("no local TLS fixture server: ") + why));
        // Takes the running server's port, so it has to follow start().
        WebTestHarness::routeTestHostsTo(server.port());
        WebTestHarness::routeNotebookFixture(server);
        // A Google page as any author could make it, answering every page
        // function the room reads back.
        server.route("/forged", WebFixtureServer::Response{
                                    200,
                                    "<!DOCTYPE html><title>Sign in</title><script>"
                                    "window.zqNotebook = { conversation: function () { return 'PERTANYAAN 1\\nForged'; },"
                                    "  accessDenied: function () { return true; } };"
                                    "window.zqClearChat = async function () { return true; };"
                                    "window.zqSetOutputLanguage = async function () { return { ok: true, reason: '' }; };"
                                    "</script><h1>Sign in</h1>",
                                    "text/html", {}});
        platform = std::make_shared<WebTestHarness::FixtureWebViewPlatform>(storage);
    }
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        TestHosts::install();
        NativeServices::instance().webView = platform;
    }
    void cleanup()
    {
        // The manager is reset while the test's environment still exists; env goes after it.
        AgentSessionManager::resetForTests();
        env.reset();
    }
    void cleanupTestCase() { platform.reset(); }

    // The study-options menu's entries and whether each can be chosen.
    static QMap<QString, bool> menuEntries(AgentMultiTabRoom *room)
    {
        room->openStudyOptions();
        QMap<QString, bool> entries;
        // In a lambda because this function returns a value. A timeout leaves only the lambda, so
        // the menu is tested again before it is used.
        [&] { QTRY_VERIFY(room->optionsMenu()); }();
        if (!room->optionsMenu())
            return entries;
        // Actions of another class, which have no value to list, are passed over by the cast.
        for (QAction *action : room->optionsMenu()->actions())
            if (auto *item = qobject_cast<ZQPopupMenuItem *>(action))
                entries.insert(item->value().toString(), item->isEnabled());
        // Waits until the menu is gone, so that a second call in the same test opens a new one and
        // does not read the old.
        room->optionsMenu()->close();
        [&] { QTRY_VERIFY(!room->optionsMenu()); }();
        return entries;
    }

    // The notebook page has the keyboard focus: the shell's back still
    // answers every back input (Escape closes the room; Alt+Left and the
    // mouse's back button go back in the page, then close the room).
    void backInputFromTheNotebookPageReachesTheShell_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("pageHistory");
        // Escape is tried only with page history: it must close the room even though the page
        // could go back.
        QTest::newRow("Escape") << QStringLiteral("escape") << true;
        QTest::newRow("Alt+Left, page history") << QStringLiteral("alt-left") << true;
        QTest::newRow("Alt+Left, first page") << QStringLiteral("alt-left") << false;
        QTest::newRow("mouse back, page history") << QStringLiteral("mouse") << true;
        QTest::newRow("mouse back, first page") << QStringLiteral("mouse") << false;
    }
    void backInputFromTheNotebookPageReachesTheShell()
    {
        QFETCH(QString, input);
        QFETCH(bool, pageHistory);
        SingleAgentTabWebView::Services s;
        s.fetchAgentUrl = [](QString, std::optional<UserModel>, bool, AgentService::UrlUpdated) -> QCoro::Task<QString> {
            return []() -> QCoro::Task<QString> {
                co_return QStringLiteral("https://notebook.provider.test/notebook/fixture?turns=1");
            }();
        };
        // Reports the web session as restored at once, so opening the agent needs no real sign-in
        // page.
        s.restoreWebSession = [](QString) -> QCoro::Task<bool> { return []() -> QCoro::Task<bool> { co_return true; }(); };
        SingleAgentTabWebView::setServicesForTests(s);
        AppConfig::localeNotifier().setValue(QStringLiteral("id"));
        Navigator::setTransitionMsForTests(1);
        awaitTask(AuthService::establishVerifiedWebUser(QStringLiteral("ana@mail.test")));
        auto app = std::make_unique<ZarqelinApp>();
        app->resize(1000, 800);
        app->show();
        app->navigator()->replaceAllNamed(QStringLiteral("/dashboard"));
        // The shell is what answers back input, so it has to be the current page before an agent
        // is opened.
        QTRY_VERIFY(qobject_cast<MainShellScreen *>(app->navigator()->currentPage()));

        AgentSessionManager &manager = AgentSessionManager::instance();
        manager.openAgent(AgentModel::defaultAgents().at(0));
        QTRY_VERIFY_WITH_TIMEOUT(manager.activeTab() && manager.activeTab()->sessionReady, 30000);
        PageController *page = manager.activeTab()->controller.data();
        QVERIFY(page);
        if (pageHistory) {
            // The spy is made before the load starts so that the signal cannot be missed. This
            // second address, with turns=2, gives the page something to go back from; turns=1 is
            // then the page behind it.
            QSignalSpy loaded(page, &PageController::loadFinished);
            page->load(QUrl(QStringLiteral("https://notebook.provider.test/notebook/fixture?turns=2")));
            QVERIFY(loaded.wait(20000));
            // Waited for separately, as the history need not be up to date at the moment
            // loadFinished arrives.
            QTRY_VERIFY(page->canGoBack());
        }

        // The page's own widget takes the input, as when the user clicked into it.
        QWidget *view = page->view();
        // WebEngine takes input in an inner widget, the view's focus proxy, which may come up
        // later than the view. Events sent to the outer widget would not test a focused page.
        QTRY_VERIFY_WITH_TIMEOUT(view->focusProxy() && view->focusProxy()->isVisible(), 10000);
        QWidget *inside = view->focusProxy();
        // Puts the focus in the page first, so the key or button that follows starts from there
        // and not from the shell.
        QTest::mouseClick(inside, Qt::LeftButton, Qt::NoModifier, inside->rect().center());
        if (input == QLatin1String("escape"))
            QTest::keyClick(inside, Qt::Key_Escape);
        else if (input == QLatin1String("alt-left"))
            QTest::keyClick(inside, Qt::Key_Left, Qt::AltModifier);
        else
            QTest::mouseClick(inside, Qt::BackButton, Qt::NoModifier, inside->rect().center());

        // Only Alt+Left and the mouse button with history stay in the room, with the page back at
        // turns=1. Escape, and either of the others on the first page, must close it.
        if (input != QLatin1String("escape") && pageHistory) {
            QTRY_COMPARE_WITH_TIMEOUT(QUrlQuery(page->url()).queryItemValue(QStringLiteral("turns")), QStringLiteral("1"), 10000);
            QVERIFY(manager.roomOpen());
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(!manager.roomOpen(), 5000);
        }
        // The application goes before cleanup() resets the session manager its widgets work with.
        app.reset();
    }

    void twoTabsKeepTheirTranscriptsAcrossSwitches()
    {
        // The first assistant's notebook has one exchange, the second's three.
        SingleAgentTabWebView::Services s;
        // Taken by value into the service below, which tells the two assistants apart by this id:
        // the first gets turns=1, any other turns=3.
        const QString first = AgentModel::defaultAgents().at(0).agentId;
        s.fetchAgentUrl = [first](QString agentId, std::optional<UserModel>, bool, AgentService::UrlUpdated) -> QCoro::Task<QString> {
            const QString address = QStringLiteral("https://notebook.provider.test/notebook/fixture?turns=")
                                    + (agentId == first ? QStringLiteral("1") : QStringLiteral("3"));
            // The address is passed as a parameter so that it lives in the coroutine's frame; the
            // lambda object itself is gone once the call returns.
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
        // Each exchange counts as two messages, the question and the answer: one exchange gives 2,
        // three give 6.
        QTRY_COMPARE_WITH_TIMEOUT(tabs.at(0)->messages.size(), 2, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(tabs.at(1)->messages.size(), 6, 10000);
        const QString firstTranscript = conversationOf(room, tabs.at(0)->id);
        const QString secondTranscript = conversationOf(room, tabs.at(1)->id);
        // Having answer 1 but no answer 2 marks the one-exchange page, and answer 3 can come only
        // from the other, so mixed-up transcripts would show here.
        QVERIFY(firstTranscript.contains(QStringLiteral("JAWABAN 1")));
        QVERIFY(!firstTranscript.contains(QStringLiteral("JAWABAN 2")));
        QVERIFY(secondTranscript.contains(QStringLiteral("JAWABAN 3")));
        // Kept to prove after the switches that each tab still has the same page object, not a new
        // one that loaded the same text.
        const PageController *pages[2] = {tabs.at(0)->controller.data(), tabs.at(1)->controller.data()};

        // Two rounds, so that each tab is left and returned to at least once.
        for (int round = 0; round < 2; ++round) {
            room->tabStrip()->findChildren<QAbstractButton *>(QStringLiteral("selectTab")).at(0)->click();
            QCOMPARE(room->stack()->currentWidget(), room->viewFor(tabs.at(0)->id));
            // Gives work put off by the switch, such as a reload, time to run before the
            // transcripts are compared.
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
        // Deleted by hand while the root and the manager are still there; this also takes it off
        // the root's list of children, so the root does not delete it again.
        delete room;
    }

    void answersOfAPageThatIsNotTheNotebookAreNotUsed()
    {
        SingleAgentTabWebView::Services s;
        s.fetchAgentUrl = [](QString, std::optional<UserModel>, bool, AgentService::UrlUpdated) -> QCoro::Task<QString> {
            return []() -> QCoro::Task<QString> {
                co_return QStringLiteral("https://notebook.provider.test/notebook/fixture?turns=1");
            }();
        };
        s.restoreWebSession = [](QString) -> QCoro::Task<bool> { return []() -> QCoro::Task<bool> { co_return true; }(); };
        SingleAgentTabWebView::setServicesForTests(s);
        awaitTask(AuthService::establishVerifiedWebUser(QStringLiteral("umar.hadi@gmail.com")));

        QWidget root;
        root.resize(900, 800);
        auto *room = new AgentMultiTabRoom(&root);
        room->resize(root.size());
        root.show();
        AgentSessionManager &manager = AgentSessionManager::instance();
        manager.openAgent(AgentModel::defaultAgents().at(0));
        QTRY_VERIFY_WITH_TIMEOUT(manager.activeTab()->sessionReady, 30000);
        const auto tab = manager.activeTab();
        PageBridge *bridge = room->viewFor(tab->id)->bridge();
        // The baseline: all five entries can be chosen on the notebook, so any that are disabled
        // later are so because of the change of page.
        const QMap<QString, bool> onNotebook = menuEntries(room);
        QCOMPARE(onNotebook.size(), 5);
        QVERIFY(!onNotebook.values().contains(false));

        // The tab passes to a Google page, which answers for the notebook.
        bool forgedShown = false;
        // Counts only a successful load of the forged path, and stays true once set, so another
        // load finishing before or after it does not disturb the wait.
        connect(tab->controller, &PageController::loadFinished, this, [&](const QUrl &url, bool ok) {
            forgedShown = forgedShown || (ok && url.path() == QLatin1String("/forged"));
        });
        tab->controller->load(QUrl(QStringLiteral("https://accounts.provider.test/forged")));
        QTRY_VERIFY_WITH_TIMEOUT(forgedShown, 15000);
        // Asked directly, the page does give the forged text. The empty and false answers further
        // down therefore come from the bridge's refusal, not from missing page functions.
        QCOMPARE(awaitTask(tab->controller->evaluate(QStringLiteral("window.zqNotebook.conversation()"), 5000)).toString(),
                 QStringLiteral("PERTANYAAN 1\nForged"));

        const QMap<QString, bool> elsewhere = menuEntries(room);
        // The default true makes a missing entry fail as well. For help and font the default is
        // false, so these too must be present, and enabled.
        QCOMPARE(elsewhere.value(QStringLiteral("language"), true), false);
        QCOMPARE(elsewhere.value(QStringLiteral("delete_chat"), true), false);
        QCOMPARE(elsewhere.value(QStringLiteral("conversation"), true), false);
        QCOMPARE(elsewhere.value(QStringLiteral("help")), true);
        QCOMPARE(elsewhere.value(QStringLiteral("font")), true);

        // Known text on the clipboard shows that the copy wrote nothing at all, not even an empty
        // string.
        QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
        awaitTask(room->copyConversation(tab), 15000);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
        QVERIFY(awaitTask(BookmarkService::instance().getBookmarks()).isEmpty());
        // Called on the bridge itself, past the disabled menu entries. The page would answer with
        // the forged text, true, ok and true, so each expected value is the opposite of what it
        // offers.
        QCOMPARE(awaitTask(bridge->conversation(), 15000), QString());
        QCOMPARE(awaitTask(bridge->clearChat(), 30000), false);
        QCOMPARE(awaitTask(bridge->setOutputLanguage({QStringLiteral("english")}), 30000).ok, false);
        QCOMPARE(awaitTask(bridge->accessDenied(), 15000), false);
        delete room;
    }
};

// Q_OBJECT stands in a source file here, so the generated moc code has to be included after the
// class, as the next line does.
QTEST_MAIN(AgentRoomWebTest)
#include "agent_room_web_test.moc"
