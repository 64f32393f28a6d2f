/*
 * Drives a DashboardScreen inside a real ZarqelinApp and checks search, counts, column rules, tab
 * opening, reloads and layout. Home prepares the language, the user, the window and the screen in
 * that order; tests then call the screen and look at its widgets, the stored preferences and the
 * open tabs. AgentSessionManager is one instance for the whole process, so its tabs outlive a
 * Home. Much of the work ends after the call returns, hence the polling checks. The column and
 * counting rules are static functions and are tested without a screen.
 */
#include "account_fixture.h"
#include "core/app_config.h"
#include "core/loc.h"
#include "core/navigator.h"
#include "assembly/zarqelin_app.h"
#include "core/design/zq_button.h"
#include "core/design/zq_text.h"
#include "coro_test.h"
#include "fake_http_server.h"
#include "layout_check.h"
#include "screens/dashboard_screen.h"
#include "services/agent_service.h"
#include "services/agent_session_manager.h"
#include "services/agent_session_tab.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/dual_calendar.h"
#include "widgets/pull_to_refresh.h"
#include "widgets/snack_bar_message.h"
#include "widgets/specialists/specialist_card.h"
#include "widgets/specialists/tab_limit_dialog.h"
#include "widgets/apple_interactive_wrapper.h"

#include <QApplication>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

namespace {
// The shared "Fikih " in the title is what makes the query "fikih" match each assistant built
// here.
AgentModel agent(const QString &id, const QString &field, const QString &status = QStringLiteral("active"))
{
    AgentModel a;
    a.agentId = id;
    a.storedTitle = QStringLiteral("Fikih ") + id;
    a.fieldId = field;
    a.status = status;
    return a;
}

// The home page on the root view for a signed-in web-session user.
struct Home {
    // Members are destroyed in reverse order, so the app and its widgets go while the fixture they
    // run on is still alive.
    AccountFixture fx;
    std::unique_ptr<ZarqelinApp> app;
    DashboardScreen *screen = nullptr;
    // Tab number and field of each switch the screen asked for, filled only when inShell is true.
    QList<std::pair<int, QString>> switched;

    explicit Home(bool signedIn = true, bool inShell = false)
    {
        // The language is set before any widget is built, because the tests compare Indonesian
        // texts.
        AppConfig::localeNotifier().setValue(QStringLiteral("id"));
        if (signedIn)
            awaitTask(AuthService::establishVerifiedWebUser(QStringLiteral("ana@mail.test")));
        app = std::make_unique<ZarqelinApp>();
        app->resize(1100, 900);
        app->show();
        // Stays an empty function outside the shell, the state in which the screen has no tabs to
        // switch to.
        DashboardScreen::TabSwitch tabs;
        if (inShell)
            tabs = [this](int tab, const QString &field) { switched.append({tab, field}); };
        // The screen gets the same parent as the modal layer, since stackUnder works only between
        // siblings. That parent also deletes it, so the raw pointer must not outlive app.
        screen = new DashboardScreen(tabs, app->modalLayer()->parentWidget());
        screen->setGeometry(app->rect());
        screen->stackUnder(app->modalLayer());
        // A child added to a parent that is already visible stays hidden until it is shown itself.
        screen->show();
    }
    // Joins the texts of the topmost sheet, one per line, so a test can look for a sentence
    // without knowing which label holds it. With no sheet open the result is empty.
    QString dialogText() const
    {
        AdaptiveSheet *top = app->modalLayer()->top();
        QStringList texts;
        if (top)
            for (ZQText *t : top->findChildren<ZQText *>())
                texts << t->text();
        return texts.join(QLatin1Char('\n'));
    }
};
} // namespace

class DashboardScreenTest : public QObject {
    Q_OBJECT
private slots:
    void searchFindsByEveryText_data();
    void searchFindsByEveryText();
    void fieldCountsOnlyActive();
    void gridColumns_data();
    void gridColumns();
    void heroSideBySide_data();
    void heroSideBySide();
    void lastOpenedSubAssistantResolves();
    void lockedActiveTabIsPassedOver();
    void tabLimitDialogNamesTheTabToClose_data();
    void tabLimitDialogNamesTheTabToClose();
    void withoutSessionShowsReconnectAndWarns();
    void reloadKeepsThePageAndRenewsTheGreeting();
    void onlyAnotherUserRenewsTheGreeting();
    void pullAndTheKeyReloadWithForce_data();
    void pullAndTheKeyReloadWithForce();
    void fieldCardsGoToStudies();
    void searchResultsAreAssistantCards();
    void layoutHolds();
};

