/*
 * Drives the main shell in a real window and checks which tab page is shown, which navigation
 * widget appears, whether the assistant room covers the pages, and where keys, back and focus go.
 * Most tests build a Shell, wait for shown(), act through onTabSelected(), the navigation signals
 * or synthesized input, and then read the result from the shell, the navigator and
 * AgentSessionManager. That manager is shared by the whole process, so its tabs must be cleared
 * between tests. Effects that need further turns of the event loop are checked with the waiting
 * QTRY_ macros, immediate ones directly.
 */
#include "account_fixture.h"
#include "core/app_config.h"
#include "core/navigator.h"
#include "assembly/route_table.h"
#include "assembly/zarqelin_app.h"
#include "core/design/zq_navigation.h"
#include "coro_test.h"
#include "fake_page_controller.h"
#include "instant_tab_views.h"
#include "layout_check.h"
#include "screens/bookmark_screen.h"
#include "screens/dashboard_screen.h"
#include "screens/main_shell_screen.h"
#include "screens/profile_screen.h"
#include "screens/specialist_list_screen.h"
#include "services/agent_session_manager.h"
#include "services/agent_session_tab.h"
#include "widgets/app_snack_bar.h"
#include "widgets/dual_calendar.h"
#include "widgets/motion/motion_effect.h"
#include "widgets/room/agent_multi_tab_room.h"
#include "widgets/room/single_agent_tab_web_view.h"
#include "widgets/snack_bar_host.h"
#include "widgets/snack_bar_message.h"
#include "widgets/zq_active_fade.h"
#include "screens/specialist_links.h"

#include "core/desktop_shortcuts.h"
#include "core/motion/motion_clock.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QTest>

namespace {

// The root view showing "/dashboard" for a signed-in web-session user; every
// assistant tab gets the page-controller fake.
struct Shell {
    // Declared before the window, so the account environment is built first and destroyed last.
    AccountFixture fx;
    std::unique_ptr<ZarqelinApp> app;

    // The order matters: language, transition time and tab views are set and the user is signed in
    // before the window is built, and the route is opened last. The default width of 1000 lies
    // between the breakpoints 600 and 1100, so a plain Shell shows the compact rail.
    explicit Shell(int width = 1000)
    {
        AppConfig::localeNotifier().setValue(QStringLiteral("id"));
        Navigator::setTransitionMsForTests(1);
        useInstantTabViews();
        awaitTask(AuthService::establishVerifiedWebUser(QStringLiteral("ana@mail.test")));
        app = std::make_unique<ZarqelinApp>();
        app->resize(width, 800);
        app->show();
        // Replaces the whole stack, so each test starts with the shell as its only route; tests
        // that push another one count on the depth then being 2.
        app->navigator()->replaceAllNamed(QStringLiteral("/dashboard"));
    }
    ~Shell()
    {
        // The window, and with it the room, goes while the sessions still exist; only then are the
        // sessions reset, so that no tab reaches the next test.
        app.reset();
        AgentSessionManager::resetForTests();
    }
    // Null while the top route is something other than a shell. shown() and page() allow for that;
    // tests that dereference it directly wait for shown() first.
    MainShellScreen *shell() const { return qobject_cast<MainShellScreen *>(app->navigator()->currentPage()); }
    // True once the shell is the shown page (its route transition over).
    bool shown() const
    {
        // The condition is evaluated again on every poll, because the current page can change
        // while waiting. The result is false on a timeout, so callers wrap it in QVERIFY.
        return QTest::qWaitFor([this] {
            return shell() && shell()->isVisible() && !app->navigator()->transitionRunning();
        });
    }
    // Null when there is no shell or its current page is of another type, so
    // page<BookmarkScreen>() also serves as a check of which tab is shown. page<QWidget>() accepts
    // whichever page is current.
    template<typename T>
    T *page() const
    {
        return shell() ? qobject_cast<T *>(shell()->currentPage()) : nullptr;
    }
    // Opens assistants as tabs and waits until each has its page.
    void open(int count)
    {
        // Takes the first agents of the default list in order, so count must not exceed its size.
        // Opening also raises the room: a test that wants it closed calls closeRoom() afterwards.
        const QList<AgentModel> agents = AgentModel::defaultAgents();
        for (int i = 0; i < count; ++i)
            AgentSessionManager::instance().openAgent(agents.at(i));
        for (const auto &tab : AgentSessionManager::instance().tabs())
            QTRY_VERIFY(tab->controller);
    }
    // Gives access to the fake's back counter and history flag. Null when no tab is active or its
    // controller is not there yet, hence the wait in open().
    FakePageController *activePage() const
    {
        const auto tab = AgentSessionManager::instance().activeTab();
        return tab ? qobject_cast<FakePageController *>(tab->controller.data()) : nullptr;
    }
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        // The window's focus widget (the offscreen window need not be active).
        QWidget *target = app->focusWidget();
        // With nothing focused the key goes straight to the shell's shortcut widget, so the test
        // still exercises the shortcut handling itself.
        if (!target)
            target = shell()->shortcuts();
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }
};

} // namespace

