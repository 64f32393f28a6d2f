/*
 * Checks the assistant tab manager and its tabs through their public calls, with fake pages that
 * record the scripts, loads, stops and handler removals they receive. The cases share one
 * process-wide manager, so each builds its tabs from an empty state and a reset follows it. The
 * usual path is to open tabs, attach a fake page to each, clear the recorded scripts, act on the
 * manager, then compare tab order, active index, change signals and scripts. The last cases skip
 * the manager and drive a single tab's release coroutine directly.
 */
#include "core/app_config.h"
#include "core/conversation_font_scale.h"
#include "coro_test.h"
#include "fake_page_controller.h"
#include "services/agent_session_manager.h"
#include "test_environment.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace {

using TabPtr = AgentSessionManager::TabPtr;

// The row must exist in the default list, because at() does not accept an index past the end. The
// tests here use rows up to 7, so shortening that list below eight entries breaks them.
AgentModel agent(int row) { return AgentModel::defaultAgents().at(row); }

AgentSessionManager &manager() { return AgentSessionManager::instance(); }

// Gives a tab a page the way its view will: the keep-alive owns it.
FakePageController *attachPage(const TabPtr &tab)
{
    auto page = std::make_unique<FakePageController>();
    // The raw pointer has to be taken before the move, which leaves the unique_ptr null. From then
    // on the keep-alive decides how long the page lives, and the tab's controller only points at
    // it.
    FakePageController *raw = page.get();
    raw->finishLoads = true;
    tab->keepAlive.hold(std::move(page));
    tab->controller = raw;
    return raw;
}

QStringList agentIds()
{
    QStringList ids;
    for (const TabPtr &tab : manager().tabs())
        ids << tab->agent.agentId;
    return ids;
}

// Opens the first `count` assistants, each with a page.
QList<FakePageController *> openTabs(int count)
{
    // Expects an empty manager and a count within the tab limit. Past the limit openAgent refuses,
    // and last() would give the previous tab a second page. Within it, pages[i] belongs to the tab
    // at index i and the last tab opened is active.
    QList<FakePageController *> pages;
    for (int i = 0; i < count; ++i) {
        manager().openAgent(agent(i));
        pages << attachPage(manager().tabs().last());
    }
    // Opening each further tab runs the pause script on the page before it, so the records are
    // emptied to let a test compare exact script lists.
    for (FakePageController *page : pages)
        page->evaluated.clear();
    return pages;
}

// The scripts are converted to QString once so they can be compared directly with the recorded
// script lists.
const QString kPause = QString::fromLatin1(AgentSessionManager::kPauseScript);
const QString kResume = QString::fromLatin1(AgentSessionManager::kResumeScript);

} // namespace

class AgentSessionManagerTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function and each data row, also when a check failed and
    // returned early, so tabs never carry over into the next case.
    void cleanup() { AgentSessionManager::resetForTests(); }

    void aSixthAssistantNeedsLeaveToReplaceAnInactiveTab_data()
    {
        QTest::addColumn<int>("active");
        QTest::addColumn<int>("closed");
        QTest::addColumn<int>("previouslyActiveNowAt");
        QTest::newRow("first active: the second goes") << 0 << 1 << 0;
        // With tabs 0 to 4 and tab 3 active, tab 0 is the first inactive one and is closed. The
        // old active tab slides from 3 to 2 and the new one lands at 4. In the row above, tab 0 is
        // active, so tab 1 goes and tab 0 keeps its place.
        QTest::newRow("fourth active: the first goes") << 3 << 0 << 2;
    }

    void aSixthAssistantNeedsLeaveToReplaceAnInactiveTab()
    {
        QFETCH(int, active);
        QFETCH(int, closed);
        QFETCH(int, previouslyActiveNowAt);
        TestEnvironment env;
        const QList<FakePageController *> pages = openTabs(5);
        manager().selectTab(active);
        // selectTab has just run scripts on the pages it switched between, and they would spoil
        // the exact comparison at the end.
        for (FakePageController *page : pages)
            page->evaluated.clear();
        QVERIFY(manager().isAtTabLimit());
        const QStringList before = agentIds();
        QSignalSpy changes(&manager(), &ChangeNotifier::changed);

        // Without the second argument a full manager refuses: no signal, same tabs, same active
        // index. The same call with true is what permits the replacement.
        QVERIFY(!manager().openAgent(agent(5)));
        QCOMPARE(changes.count(), 0);
        QCOMPARE(agentIds(), before);
        QCOMPARE(manager().activeIndex(), active);

        QVERIFY(manager().openAgent(agent(5), true));
        QStringList expected = before;
        expected.removeAt(closed);
        expected << agent(5).agentId;
        QCOMPARE(agentIds(), expected);
        QCOMPARE(manager().activeIndex(), 4);
        QCOMPARE(manager().activeTab()->agent.agentId, agent(5).agentId);
        QVERIFY(manager().roomOpen());
        QCOMPARE(manager().tabs().at(previouslyActiveNowAt)->agent.agentId, before.at(active));
        // This page is still alive because its tab was not the one closed. A single pause also
        // shows that the refused attempt ran no script on it.
        QCOMPARE(pages.at(active)->evaluated, QStringList{kPause});
        QCOMPARE(AgentSessionManager::maxTabs(), 5);
    }

    void openingAnOpenAssistantFocusesItsTab()
    {
        TestEnvironment env;
        const QList<FakePageController *> pages = openTabs(3);
        // The room is hidden first so that the later roomOpen() check proves openAgent showed it
        // again.
        manager().closeRoom();
        const int id = manager().tabs().at(1)->id;

        // Only the title differs, so the manager has to recognise the assistant as already open
        // despite the changed record.
        AgentModel again = agent(1).copyWith({.title = QStringLiteral("Renamed")});
        QVERIFY(manager().openAgent(again));

        QCOMPARE(manager().tabs().size(), 3);
        QCOMPARE(manager().activeIndex(), 1);
        QCOMPARE(manager().activeTab()->id, id);
        QCOMPARE(manager().activeTab()->agent.storedTitle, agent(1).storedTitle); // the tab keeps its record
        QVERIFY(manager().roomOpen());
        QCOMPARE(pages[2]->evaluated, QStringList{kPause});
        QCOMPARE(pages[1]->evaluated, QStringList{kResume});

        // The active one again: resumed only.
        QVERIFY(manager().openAgent(agent(1)));
        QCOMPARE(pages[1]->evaluated, (QStringList{kResume, kResume}));
        QCOMPARE(pages[2]->evaluated, QStringList{kPause});
    }

    void openingANewAssistantPausesTheActivePage()
    {
        TestEnvironment env;
        const QList<FakePageController *> pages = openTabs(2);
        QSignalSpy changes(&manager(), &ChangeNotifier::changed);
        QVERIFY(manager().openAgent(agent(7)));
        QCOMPARE(changes.count(), 1);
        QCOMPARE(pages[1]->evaluated, QStringList{kPause});
        QVERIFY(pages[0]->evaluated.isEmpty());
        QCOMPARE(manager().activeIndex(), 2);
    }

    void closingATabKeepsTheRightOneActive_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("active");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("activeAfter");
        QTest::addColumn<QString>("activeAgentAfter"); // empty: none
        QTest::addColumn<bool>("roomAfter");
        QTest::newRow("the only tab") << 1 << 0 << 0 << 0 << QString() << false;
        // The expected index follows the agent, not the position. Closing tab 0 while tab 2 is
        // active moves agent 2 down to index 1.
        QTest::newRow("before the active") << 4 << 2 << 0 << 1 << agent(2).agentId << true;
        QTest::newRow("after the active") << 4 << 1 << 3 << 1 << agent(1).agentId << true;
        // When the active tab closes, a neighbour takes over. Closing tab 2 of three leaves no
        // index 2, so the active index drops to 1. In the next row tab 0 closes, the index stays 0
        // and agent 1 slides into it.
        QTest::newRow("the active, last") << 3 << 2 << 2 << 1 << agent(1).agentId << true;
        QTest::newRow("the active, first") << 3 << 0 << 0 << 0 << agent(1).agentId << true;
    }

    void closingATabKeepsTheRightOneActive()
    {
        QFETCH(int, count);
        QFETCH(int, active);
        QFETCH(int, index);
        QFETCH(int, activeAfter);
        QFETCH(QString, activeAgentAfter);
        QFETCH(bool, roomAfter);
        TestEnvironment env;
        const QList<FakePageController *> pages = openTabs(count);
        manager().selectTab(active);
        for (FakePageController *page : pages)
            page->evaluated.clear();
        QSignalSpy changes(&manager(), &ChangeNotifier::changed);

        manager().closeTab(index);

        QCOMPARE(changes.count(), 1);
        QCOMPARE(manager().tabs().size(), count - 1);
        QCOMPARE(manager().activeIndex(), activeAfter);
        // activeTab() is null once the last tab is gone, so it is tested before its agent is read;
        // the empty string then matches the first row.
        QCOMPARE(manager().activeTab() ? manager().activeTab()->agent.agentId : QString(), activeAgentAfter);
        QCOMPARE(manager().roomOpen(), roomAfter);
        // No page script here: the tab view of the new active tab resumes its page.
        for (int i = 0; i < count; ++i) {
            // The closed tab's page is left out because closing releases it, so its pointer may no
            // longer be valid.
            if (i != index)
                QVERIFY(pages[i]->evaluated.isEmpty());
        }
    }

    void outOfRangeIndicesAreIgnored()
    {
        TestEnvironment env;
        const QList<FakePageController *> pages = openTabs(2);
        QSignalSpy changes(&manager(), &ChangeNotifier::changed);
        for (int index : {-1, 2, 1}) // 1 is already active
            manager().selectTab(index);
        // Index 1 is missing here because closing it would be valid; -1 and 2 lie just outside the
        // two tabs.
        for (int index : {-1, 2})
            manager().closeTab(index);
        QCOMPARE(changes.count(), 0);
        QCOMPARE(manager().tabs().size(), 2);
        QVERIFY(pages[0]->evaluated.isEmpty() && pages[1]->evaluated.isEmpty());

        // A valid selection afterwards shows that the signal spy and the page records do react, so
        // the zero counts above mean something.
        manager().selectTab(0);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(pages[1]->evaluated, QStringList{kPause});
        QCOMPARE(pages[0]->evaluated, QStringList{kResume});
    }

    void hidingTheRoomKeepsTheTabsAndClosingAllEndsThem()
    {
        TestEnvironment env;
        const QList<FakePageController *> pages = openTabs(3);
        QSignalSpy changes(&manager(), &ChangeNotifier::changed);

        manager().closeRoom();
        QVERIFY(!manager().roomOpen());
        QCOMPARE(manager().tabs().size(), 3);
        // Hiding the room must not blank a page, as closing its tab does further down.
        QVERIFY(pages[0]->loads.isEmpty());

        manager().closeAll();
        QCOMPARE(changes.count(), 2);
        QVERIFY(manager().tabs().isEmpty());
        QVERIFY(!manager().activeTab());
        QCOMPARE(manager().activeIndex(), 0);
        // The pages are read straight after closeAll, without running the event loop in between,
        // since releasing a tab destroys its page later.
        for (FakePageController *page : pages)
            QCOMPARE(page->loads, QList<QUrl>{QUrl(QStringLiteral("about:blank"))});
    }

    void restartingAnAssistantMovesAFreshTabToTheEnd()
    {
        TestEnvironment env;
        const QList<FakePageController *> pages = openTabs(3);
        // Holding the old tab keeps its ids readable for the comparisons after the restart. The
        // QPointer below turns null when the page is destroyed, which has to happen even though
        // this reference still keeps the tab itself.
        const TabPtr old = manager().tabs().at(1);
        old->errorMessage = QStringLiteral("failed");
        const QPointer<FakePageController> oldPage = pages[1];

        manager().restartAgent(agent(1));

        QCOMPARE(agentIds(), (QStringList{agent(0).agentId, agent(2).agentId, agent(1).agentId}));
        const TabPtr fresh = manager().activeTab();
        QCOMPARE(manager().activeIndex(), 2);
        QVERIFY(fresh != old);
        QVERIFY(fresh->id != old->id);
        QVERIFY(fresh->keepAlive.id() != old->keepAlive.id());
        QVERIFY(fresh->diagnosticId != old->diagnosticId);
        QVERIFY(!fresh->errorMessage);
        QVERIFY(!fresh->controller);
        QVERIFY(fresh->isFetchingUrl);
        QTRY_VERIFY(!oldPage); // the old page is destroyed
    }

    void aNewTabStartsFresh()
    {
        TestEnvironment env;
        ConversationFontScale::set(2.4);
        manager().openAgent(agent(0));
        const TabPtr tab = manager().activeTab();
        // The scale was set to 2.4 but the tab is expected to start at 1.6, so the value passed to
        // set does not reach a tab unchanged.
        QCOMPARE(tab->fontScale, 1.6);
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(tab->diagnosticId).hasMatch());
        QVERIFY(tab->isFetchingUrl && tab->isLoading && !tab->sessionReady && !tab->timeout);
        QVERIFY(!tab->notebookUrl && !tab->errorMessage && !tab->failure && tab->messages.isEmpty());
        QVERIFY(!tab->keepAlive.isReleased());

        // The list handed out is a copy.
        QList<TabPtr> copy = manager().tabs();
        copy.clear();
        QCOMPARE(manager().tabs().size(), 1);
    }

    void aLanguageChangeReachesEveryPage()
    {
        TestEnvironment env;
        const QList<FakePageController *> pages = openTabs(2);
        // This tab has no controller, so the language change must pass over it without failing.
        // Opening it also pauses pages[1], which is why only the last script of that page is
        // compared below.
        manager().openAgent(agent(4)); // no page yet

        AppConfig::localeNotifier().setValue(QStringLiteral("ar"));

        // The variable is set in any case, while the function is called only if the page has
        // already defined it.
        const QString script = QStringLiteral("window._zqLang = 'ar'; window.zqSetLang && window.zqSetLang('ar');");
        QCOMPARE(AgentSessionManager::localeScript(QStringLiteral("ar")), script);
        QCOMPARE(pages[0]->evaluated, QStringList{script});
        QCOMPARE(pages[1]->evaluated.last(), script);
    }

    void scriptStringsAreEscaped_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("plain") << "en" << "'en'";
        QTest::newRow("single quote") << "x'y" << "'x\\'y'";
        // The input is a, backslash, quote. Escaping only the quote would give two backslashes and
        // then a bare quote, which ends the script string early. Both characters need their own
        // backslash, so three backslashes stand before the quote.
        QTest::newRow("backslash before quote") << "a\\'" << "'a\\\\\\''";
    }

    void scriptStringsAreEscaped()
    {
        QFETCH(QString, code);
        QFETCH(QString, quoted);
        QCOMPARE(AgentSessionManager::jsString(code), quoted);
        QCOMPARE(AgentSessionManager::localeScript(code),
                 QStringLiteral("window._zqLang = ") + quoted + QStringLiteral("; window.zqSetLang && window.zqSetLang(")
                     + quoted + QStringLiteral(");"));
    }

    void releasingAPageBlanksItStopsItAndDropsItsHandlers()
    {
        TestEnvironment env;
        auto tab = AgentSessionTab::create(agent(0));
        // The page is the test's here, so it can be read after the release;
        // the keep-alive holds another one whose end is watched.
        FakePageController page;
        // The blank page's load is reported as finished, so the release does not have to wait for
        // its time limit.
        page.finishLoads = true;
        tab->controller = &page;
        auto held = std::make_unique<FakePageController>();
        const QPointer<FakePageController> heldGuard = held.get();
        tab->keepAlive.hold(std::move(held));
        // One handler is registered under each known name, so the empty handler map at the end
        // proves that the release removed them all.
        for (const QString &name : AgentSessionTab::pageHandlerNames())
            page.addHandler(name, [](QJsonArray) -> QCoro::Task<QJsonValue> { co_return QJsonValue(); });
        tab->sessionReady = tab->scriptsInjected = tab->chatLimited = true;
        tab->limitResetTime = QStringLiteral("14.00");

        awaitTask(tab->disposeWebResources());

        QVERIFY(!tab->controller);
        QVERIFY(!tab->sessionReady && !tab->isLoading && !tab->scriptsInjected && !tab->chatLimited);
        QVERIFY(!tab->limitResetTime);
        QCOMPARE(page.loads, QList<QUrl>{QUrl(QStringLiteral("about:blank"))});
        QCOMPARE(page.stops, 1);
        QCOMPARE(page.removedHandlers, AgentSessionTab::pageHandlerNames());
        QVERIFY(page.handlers.isEmpty());
        QTRY_VERIFY(!heldGuard);
        QVERIFY(tab->keepAlive.isReleased());
    }

    void aPageThatNeverFinishesLoadingIsReleasedAfterTheLimit()
    {
        TestEnvironment env;
        // With the limit lowered to 50 ms the release gives up on the load early. At the default
        // it would outlast the 400 ms allowed to the await below.
        AgentSessionTab::setDisposeStepLimitMsForTests(50);
        auto tab = AgentSessionTab::create(agent(0));
        FakePageController page; // never reports its load
        tab->controller = &page;
        // Well within the default limit of 800 ms.
        awaitTask(tab->disposeWebResources(), 400);
        QCOMPARE(page.stops, 1);
        QCOMPARE(page.removedHandlers, AgentSessionTab::pageHandlerNames());
    }

    void aTabWithoutAPageOnlyResetsItsFlags()
    {
        TestEnvironment env;
        auto tab = AgentSessionTab::create(agent(0));
        auto page = std::make_unique<FakePageController>();
        const QPointer<FakePageController> held = page.get();
        tab->keepAlive.hold(std::move(page)); // held, but no controller set
        tab->sessionReady = true;

        awaitTask(tab->disposeWebResources());
        // Page destruction can be deferred, so the event loop runs briefly before the test
        // concludes that the held page was left alone.
        QTest::qWait(20);

        QVERIFY(!tab->sessionReady);
        QVERIFY(!tab->keepAlive.isReleased());
        QVERIFY(held);
        QVERIFY(held->loads.isEmpty());
    }
};

// Provides main with a Qt application, whose event loop the waits and coroutines above rely on.
// The generated moc source is included after it because the Q_OBJECT class is declared in this
// source file rather than in a header.
QTEST_MAIN(AgentSessionManagerTest)
#include "agent_session_manager_test.moc"