void DashboardScreenTest::searchFindsByEveryText_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("found");
    // Only b has a reference book, titled "Fathul Mu'in", so this row also shows that case is
    // ignored.
    QTest::newRow("reference book only") << "fathul mu'in" << QStringList{"b"};
    // The stored title carries vowel marks and the query has none, so the marks must be dropped
    // before comparing.
    QTest::newRow("arabic title without vowels") << QStringLiteral("الفقه الشافعي") << QStringList{"a"};
    // Found through c's category "Ushul Fikih"; its field id "usul" does not contain the query.
    QTest::newRow("category") << "ushul" << QStringList{"c"};
    QTest::newRow("title, list order kept") << "fikih" << QStringList{"a", "b", "c"};
    // Spaces alone count as no query and give no results, not the whole list.
    QTest::newRow("blank query") << "   " << QStringList{};
    QTest::newRow("nothing matches") << "astronomi" << QStringList{};
}

void DashboardScreenTest::searchFindsByEveryText()
{
    TestEnvironment env;
    AppConfig::localeNotifier().setValue(QStringLiteral("id"));
    AgentModel a = agent("a", "fiqh");
    a.titleArabic = QStringLiteral("الفِقْهُ الشَّافِعِيُّ");
    // Not yet available, but still expected in the results: search does not filter by status.
    AgentModel b = agent("b", "fiqh", "coming_soon");
    BookModel book;
    book.title = QStringLiteral("Fathul Mu'in");
    b.referenceBooks = QList<BookModel>{book};
    AgentModel c = agent("c", "usul");
    c.category = QStringLiteral("Ushul Fikih");
    QFETCH(QString, query);
    QStringList ids;
    for (const AgentModel &m : DashboardScreen::search({a, b, c}, query))
        ids << m.agentId;
    QTEST(ids, "found");
}

void DashboardScreenTest::fieldCountsOnlyActive()
{
    const QList<AgentModel> agents{agent("a", "fiqh"), agent("b", "fiqh", "coming_soon"), agent("c", "hadith", "coming_soon"),
                                   agent("d", "fiqh")};
    // a and d count; b has the same field but is not active.
    QCOMPARE(DashboardScreen::fieldCount(agents, "fiqh"), 2);
    // A field whose only assistant is still to come counts as zero.
    QCOMPARE(DashboardScreen::fieldCount(agents, "hadith"), 0);
    TestEnvironment env;
    AppConfig::localeNotifier().setValue(QStringLiteral("id"));
    QCOMPARE(Loc::tr(QStringLiteral("assistantsAvailableCount"), {QStringLiteral("1")}), QStringLiteral("1 AI"));
}

void DashboardScreenTest::gridColumns_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("columns");
    QTest::newRow("wide") << 1120 << 1.0 << 3;
    // 700 is the first width with three columns and 340 the first with two; the rows one pixel
    // below pin both limits.
    QTest::newRow("700") << 700 << 1.0 << 3;
    QTest::newRow("699") << 699 << 1.0 << 2;
    QTest::newRow("340") << 340 << 1.0 << 2;
    QTest::newRow("339") << 339 << 1.0 << 1;
    // 18/14 is about 1.28571, so 1.2858 lies just above it and forces one column however wide the
    // page is. The next row passes the exact quotient and keeps three, so the limit itself is
    // still allowed.
    QTest::newRow("scale just over 18/14") << 1120 << 1.2858 << 1;
    QTest::newRow("scale 18/14") << 1120 << 18.0 / 14.0 << 3;
}

void DashboardScreenTest::gridColumns()
{
    QFETCH(int, width);
    QFETCH(double, scale);
    QTEST(DashboardScreen::gridColumns(width, scale), "columns");
}

void DashboardScreenTest::heroSideBySide_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("side");
    // Both limits are included: 720 wide and a scale of 1.5 together still fit. The next two rows
    // break one limit each, 719 by width and 1.51 by scale.
    QTest::newRow("720 at 1.5") << 720 << 1.5 << true;
    QTest::newRow("719") << 719 << 1.0 << false;
    QTest::newRow("wide at 1.51") << 1100 << 1.51 << false;
}