// QtTest runs the private slots in the order declared. A slot ending in _data fills the table for
// the slot of the same name, which then runs once per row and reads its columns with QFETCH or
// QTEST.
class MainShellTest : public QObject {
    Q_OBJECT
private slots:
    void routesBuildTheShellAtHome_data();
    void routesBuildTheShellAtHome();
    void navigationFollowsTheWidth_data();
    void navigationFollowsTheWidth();
    void onlyTheCurrentPageExists();
    void assistantsPageIsKeyedByFieldAndKind_data();
    void assistantsPageIsKeyedByFieldAndKind();
    void assistantListReturnsHomeInsideTheShell();
    void roomIsOneInstanceRaisedOverTheShell();
    void shortcuts_data();
    void shortcuts();
    void findFocusesTheDashboardSearch();
    void homeHeroRowFollowsTheWidthAfterAPageSwitch_data();
    void homeHeroRowFollowsTheWidthAfterAPageSwitch();
    void aSwitchedPageFadesInFromOnePicture_data();
    void aSwitchedPageFadesInFromOnePicture();
    void shortcutsWorkRightAfterATabOpens();
    void back_data();
    void back();
    void tabSwitchClearsSnackBars();
    void aNewerShellTakesTheRoomOver();
    void layoutHolds();
};

void MainShellTest::routesBuildTheShellAtHome_data()
{
    QTest::addColumn<QString>("route");
    QTest::newRow("dashboard") << "/dashboard";
    QTest::newRow("agent") << "/agent";
}

// Builds the page from the route table alone, without a window or navigator. Both routes must give
// the same shell on its home tab, with the room already present although no assistant is open.
void MainShellTest::routesBuildTheShellAtHome()
{
    QFETCH(QString, route);
    TestEnvironment env;
    std::unique_ptr<QWidget> page(RouteTable::build(RouteTable::resolve(route, QVariant())));
    auto *shell = qobject_cast<MainShellScreen *>(page.get());
    QVERIFY(shell);
    QCOMPARE(shell->currentIndex(), int(MainShellScreen::Home));
    QVERIFY(qobject_cast<DashboardScreen *>(shell->currentPage()));
    QVERIFY(shell->room());
    // Destroyed by hand so that the page goes before the sessions are reset and before env leaves
    // scope.
    page.reset();
    AgentSessionManager::resetForTests();
}

void MainShellTest::navigationFollowsTheWidth_data()
{
    // The rows sit on both sides of each breakpoint: 599 and 600 for bar against rail, 1099 and
    // 1100 for compact against extended.
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("rail");
    QTest::addColumn<bool>("extended");
    QTest::newRow("599: bottom bar") << 599 << false << false;
    QTest::newRow("600: compact rail") << 600 << true << false;
    QTest::newRow("1099: compact rail") << 1099 << true << false;
    QTest::newRow("1100: extended rail") << 1100 << true << true;
}