void DashboardScreenTest::heroSideBySide()
{
    QFETCH(int, width);
    QFETCH(double, scale);
    QTEST(DashboardScreen::heroSideBySide(width, scale), "side");
}

void DashboardScreenTest::lastOpenedSubAssistantResolves()
{
    const AgentModel parent = AgentModel::defaultAgents().first();
    // Guards the first() below, which must not be called on an empty list.
    QVERIFY(parent.subAgents && !parent.subAgents->isEmpty());
    const SubAgentModel sub = parent.subAgents->first();
    Home home;
    // The id is put straight into the preferences; the load must then be awaited, as
    // resolveLastOpened works from what that load read.
    home.fx.env.preferences->values.insert(DashboardScreen::kLastOpenedKey, sub.id);
    awaitTask(home.screen->loadLastOpenedAgent());
    const std::optional<AgentModel> resolved = home.screen->resolveLastOpened();
    QVERIFY(resolved);
    QCOMPARE(resolved->agentId, sub.id);
    QCOMPARE(resolved->status, QStringLiteral("active"));
    // The last opened assistant is also the one the page offers to continue with.
    QCOMPARE(home.screen->offeredAgent()->agentId, sub.id);
    // An id that matches no assistant must also replace the earlier result, so the sub-assistant
    // found above may not linger.
    home.fx.env.preferences->values.insert(DashboardScreen::kLastOpenedKey, QStringLiteral("no_such_assistant"));
    awaitTask(home.screen->loadLastOpenedAgent());
    QVERIFY(!home.screen->resolveLastOpened());
}

void DashboardScreenTest::lockedActiveTabIsPassedOver()
{
    Home home;
    AgentModel locked = AgentModel::defaultAgents().at(2);
    locked.status = QStringLiteral("coming_soon");
    // Opened through the manager, because the screen's openNotebook answers a coming-soon
    // assistant with a signal and opens no tab.
    AgentSessionManager::instance().openAgent(locked);
    // Without this the rest could pass merely because another tab was active.
    QCOMPARE(AgentSessionManager::instance().activeTab()->agent.agentId, locked.agentId);
    const std::optional<AgentModel> offered = home.screen->offeredAgent();
    QVERIFY(offered);
    QVERIFY(offered->agentId != locked.agentId);
    QCOMPARE(offered->status, QStringLiteral("active"));
    // The manager outlives this Home, so tabs left open would count towards the limit in a later
    // test.
    AgentSessionManager::instance().closeAll();
}

void DashboardScreenTest::tabLimitDialogNamesTheTabToClose_data()
{
    QTest::addColumn<int>("active");
    QTest::addColumn<int>("closed");
    // The tab to close is the first one that is not active: with tab 0 active it is tab 1, with
    // tab 3 active it is tab 0.
    QTest::newRow("active first: the second closes") << 0 << 1;
    QTest::newRow("active elsewhere: the first closes") << 3 << 0;
}

void DashboardScreenTest::tabLimitDialogNamesTheTabToClose()
{
    QFETCH(int, active);
    QFETCH(int, closed);
    Home home;
    AgentSessionManager &manager = AgentSessionManager::instance();
    // Assistants 0 to 4 fill the five places. Number 6 is not among them, so opening it needs a
    // new tab and not a switch to an open one.
    const QList<AgentModel> all = AgentModel::defaultAgents();
    for (int i = 0; i < 5; ++i)
        QVERIFY(manager.openAgent(all.at(i)));
    // Fixed explicitly after the openings, because the active tab is the one the limit must spare.
    manager.selectTab(active);
    const AgentModel extra = all.at(6);
    // Returns before the dialog is up, so the next line polls for it.
    home.screen->openNotebook(extra);
    QTRY_VERIFY(home.app->modalLayer()->top());
    const QString text = home.dialogText();
    QVERIFY2(text.contains(QStringLiteral("Tutup tab \"%1\" untuk membuka \"%2\"?")
                               .arg(Loc::text(all.at(closed).title()), Loc::text(extra.title()))),
             qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Maksimal 5 asisten")));
    TabLimitDialog *dialog = home.app->modalLayer()->top()->findChild<TabLimitDialog *>();
    QVERIFY(dialog);
    QCOMPARE(home.app->modalLayer()->top()->cornerRadius(), 28);
    dialog->confirmButton()->click();
    const auto hasTab = [&](const QString &id) {
        const auto tabs = manager.tabs();
        return std::any_of(tabs.begin(), tabs.end(), [&](const auto &t) { return t->agent.agentId == id; });
    };
    // The new tab is awaited first; a count that is still five then proves that one tab was
    // exchanged, not that nothing has happened yet.
    QTRY_VERIFY(hasTab(extra.agentId));
    QCOMPARE(manager.tabs().size(), 5);
    QVERIFY(!hasTab(all.at(closed).agentId));
    // Opening after the dialog also records the assistant as last opened.
    QCOMPARE(home.fx.env.preferences->values.value(DashboardScreen::kLastOpenedKey).toString(), extra.agentId);
    manager.closeAll();
}

void DashboardScreenTest::withoutSessionShowsReconnectAndWarns()
{
    Home home(false);
    QVERIFY(home.screen->findChild<QWidget *>(QStringLiteral("reconnectPanel")));
    QVERIFY(!home.screen->findChild<QWidget *>(QStringLiteral("fieldGrid")));
    home.screen->openNotebook(AgentModel::defaultAgents().at(1));
    // The warning appears after openNotebook has returned, so it is polled for.
    QTRY_VERIFY(!home.app->findChildren<SnackBarMessage *>().isEmpty());
    QCOMPARE(home.app->findChildren<SnackBarMessage *>().last()->property("text").toString(),
             Loc::tr(QStringLiteral("sessionReconnectBody")));
    // A refused opening leaves no trace: no tab, and no last-opened id that a later start would
    // offer.
    QVERIFY(AgentSessionManager::instance().tabs().isEmpty());
    QVERIFY(!home.fx.env.preferences->values.contains(DashboardScreen::kLastOpenedKey));
}

void DashboardScreenTest::reloadKeepsThePageAndRenewsTheGreeting()
{
    Home home;
    // Finishes a first load, so the widgets taken below belong to a settled page.
    awaitTask(home.screen->loadData(false));
    // A QPointer becomes null when its widget is deleted. That tells a widget that was kept from
    // one built again under the same object name.
    const QPointer<QWidget> search = home.screen->findChild<QWidget *>(QStringLiteral("dashboardSearch"));
    const QPointer<QWidget> calendar = home.screen->findChild<DualCalendar *>();
    const QPointer<QWidget> greeting = home.screen->findChild<QWidget *>(QStringLiteral("greeting"));
    QVERIFY(search && calendar && greeting);
    // Coming back to the foreground reloads; the session stayed, so only the
    // greeting is built again.
    awaitTask(home.screen->loadData(true));
    // Widgets released with deleteLater live on until this event is handled. Sending it now makes
    // the old greeting's end visible to the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(search && calendar);
    QVERIFY(!greeting);
    // Looked up only after the old greeting is gone, so the name can no longer lead to it.
    auto *shown = home.screen->findChild<ZQText *>(QStringLiteral("greeting"));
    QVERIFY(shown);
    QVERIFY2(shown->text().contains(home.screen->shownUser().name()), qPrintable(shown->text()));
}

// The user stream repeats the session's user (cached, then read again, with
// none between): the greeting stays until the user shown changes.
void DashboardScreenTest::onlyAnotherUserRenewsTheGreeting()
{
    Home home;
    // Lets the start-up repeats of the user pass before the greeting is taken; a late one would
    // blur what the next step causes.
    QTest::qWait(300);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QPointer<QWidget> greeting = home.screen->findChild<QWidget *>(QStringLiteral("greeting"));
    QVERIFY(greeting);
    // The same address once more: the wait gives an unwanted rebuild time to happen, and the
    // greeting must still be the same widget afterwards.
    awaitTask(AuthService::establishVerifiedWebUser(QStringLiteral("ana@mail.test")));
    QTest::qWait(200);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(greeting);

    awaitTask(AuthService::establishVerifiedWebUser(QStringLiteral("siti.maryam@mail.test")));
    // The macro evaluates this lambda again on each poll, so pending deletions are flushed every
    // time before the pointer is tested.
    QTRY_VERIFY([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !greeting;
    }());
    QCOMPARE(home.screen->shownUser().email(), QStringLiteral("siti.maryam@mail.test"));
    auto *shown = home.screen->findChild<ZQText *>(QStringLiteral("greeting"));
    QVERIFY(shown);
    QVERIFY2(shown->text().contains(home.screen->shownUser().name()), qPrintable(shown->text()));
}

void DashboardScreenTest::pullAndTheKeyReloadWithForce_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("wheel past the top") << false;
    QTest::newRow("F5") << true;
}