void MainShellTest::navigationFollowsTheWidth()
{
    QFETCH(int, width);
    QFETCH(bool, rail);
    QFETCH(bool, extended);
    Shell s(width);
    QVERIFY(s.shown());
    MainShellScreen *shell = s.shell();
    QTRY_COMPARE(shell->width(), width);
    QCOMPARE(shell->rail()->isVisible(), rail);
    // Exactly one of the two navigation widgets is visible at any of these widths; the other still
    // exists but is hidden.
    QCOMPARE(shell->bottomBar()->isVisible(), !rail);
    if (rail) {
        QCOMPARE(shell->rail()->extended(), extended);
        QCOMPARE(shell->productName()->isVisible(), extended);
        QVERIFY(shell->rail()->width() >= (extended ? ZQNavigationRail::kExtendedWidth : ZQNavigationRail::kCompactWidth));
    }
    // The cast gives both branches the common base type, which the conditional expression needs.
    // The count is taken from whichever widget is visible.
    QCOMPARE((rail ? static_cast<ZQNavigationBase *>(shell->rail()) : shell->bottomBar())->destinations().size(),
             size_t(MainShellScreen::kTabCount));
}

void MainShellTest::onlyTheCurrentPageExists()
{
    Shell s;
    QTRY_VERIFY(s.page<DashboardScreen>());
    // A QPointer turns null when its widget is deleted, so the check below proves the home page
    // was destroyed and not merely hidden.
    QPointer<QWidget> home = s.shell()->currentPage();
    // Calls the signal directly, as a press on that destination would raise it, so the shell's own
    // connection is tested too.
    s.shell()->rail()->destinationSelected(MainShellScreen::Saved);
    QVERIFY(s.page<BookmarkScreen>());
    QTRY_VERIFY(!home);
    s.shell()->rail()->destinationSelected(MainShellScreen::Settings);
    QVERIFY(s.page<ProfileScreen>());
    // The new page is there at once, but the old one may need a further turn of the event loop to
    // go, hence the wait.
    QTRY_COMPARE(s.shell()->findChildren<BookmarkScreen *>().size(), 0);
    QTRY_COMPARE(s.shell()->findChildren<DashboardScreen *>().size(), 0);
    s.shell()->rail()->destinationSelected(MainShellScreen::Home);
    QVERIFY(s.page<DashboardScreen>());
    // Both widgets must carry the selection, though only the rail shows at this width: a resize
    // across 600 would otherwise reveal a stale one.
    QCOMPARE(s.shell()->rail()->currentIndex(), int(MainShellScreen::Home));
    QCOMPARE(s.shell()->bottomBar()->currentIndex(), int(MainShellScreen::Home));
}

void MainShellTest::assistantsPageIsKeyedByFieldAndKind_data()
{
    QTest::addColumn<QString>("fieldId");
    QTest::addColumn<QString>("shownField");
    QTest::newRow("one field") << "hadith" << "hadith";
    QTest::newRow("unknown field: the first") << "astronomy" << "fiqh_vavezedaze";
}

// The key is the requested field and the kind joined by an underscore, with "null" for a missing
// part: "hadith" gives "hadith_null", with the scholar kind "hadith_scholar", and the plain
// destination "null_null". An unknown field keeps its own name in the key, "astronomy_null",
// although the page falls back to the first field.
void MainShellTest::assistantsPageIsKeyedByFieldAndKind()
{
    QFETCH(QString, fieldId);
    QFETCH(QString, shownField);
    Shell s;
    QVERIFY(s.shown());
    s.shell()->onTabSelected(MainShellScreen::Assistants, fieldId);
    auto *list = s.page<SpecialistListScreen>();
    QVERIFY(list);
    QVERIFY(list->field());
    QCOMPARE(list->field()->id, shownField);
    QCOMPARE(s.shell()->assistantsPageKey(), fieldId + QStringLiteral("_null"));

    // The same key keeps the page.
    s.shell()->onTabSelected(MainShellScreen::Assistants, fieldId);
    QCOMPARE(s.page<SpecialistListScreen>(), list);

    // A kind starts it afresh.
    s.shell()->onTabSelected(MainShellScreen::Assistants, fieldId, CorpusKind::scholar);
    QVERIFY(s.page<SpecialistListScreen>() != list);
    QCOMPARE(s.shell()->assistantsPageKey(), fieldId + QStringLiteral("_scholar"));
    list = s.page<SpecialistListScreen>();

    // The destination shows every field, on a new page.
    s.shell()->bottomBar()->destinationSelected(MainShellScreen::Assistants);
    QVERIFY(s.page<SpecialistListScreen>() != list);
    QVERIFY(!s.page<SpecialistListScreen>()->field());
    QCOMPARE(s.shell()->assistantsPageKey(), QStringLiteral("null_null"));
}

void MainShellTest::assistantListReturnsHomeInsideTheShell()
{
    Shell s;
    QVERIFY(s.shown());
    s.shell()->onTabSelected(MainShellScreen::Assistants, QStringLiteral("fiqh"));
    auto *list = s.page<SpecialistListScreen>();
    // The helpers get only the page widget and must find the shell from it. A widget with no shell
    // around it, like the one below, has to give false from both instead of navigating.
    QVERIFY(SpecialistLinks::insideShell(list));
    QVERIFY(SpecialistLinks::returnToShellHome(list));
    QCOMPARE(s.shell()->currentIndex(), int(MainShellScreen::Home));
    QVERIFY(s.page<DashboardScreen>());

    QWidget outside;
    QVERIFY(!SpecialistLinks::insideShell(&outside));
    QVERIFY(!SpecialistLinks::returnToShellHome(&outside));
}

void MainShellTest::roomIsOneInstanceRaisedOverTheShell()
{
    Shell s;
    QVERIFY(s.shown());
    MainShellScreen *shell = s.shell();
    AgentMultiTabRoom *room = shell->room();
    QVERIFY(!room->isVisible());
    s.open(2);
    QVERIFY(room->isVisible());
    QCOMPARE(room->geometry(), room->parentWidget()->rect());
    // Qt stacks sibling widgets in the order of the child list, so the last child is drawn above
    // the others.
    QCOMPARE(room->parentWidget()->children().last(), room); // on top
    const auto tabs = AgentSessionManager::instance().tabs();
    // Held as QPointers to show later that closing and reopening the room neither destroys nor
    // rebuilds the tab's view and its web view.
    QPointer<QWidget> firstView = room->viewFor(tabs.at(0)->id);
    QPointer<QWidget> webView = tabs.at(0)->controller->view();
    QVERIFY(firstView && webView);
    // Nothing under the open room takes the focus.
    QVERIFY(!shell->currentPage()->isEnabled());

    AgentSessionManager::instance().closeRoom();
    QVERIFY(!room->isVisible());
    QVERIFY(shell->currentPage()->isEnabled());
    // Visits every tab and ends on home, so each page is rebuilt once while the room is closed.
    for (int tab : {1, 2, 3, 0})
        shell->onTabSelected(tab);
    // Crosses both breakpoints: 500 shows the bottom bar, 1200 the extended rail. Neither change
    // of navigation may recreate the room.
    shell->resize(500, 800);
    shell->resize(1200, 800);
    // Opening an assistant that already has a tab must bring that tab back: its id still leads to
    // the same view.
    AgentSessionManager::instance().openAgent(tabs.at(0)->agent);
    QCOMPARE(shell->room(), room);
    QVERIFY(room->isVisible());
    QCOMPARE(room->viewFor(tabs.at(0)->id), firstView.data());
    QVERIFY(webView);
    QVERIFY(room->isAncestorOf(webView));
    QVERIFY(webView->isVisible());
}