// The assistant list read a moment ago is fresh, so only a forced load asks
// for it again; the indicator stays until that load is over.
void DashboardScreenTest::pullAndTheKeyReloadWithForce()
{
    QFETCH(bool, byKey);
    Home home;
    FakeHttpServer server;
    server.serveAsApiHost();
    ScriptedReply active = ScriptedReply::json(200, R"({"active_agent_ids": ["fiqh_syafii"]})");
    // The delay keeps the load open after the gesture, leaving time to see the indicator at work.
    active.delayMs = 150;
    server.setReply("GET", "/api/v1/config/agents", active);
    // Counts in the server's log, so each call reflects the requests received up to that moment.
    auto availabilityReads = [&server] {
        return std::count_if(server.requests().begin(), server.requests().end(),
                             [](const RecordedRequest &r) { return r.path() == "/api/v1/config/agents"; });
    };
    awaitTask(home.screen->loadData(false));
    // At least one, not exactly one: the number serves as a baseline and only later differences
    // matter.
    QTRY_VERIFY(availabilityReads() >= 1);
    const auto fresh = availabilityReads();
    // A load without force adds no request, so the one extra request further down can be put down
    // to the gesture.
    awaitTask(home.screen->loadData(false));
    QCOMPARE(availabilityReads(), fresh);

    PullToRefresh *refresher = home.screen->refresher();
    // Attached before the gesture, since a spy records only signals sent after it was made.
    QSignalSpy finished(home.screen, &DashboardScreen::loadFinished);
    if (byKey) {
        // A key press needs an active window with the focus placed. It goes to the search field,
        // so F5 has to work while the user is typing.
        QApplication::setActiveWindow(home.app.get());
        home.screen->focusSearch();
        QTest::keyClick(home.screen->searchFocusTarget(), PullToRefresh::kKey);
    } else {
        auto *scroll = home.screen->findChild<QScrollArea *>();
        QVERIFY(scroll);
        QWidget *view = scroll->viewport();
        // A point near the upper edge of the visible area, in the middle of its width.
        const QPointF at(view->width() / 2.0, 30);
        // Each event carries an upward turn of 120, one wheel notch, so the page receives 240 in
        // all. They are sent straight to the viewport and handled before the loop goes on.
        for (int notch = 0; notch < 2; ++notch) {
            QWheelEvent up(at, view->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                           Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(view, &up);
        }
    }
    // No event loop turn lies between the gesture and this check, so the state must change at once
    // and not when the reply arrives.
    QVERIFY(refresher->refreshing());
    QVERIFY(refresher->isVisible());
    QTRY_COMPARE(availabilityReads(), fresh + 1);
    QTRY_VERIFY(!refresher->refreshing());
    QVERIFY(finished.count() >= 1);
    // Repeated after the load has ended, to catch a second request that arrived late.
    QCOMPARE(availabilityReads(), fresh + 1);
    // Hiding may come later than the end of refreshing, so it is polled for separately.
    QTRY_VERIFY(!refresher->isVisible());
}

void DashboardScreenTest::fieldCardsGoToStudies()
{
    Home home(true, true);
    QSignalSpy soon(home.screen, &DashboardScreen::comingSoonRequested);
    home.screen->goToStudies(QStringLiteral("hadith"));
    home.screen->openSavedNotes();
    // Studies is tab 1 and receives the field; saved notes is tab 2 with no field. The extra
    // brackets keep the macro from splitting the list at its commas.
    QCOMPARE(home.switched, (QList<std::pair<int, QString>>{{1, QStringLiteral("hadith")}, {2, QString()}}));
    // A coming-soon assistant yields one signal, and neither a tab nor a stored id.
    AgentModel locked = AgentModel::defaultAgents().at(3);
    locked.status = QStringLiteral("coming_soon");
    home.screen->openNotebook(locked);
    QCOMPARE(soon.count(), 1);
    QVERIFY(AgentSessionManager::instance().tabs().isEmpty());
    QVERIFY(!home.fx.env.preferences->values.contains(DashboardScreen::kLastOpenedKey));
}

// Each match is the assistants' own compact card: its title alone, the
// coming-soon label and lock for an assistant not yet available; a tap opens
// the assistant, or tells that it is not available yet.
void DashboardScreenTest::searchResultsAreAssistantCards()
{
    Home home(true, true);
    FakeHttpServer server;
    server.serveAsApiHost();
    // The reply lists all the default active ids but one, which turns tajwid_qiraat into the
    // locked card. Each id is quoted here, so a and b become "a","b" inside the JSON array.
    QStringList active;
    for (const QString &id : AgentService::defaultActiveAgentIds())
        if (id != QLatin1String("tajwid_qiraat"))
            active << QLatin1Char('"') + id + QLatin1Char('"');
    server.setReply("GET", "/api/v1/config/agents",
                    ScriptedReply::json(200, QStringLiteral("{\"active_agent_ids\": [%1]}").arg(active.join(QLatin1Char(','))).toUtf8()));
    // Forced, so that this reply is used even if a list read at start-up still counts as fresh.
    awaitTask(home.screen->loadData(true));
    QTest::keyClicks(home.screen->searchFocusTarget(), QStringLiteral("tafsir"));
    QList<SpecialistCard *> cards;
    // The list is emptied on each poll, because the condition runs several times and would
    // otherwise collect the same cards again. Visibility is judged relative to the screen, which
    // leaves out cards on hidden parts of the page.
    QTRY_VERIFY([&] {
        cards.clear();
        for (SpecialistCard *card : home.screen->findChildren<SpecialistCard *>())
            if (card->isVisibleTo(home.screen))
                cards << card;
        return cards.size() >= 2;
    }());
    // findChildren follows the object tree and not the layout, so the cards are sorted by their
    // height on screen before being compared by position.
    std::sort(cards.begin(), cards.end(), [](QWidget *a, QWidget *b) { return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y(); });
    QCOMPARE(cards.size(), 2);
    QCOMPARE(cards.at(0)->objectName(), QStringLiteral("result_tafsir"));
    QCOMPARE(cards.at(1)->objectName(), QStringLiteral("result_tajwid_qiraat"));
    QCOMPARE(cards.at(0)->titleView()->text(), QStringLiteral("AI Tafsir"));
    QVERIFY(!cards.at(0)->statusView() && !cards.at(0)->lockIcon());
    QVERIFY(cards.at(1)->statusView() && cards.at(1)->lockIcon());
    QCOMPARE(cards.at(1)->statusView()->text(), QStringLiteral("Belum tersedia"));
    // Nothing else is drawn on a card: no second title, no arrow.
    for (SpecialistCard *card : cards)
        QCOMPARE(card->findChildren<ZQText *>().size(), card->statusView() ? 2 : 1);

    QSignalSpy soon(home.screen, &DashboardScreen::comingSoonRequested);
    cards.at(1)->wrapper()->click();
    QCOMPARE(soon.count(), 1);
    QVERIFY(AgentSessionManager::instance().tabs().isEmpty());
    // The signal above arrived within the click, while opening a tab takes longer and has to be
    // awaited.
    cards.at(0)->wrapper()->click();
    QTRY_COMPARE(AgentSessionManager::instance().tabs().size(), 1);
    QCOMPARE(AgentSessionManager::instance().tabs().first()->agent.agentId, QStringLiteral("tafsir"));
}

void DashboardScreenTest::layoutHolds()
{
    // No Home here: the layout check supplies a host of its own, and only the account and the
    // signed-in user are needed.
    AccountFixture fx;
    awaitTask(AuthService::establishVerifiedWebUser(QStringLiteral("ana@mail.test")));
    // The empty query lays out the normal page, "tafsir" the list of results.
    for (const QString query : {QString(), QStringLiteral("tafsir")}) {
        // Each call builds a new screen that belongs to its host. The width of 600 is below the
        // 720 needed for the side-by-side hero, so the stacked form is covered as well.
        ZQ_VERIFY_LAYOUT(LayoutCheck::inEveryLanguage([query](QWidget *host) {
            auto *screen = new DashboardScreen({}, host);
            screen->setQuery(query);
            return screen;
        }, {QSize(600, 900), QSize(920, 1000), QSize(1100, 1000)}));
    }
}

QTEST_MAIN(DashboardScreenTest)
#include "dashboard_screen_test.moc"