void MainShellTest::shortcuts_data()
{
    // The tab columns hold shell indexes: 0 home, 1 assistants, 2 saved, 3 settings. Every row
    // starts with two assistants open, so tabsAfter is 2 unless the key closes one.
    QTest::addColumn<int>("startTab");
    QTest::addColumn<bool>("roomOpen");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("roomAfter");
    QTest::addColumn<int>("tabsAfter");
    const int ctrl = int(Qt::ControlModifier);
    QTest::newRow("ctrl+w, room closed: nothing") << 2 << false << int(Qt::Key_W) << ctrl << 2 << false << 2;
    // One of two tabs is closed, so one is left and the room stays open around it.
    QTest::newRow("ctrl+w, room open: closes the tab") << 0 << true << int(Qt::Key_W) << ctrl << 0 << true << 1;
    // The room closes to uncover the assistants page, but both sessions are kept.
    QTest::newRow("ctrl+t, room open: assistants") << 0 << true << int(Qt::Key_T) << ctrl << 1 << false << 2;
    QTest::newRow("cmd+t") << 3 << false << int(Qt::Key_T) << int(Qt::MetaModifier) << 1 << false << 2;
    QTest::newRow("ctrl+comma: settings") << 0 << true << int(Qt::Key_Comma) << ctrl << 3 << false << 2;
    QTest::newRow("ctrl+r: nothing") << 2 << true << int(Qt::Key_R) << ctrl << 2 << true << 2;
    // The extra Shift must keep the key from matching Ctrl+T, so neither the tab nor the room
    // changes.
    QTest::newRow("ctrl+shift+t: not a shortcut") << 2 << false << int(Qt::Key_T) << ctrl + int(Qt::ShiftModifier) << 2
                                                  << false << 2;
    QTest::newRow("escape, room open: closes it") << 2 << true << int(Qt::Key_Escape) << 0 << 2 << false << 2;
}

void MainShellTest::shortcuts()
{
    QFETCH(int, startTab);
    QFETCH(bool, roomOpen);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    Shell s;
    QVERIFY(s.shown());
    s.open(2);
    if (!roomOpen)
        AgentSessionManager::instance().closeRoom();
    // Selecting a tab here leaves an open room open, so the row's starting state holds: with
    // startTab 2 and Ctrl+R, the room is still open at the end.
    s.shell()->onTabSelected(startTab);
    s.press(key, Qt::KeyboardModifiers(modifiers));
    QTEST(s.shell()->currentIndex(), "tab");
    QTEST(AgentSessionManager::instance().roomOpen(), "roomAfter");
    QTEST(int(AgentSessionManager::instance().tabs().size()), "tabsAfter");
}

void MainShellTest::findFocusesTheDashboardSearch()
{
    // Starts as far from the search field as possible, on another tab with the room open. One key
    // must close the room, switch to home and then focus a field on a page that was only just
    // built.
    Shell s;
    QVERIFY(s.shown());
    s.open(1);
    s.shell()->onTabSelected(MainShellScreen::Settings);
    s.press(Qt::Key_F);
    QCOMPARE(s.shell()->currentIndex(), int(MainShellScreen::Home));
    QVERIFY(!AgentSessionManager::instance().roomOpen());
    auto *home = s.page<DashboardScreen>();
    QVERIFY(home);
    QTRY_VERIFY(home->searchFocusTarget());
    QTRY_COMPARE(s.app->focusWidget(), home->searchFocusTarget());
}

// The home page is built anew each time it is shown again: its hero and
// calendar sit side by side from an available width of 720 on every time,
// not only on the first show or after the window was resized.
void MainShellTest::homeHeroRowFollowsTheWidthAfterAPageSwitch_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("byFind");
    QTest::addColumn<bool>("side");
    // 920 leaves 791 beside the compact rail and the page's margins.
    QTest::newRow("wide, back by the rail") << 920 << false << true;
    QTest::newRow("wide, back by Ctrl+F") << 920 << true << true;
    // At 700 the rail is still used, but the window is narrower than 720 even before the rail and
    // margins are taken off, so the row must stack.
    QTest::newRow("narrow, back by the rail") << 700 << false << false;
}

void MainShellTest::homeHeroRowFollowsTheWidthAfterAPageSwitch()
{
    QFETCH(int, width);
    QFETCH(bool, byFind);
    QFETCH(bool, side);
    Shell s(width);
    QVERIFY(s.shown());
    // Side by side: the calendar at its fixed width on the hero's line;
    // stacked: at the row's full width below the hero.
    auto arranged = [&](bool expectSide) {
        // Returns false while the page, row or calendar is missing or hidden, so it can be polled
        // during a rebuild.
        auto *home = s.page<DashboardScreen>();
        auto *row = home ? home->findChild<QWidget *>(QStringLiteral("heroRow")) : nullptr;
        auto *calendar = home ? home->findChild<DualCalendar *>() : nullptr;
        if (!row || !calendar || !row->isVisible() || !calendar->isVisible())
            return false;
        return expectSide ? calendar->width() == DashboardScreen::kCalendarWidth && calendar->y() == 0
                          : calendar->width() == row->width() && calendar->y() > 0;
    };
    QTRY_VERIFY(arranged(side));
    // Once null, it proves that the layout checked after the return belongs to a new home page and
    // not to the first one kept alive.
    const QPointer<DashboardScreen> first = s.page<DashboardScreen>();
    // Leaves home twice, by the saved tab and then by the settings tab, since a fault could spare
    // the first rebuild and show in the next.
    for (int round = 0; round < 2; ++round) {
        const QPointer<QWidget> left = s.page<QWidget>();
        s.shell()->onTabSelected(round == 0 ? MainShellScreen::Saved : MainShellScreen::Settings);
        // The page left is gone (with the focus it held) before the next key.
        QTRY_VERIFY(!left && s.page<QWidget>() && s.page<QWidget>()->isVisible());
        if (byFind)
            s.press(Qt::Key_F);
        else if (s.shell()->usesRail())
            emit s.shell()->rail()->destinationSelected(MainShellScreen::Home);
        else
            emit s.shell()->bottomBar()->destinationSelected(MainShellScreen::Home);
        QCOMPARE(s.shell()->currentIndex(), int(MainShellScreen::Home));
        QTRY_VERIFY(!first);
        QTRY_VERIFY(arranged(side));
        // It stays so once every queued layout has run.
        QTest::qWait(50);
        QVERIFY(arranged(side));
    }
}

// A page switched to fades in drawn from the one picture taken at its first
// frame: the page's layout settling a turn later must not have it painted
// whole again on every step of the fade.
void MainShellTest::aSwitchedPageFadesInFromOnePicture_data()
{
    QTest::addColumn<int>("tab");
    QTest::newRow("assistants") << int(MainShellScreen::Assistants);
}

void MainShellTest::aSwitchedPageFadesInFromOnePicture()
{
    QFETCH(int, tab);
    Shell s(1280);
    // With reduced motion on there would be no running fade to observe; the test needs its clock
    // to run after the switch.
    s.fx.env.display->reduce = false;
    QVERIFY(s.shown());
    // The fade is the direct parent of the page, and both change with the tab, so it is looked up
    // afresh on each call.
    const auto fadeOf = [&s] { return s.page<QWidget>() ? qobject_cast<ZQActiveFade *>(s.page<QWidget>()->parentWidget()) : nullptr; };
    // A first visit loads what the page shows; the second one has it.
    for (int visit = 0; visit < 2; ++visit) {
        s.shell()->onTabSelected(tab);
        QTRY_VERIFY(fadeOf() && !fadeOf()->clock()->isRunning());
        if (auto *list = s.page<SpecialistListScreen>())
            QTRY_VERIFY(!list->loading());
        s.shell()->onTabSelected(MainShellScreen::Home);
        QTRY_VERIFY(fadeOf() && !fadeOf()->clock()->isRunning());
    }
    s.shell()->onTabSelected(tab);
    // Read right after the switch, before the event loop turns again, so the fade must still be
    // running.
    ZQActiveFade *fade = fadeOf();
    QVERIFY(fade && fade->clock()->isRunning());
    auto *effect = qobject_cast<MotionEffect *>(s.page<QWidget>()->graphicsEffect());
    QVERIFY(effect);
    // Counts the repaints made during the fade. The skip below needs both at most one repaint and
    // no picture; with two or more repaints, a count of zero pictures still fails the final
    // comparison.
    int frames = 0;
    // The cap ends the loop if the clock never stops: 200 rounds of at least 5 ms make about a
    // second, and the check after the loop then fails.
    while (fade->clock()->isRunning() && frames < 200) {
        s.app->repaint();
        QTest::qWait(5);
        ++frames;
    }
    QVERIFY(!fade->clock()->isRunning());
    // A slow build (the sanitizers, a busy machine) can spend the whole fade
    // in the turns after the switch: no frame of it was drawn to count.
    if (frames <= 1 && effect->picturesTaken() == 0)
        QSKIP("the fade ran out before a frame of it was drawn");
    // However many frames were drawn, the page was rendered once; a second picture would mean that
    // a late layout had made the effect paint it again.
    QCOMPARE(effect->picturesTaken(), 1);
}

// Opening an assistant from its card disables the pages under the room, which
// takes the focus from the card's button: the keys still reach the shell.
void MainShellTest::shortcutsWorkRightAfterATabOpens()
{
    Shell s;
    QVERIFY(s.shown());
    s.shell()->onTabSelected(MainShellScreen::Assistants);
    // Set by the search below to the first card button that is visible and enabled. The search is
    // repeated because the cards may appear only after the page has loaded; the assignment inside
    // the return both stores the button and ends the wait.
    QAbstractButton *open = nullptr;
    QTRY_VERIFY([&] {
        for (QAbstractButton *b : s.shell()->currentPage()->findChildren<QAbstractButton *>(QStringLiteral("assistantOpen")))
            if (b->isVisible() && b->isEnabled())
                return (open = b) != nullptr;
        return false;
    }());
    // A real click and not openAgent(), because the click gives the button the focus that is then
    // lost when the page is disabled.
    QTest::mouseClick(open, Qt::LeftButton);
    QTRY_VERIFY(AgentSessionManager::instance().roomOpen());
    QTRY_VERIFY(s.activePage());
    // Where the window sends a key: its focus widget, else the window itself.
    QWidget *target = s.app->focusWidget() ? s.app->focusWidget() : s.app.get();
    QTest::keyClick(target, Qt::Key_T, Qt::ControlModifier);
    QVERIFY(!AgentSessionManager::instance().roomOpen());
    QCOMPARE(s.shell()->currentIndex(), int(MainShellScreen::Assistants));
}

void MainShellTest::back_data()
{
    QTest::addColumn<bool>("mouse");
    QTest::addColumn<int>("startTab");
    QTest::addColumn<bool>("roomOpen");
    QTest::addColumn<bool>("pageHistory");
    QTest::addColumn<int>("backs");
    QTest::addColumn<bool>("roomAfter");
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("popped");
    // The rows follow the order in which back is used up: first the room's page goes back, then
    // the room closes, then another tab returns to home, and only then is the route popped. Key
    // and mouse button must agree, which makes eight rows.
    for (const bool mouse : {false, true}) {
        const QString input = mouse ? QStringLiteral("mouse back button: ") : QStringLiteral("back key: ");
        QTest::newRow(qPrintable(input + QStringLiteral("room with page history, the page goes back")))
            << mouse << 2 << true << true << 1 << true << 2 << false;
        QTest::newRow(qPrintable(input + QStringLiteral("room without history, it closes")))
            << mouse << 2 << true << false << 0 << false << 2 << false;
        QTest::newRow(qPrintable(input + QStringLiteral("notes tab, home"))) << mouse << 2 << false << false << 0 << false << 0 << false;
        QTest::newRow(qPrintable(input + QStringLiteral("home tab, the route is popped")))
            << mouse << 0 << false << false << 0 << false << 0 << true;
    }
}

void MainShellTest::back()
{
    QFETCH(int, startTab);
    QFETCH(bool, roomOpen);
    QFETCH(bool, pageHistory);
    Shell s;
    QVERIFY(s.shown());
    // A second shell on top of the first gives back a route to pop; the depth falls from 2 to 1
    // only in the row that expects it.
    auto pushed = s.app->navigator()->pushNamed(QStringLiteral("/dashboard"));
    Q_UNUSED(pushed);
    QTRY_COMPARE(s.app->navigator()->depth(), 2);
    QVERIFY(s.shown());
    MainShellScreen *shell = s.shell();
    s.open(1);
    // Tells the fake whether its page can go back. This needs the active page, so it comes after
    // open(); closing the room keeps the tab, and activePage() can still be read at the end.
    s.activePage()->history = pageHistory;
    if (!roomOpen)
        AgentSessionManager::instance().closeRoom();
    shell->onTabSelected(startTab);
    // Only the home tab with the room closed lets the route go; in every other state the shell has
    // to use the back itself.
    QCOMPARE(shell->canPopRoute(), startTab == 0 && !roomOpen);
    QFETCH(bool, mouse);
    if (mouse) {
        // Pressed over whatever is shown: the room's page, or the tab's page.
        QWidget *under = roomOpen ? static_cast<QWidget *>(s.activePage()->view()) : shell->currentPage();
        QTest::mouseClick(under, Qt::BackButton, Qt::NoModifier, under->rect().center());
    } else {
        QTest::keyClick(static_cast<QWidget *>(shell->shortcuts()), Qt::Key_Back);
    }
    QTEST(s.activePage()->backs, "backs");
    QTEST(AgentSessionManager::instance().roomOpen(), "roomAfter");
    QFETCH(bool, popped);
    QCOMPARE(s.app->navigator()->depth(), popped ? 1 : 2);
    // After a pop the pushed shell is on its way out, so its index is not compared.
    if (!popped)
        QTEST(shell->currentIndex(), "tab");
}

void MainShellTest::tabSwitchClearsSnackBars()
{
    Shell s;
    QVERIFY(s.shown());
    AppSnackBar::info(s.shell()->currentPage(), QStringLiteral("Catatan disimpan"));
    // Waits for the message to appear first, since the check after the switch would otherwise pass
    // with nothing ever shown.
    QTRY_VERIFY(s.app->snackBarHost()->current());
    s.shell()->onTabSelected(MainShellScreen::Saved);
    QTRY_VERIFY(!s.app->snackBarHost()->current());
}

void MainShellTest::aNewerShellTakesTheRoomOver()
{
    Shell s;
    QVERIFY(s.shown());
    MainShellScreen *first = s.shell();
    s.open(1);
    const auto tab = AgentSessionManager::instance().activeTab();
    // The view belongs to the session and not to one shell, so it must survive the first shell's
    // destruction; the QPointer would be null if it had gone down with the old room.
    QPointer<QWidget> webView = tab->controller->view();
    // Signing in again from the reconnect panel: "/login" is pushed over the
    // shell, and the login ends by replacing everything with a new shell.
    auto pushed = s.app->navigator()->pushNamed(QStringLiteral("/login"));
    Q_UNUSED(pushed);
    QTRY_COMPARE(s.app->navigator()->depth(), 2);
    s.app->navigator()->replaceAllNamed(QStringLiteral("/dashboard"));
    QTRY_VERIFY(s.shell() && s.shell() != first);
    MainShellScreen *second = s.shell();
    QVERIFY(second->room());
    // Checked at once: the new room has to take up the tabs that already exist, not only those
    // opened after it was built.
    QVERIFY(second->room()->viewFor(tab->id));
    // Old and new shell can exist together during the transition, so the depth and the number of
    // rooms are awaited until only the new one is left.
    QTRY_COMPARE(s.app->navigator()->depth(), 1);
    QTRY_COMPARE(s.app->findChildren<AgentMultiTabRoom *>().size(), 1);
    // The web view lives on in the new room, shown.
    QVERIFY(webView);
    QVERIFY(s.shown());
    QVERIFY(second->room()->isAncestorOf(webView));
    QVERIFY(webView->isVisible());
}

void MainShellTest::layoutHolds()
{
    // The sizes cover each arrangement: bottom bar at 599, the narrowest compact rail at 600, hero
    // and calendar side by side at 920, and the extended rail at 1100. Each screen is built as a
    // child of the host, which therefore owns it.
    ZQ_VERIFY_LAYOUT(LayoutCheck::inEveryLanguage([](QWidget *host) { return new MainShellScreen(host); },
                                                  {QSize(599, 900), QSize(600, 900), QSize(920, 1000),
                                                   QSize(1100, 1000)}));
}

// Supplies main() with an application object for the widgets. The moc output is included here
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(MainShellTest)
#include "main_shell_test.moc"
