/*
 * Qt Test suite for the assistants list: its grid geometry, search, ordering, field chips, opening
 * of assistants, reloads and staged card building. Some tests call the screen's static functions
 * directly. Others build the screen over a fake server whose reply decides which assistants are
 * active, then drive it through clicks, keys and signals. Two fixtures do the wiring: one runs the
 * full app with navigator and modal layer, the other supplies just the environment and server for
 * a screen built by hand. Tabs live in a process-wide session manager that is reset before each
 * test, and durations are shortened, so waits here are tied to those shortened values.
 */
#include "base/detached.h"
#include "core/app_config.h"
#include "core/design/zq_text.h"
#include "core/design/zq_text_field.h"
#include "core/design/zq_button.h"
#include "core/navigator.h"
#include "assembly/route_table.h"
#include "assembly/zarqelin_app.h"
#include "coro_test.h"
#include "fake_asset_bundle.h"
#include "fake_http_server.h"
#include "layout_check.h"
#include "screens/specialist_list_screen.h"
#include "services/agent_session_manager.h"
#include "services/feature_flags_service.h"
#include "services/telemetry_service.h"
#include "test_environment.h"
#include "widgets/catalog/tahqiq_khazanah_dialog.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/apple_interactive_wrapper.h"
#include "core/motion/motion_clock.h"
#include "widgets/page_app_bar.h"
#include "widgets/specialists/assistant_grid.h"
#include "widgets/specialists/assistant_grid_card.h"
#include "widgets/specialists/corpus_kind_control.h"
#include "widgets/specialists/field_chip_row.h"
#include "widgets/specialists/scholars_coming_soon.h"
#include "widgets/specialists/tab_limit_dialog.h"
#include "widgets/specialists/vavezedaze_flagship_card.h"
#include "widgets/zq_reveal.h"

#include <QLineEdit>
#include <QToolButton>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {

// Keeps the order of the input, so comparing the result with a list checks the sorting as well as
// the membership.
QStringList ids(const QList<AgentModel> &agents)
{
    QStringList out;
    for (const AgentModel &a : agents)
        out << a.agentId;
    return out;
}

// Builds an assistant with just the fields the ordering tests need; the id doubles as the title,
// and the status is what decides between open and coming soon.
AgentModel agentWith(const QString &id, const QString &status = QStringLiteral("active"))
{
    AgentModel a;
    a.agentId = id;
    a.storedTitle = id;
    a.status = status;
    return a;
}

// Looks the id up in the service's own table and returns a copy. An id that is not in the table
// gives a default-constructed model instead of a failure, so callers must pass ids that exist.
AgentModel builtIn(const QString &id)
{
    for (const AgentModel &a : AgentService::getActiveAgentsSync())
        if (a.agentId == id)
            return a;
    return {};
}

// The maker's service answers with every assistant active except `off`.
QByteArray activeSetExcept(const QStringList &off)
{
    // Starts from the service's default ids so the reply follows the table when it grows. With
    // `off` holding tarikh, the array lists each default id but tarikh, and the page then shows
    // that one as coming soon. Ids go in unescaped, so they must not contain quotes or
    // backslashes.
    QStringList quoted;
    for (const QString &id : AgentService::defaultActiveAgentIds())
        if (!off.contains(id))
            quoted << QLatin1Char('"') + id + QLatin1Char('"');
    return QStringLiteral("{\"active_agent_ids\": [%1]}").arg(quoted.join(QLatin1Char(','))).toUtf8();
}

// The assistants page opened as a route in the root view, loaded.
struct ListPage {
    // The order of these members matters: they are destroyed in reverse, so the app and its page
    // go first, while the server and the environment they use still exist.
    TestEnvironment env;
    FakeHttpServer server;
    std::unique_ptr<ZarqelinApp> app;
    // A QPointer, since the navigator's page can be deleted during a test; it then reads as null
    // instead of dangling.
    QPointer<SpecialistListScreen> screen;

    // The argument goes to the route as it is: none opens the full list, a field id opens that
    // field alone. Ids in `comingSoon` are left out of the server's active set. The default width
    // of 920 leaves the window wide enough for a multi-column grid.
    explicit ListPage(const QString &language = QStringLiteral("id"), QVariant argument = {},
                      const QStringList &comingSoon = {}, QSize size = {920, 1000})
    {
        // The display setting, replies, timings and language are all put in place before the app
        // is created, because opening the page starts its load at once and would otherwise run
        // with the former values.
        env.display->reduce = true;
        server.serveAsApiHost();
        server.setReply("GET", "/api/v1/config/agents", ScriptedReply::json(200, activeSetExcept(comingSoon)));
        AgentService::Timings t;
        t.availabilityWaitMs = 3000;
        t.availabilityRequestMs = 3000;
        AgentService::setTimingsForTests(t);
        // The search pause becomes 40 ms and the time in the background that counts as a real
        // absence becomes 20 ms. The fixed waits of 120 and 60 ms in the tests are chosen to
        // exceed these, so change them together.
        SpecialistListScreen::setDurationsForTests(40, 20);
        AppConfig::localeNotifier().setValue(language);
        Navigator::setTransitionMsForTests(1);
        app = std::make_unique<ZarqelinApp>();
        app->resize(size);
        app->show();
        // Replaces the starting route instead of stacking on it, so the list is the root with a
        // navigator depth of 1. The back tests count from there.
        app->navigator()->pushReplacementNamed(QStringLiteral("/specialists"), argument);
        // The cast gives null when the route built some other page, which is why tests check
        // `screen` before they use it.
        screen = qobject_cast<SpecialistListScreen *>(app->navigator()->currentPage());
        if (screen)
            QTRY_VERIFY(!screen->loading());
    }
    ~ListPage()
    {
        // The durations are static and would leak into later tests, so the screen's own constants
        // are put back.
        SpecialistListScreen::setDurationsForTests(SpecialistListScreen::kSearchDebounceMs,
                                                   SpecialistListScreen::kBackgroundSettleMs);
    }

    // Reads the cards in the order the screen reports them. The flagship has its own card and is
    // not part of this list, so a full page gives 17 ids, not 18.
    QStringList gridIds() const
    {
        QStringList out;
        for (AssistantGridCard *card : screen->gridCards())
            out << card->agent().agentId;
        return out;
    }
    bool hasFlagship() const { return screen->flagshipCard() != nullptr; }
    // The topmost modal, or null when nothing is open. Tests use the null case to prove that an
    // action opened no dialog.
    AdaptiveSheet *sheet() const { return app->modalLayer()->top(); }
    // The title of the open coming-soon dialog, or empty without one.
    QString comingSoonTitle() const
    {
        AdaptiveSheet *top = sheet();
        auto *title = top ? top->findChild<TahqiqKhazanahDialog *>() : nullptr;
        return title ? title->titleView()->text() : QString();
    }
    // Searches inside the top sheet alone, so it gives null both without a sheet and when a
    // different dialog is on top.
    TabLimitDialog *tabLimitDialog() const { return sheet() ? sheet()->findChild<TabLimitDialog *>() : nullptr; }
    // A key that was not stored comes back as an invalid QVariant, which lets a test tell "nothing
    // was written" from an empty value.
    QVariant stored(const QString &key) const { return env.preferences->values.value(key); }

    // Marks sub-assistants as coming soon through the remote flags. The cloud is initialized
    // first, then the document is written, and the sync comes last because it has to find the new
    // list; each asynchronous step is awaited so the flags are in force on return.
    void enableSoonSubAgents(const QStringList &soon)
    {
        awaitTask(env.cloud->initializeDefault());
        auto list = nlohmann::ordered_json::array();
        for (const QString &id : soon)
            list.push_back(id.toStdString());
        env.documents->put(QStringLiteral("app_config/features"), DocumentData{{"soon_sub_agent_ids", list}});
        awaitTask(FeatureFlagsService::sync(true));
    }
};

// A list built on its own (no root view) over the maker's service answering
// with every assistant active; motion reduced or not.
struct BareList {
    // Declared before the server and set up in the constructor, so a screen created after this
    // fixture finds both ready and, as a later local, is destroyed before them.
    TestEnvironment env;
    FakeHttpServer server;

    explicit BareList(bool reduceMotion)
    {
        env.display->reduce = reduceMotion;
        server.serveAsApiHost();
        server.setReply("GET", "/api/v1/config/agents", ScriptedReply::json(200, activeSetExcept({})));
    }
};

// Opens five tabs (the first five open assistants of the table) and makes
// tab `active` the active one.
void openFiveTabs(int active)
{
    AgentSessionManager &m = AgentSessionManager::instance();
    for (const char *id : {"fiqh_syafii", "hadits", "tafsir", "aqidah", "tarikh"})
        m.openAgent(builtIn(QString::fromLatin1(id)));
    // Selected last, so the active tab is the caller's choice whatever the opening of the tabs did
    // to the selection.
    m.selectTab(active);
}

// Tab ids from left to right, read from the shared manager, so a replaced tab shows up both by its
// absence and by the place of the new one.
QStringList tabIds()
{
    QStringList out;
    for (const auto &tab : AgentSessionManager::instance().tabs())
        out << tab->agent.agentId;
    return out;
}

// A block of a fixed height for the grid.
class Block : public QWidget {
public:
    explicit Block(int height) : m_height(height) {}
    // The width of 100 differs from the cell widths under test on purpose: a block that ends up
    // 292 wide was sized by the grid and not by its hint.
    QSize sizeHint() const override { return QSize(100, m_height); }

private:
    int m_height;
};

} // namespace

// Qt Test runs each private slot as a test, once per row of the slot of the same name ending in
// `_data` where there is one. A new data row therefore needs no further code, but its columns must
// match the names and types fetched in the test.
class SpecialistListTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test and before each data row. The session manager is a
    // singleton, so without the reset, tabs opened by one test would count towards the limit in
    // the next.
    void init() { AgentSessionManager::resetForTests(); }

    // ---- grid ------------------------------------------------------------

    void columnsFollowTheGridWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("0") << 0 << 1;
        QTest::newRow("559") << 559 << 1;
        QTest::newRow("560") << 560 << 2;
        QTest::newRow("899") << 899 << 2;
        QTest::newRow("900") << 900 << 3;
        QTest::newRow("1000") << 1000 << 3;
    }
    void columnsFollowTheGridWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QCOMPARE(AssistantGridLayout::columnsFor(width), columns);
    }

    void gridCellsShareTheRowAndTakeTheTallestHeight_data()
    {
        QTest::addColumn<int>("direction");
        QTest::newRow("left to right") << int(Qt::LeftToRight);
        QTest::newRow("right to left") << int(Qt::RightToLeft);
    }
    void gridCellsShareTheRowAndTakeTheTallestHeight()
    {
        QFETCH(int, direction);
        QWidget host;
        // The layout takes its direction from the host, so this is set before the grid is created
        // and measured.
        host.setLayoutDirection(Qt::LayoutDirection(direction));
        auto *grid = new AssistantGridLayout(&host);
        QList<Block *> blocks;
        // Four blocks over three columns force a second row that is not full. The tallest, 120,
        // stands in the middle, so the outer two must be stretched to match it.
        for (int h : {80, 120, 100, 60})
            grid->addWidget(blocks.emplace_back(new Block(h)));
        // The host gets exactly the height the grid asks for, so the geometry checked below is not
        // affected by spare or lacking room.
        host.resize(900, grid->heightForWidth(900));
        host.show();
        // Layout requests are posted events; delivering them here makes the geometry final without
        // waiting for the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // Three cells of (900 - 2 x 12) / 3 = 292 per row; the first row is as
        // tall as its tallest card, the last row keeps the cell width.
        const bool rtl = direction == int(Qt::RightToLeft);
        // Left to right, the cells begin at 0, 304 and 608, a step of 292 + 12. Right to left,
        // column 0 begins at 900 - 292 = 608, column 1 at 304 and column 2 at 0, so the first
        // block stands at the right edge.
        const auto expectLeft = [rtl](int column) { return rtl ? 900 - (column + 1) * 292 - column * 12 : column * 304; };
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(blocks[i]->geometry(), QRect(expectLeft(i), 0, 292, 120));
        }
        // The second row begins at 120 + 12 = 132. Its single block stays in column 0 at the
        // normal cell width instead of filling the row.
        QCOMPARE(blocks[3]->geometry(), QRect(expectLeft(0), 132, 292, 60));
        // Two rows and one gap: 120 + 12 + 60 = 192. At 559 there is one column, so the four
        // heights and three gaps add up to 396.
        QCOMPARE(grid->heightForWidth(900), 192);
        QCOMPARE(grid->heightForWidth(559), 80 + 120 + 100 + 60 + 3 * 12);
    }

    void gridCardsEnterInRepeatingSteps()
    {
        ListPage page;
        QVERIFY(page.screen);
        const QList<AssistantGridCard *> cards = page.screen->gridCards();
        // Seven cards are needed to see the step start over after the sixth.
        QVERIFY(cards.size() >= 7);
        QList<int> indices;
        for (AssistantGridCard *card : cards.mid(0, 7)) {
            auto *reveal = qobject_cast<ZQReveal *>(card->parentWidget());
            QVERIFY(reveal);
            // A reveal's clock lasts the run time plus a delay of whole steps, so taking off the
            // run and dividing by the step gives back the card's step number. The card must be the
            // direct child of its reveal for the cast above to work.
            indices << (reveal->clock()->durationMs() - ZQReveal::kRunMs) / ZQReveal::kStepMs;
        }
        // The seventh card is back at step 1, which keeps the delay of a long grid bounded. The
        // flagship below has a duration of exactly one run, so it comes in at step 0, ahead of the
        // cards.
        QCOMPARE(indices, (QList<int>{1, 2, 3, 4, 5, 6, 1}));
        auto *flagshipReveal = qobject_cast<ZQReveal *>(page.screen->flagshipCard()->parentWidget());
        QVERIFY(flagshipReveal);
        QCOMPARE(flagshipReveal->clock()->durationMs(), ZQReveal::kRunMs);
    }

    // ---- search, order and filters ----------------------------------------

    void searchMatchesTitlesSubtitlesAndDescriptions_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("fieldId");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("display title") << "id" << "" << "hanbali" << QStringList{"fiqh_hanbali"};
        // The tab limit dialog shows this title as "AI Shafi'i Fiqh", so the lower-case query also
        // shows that case is ignored and that a part of the title is enough.
        QTest::newRow("display title in English") << "en" << "" << "shafi'i fiqh" << QStringList{"fiqh_syafii"};
        QTest::newRow("Arabic title, plain alif for hamza") << "id" << "" << "اصول الفقه" << QStringList{"ushul_fiqh"};
        QTest::newRow("Arabic title, vowel marks and ta marbuta as ha")
            << "id" << "" << "العَقيده" << QStringList{"aqidah"};
        QTest::newRow("academic subtitle") << "id" << "" << "nukhbatul fikar" << QStringList{"musthalah_hadits"};
        QTest::newRow("description") << "id" << "" << "makhorijul" << QStringList{"tajwid_qiraat"};
        // Field and query narrow the list together. The assistant syarah_hadits belongs to the
        // hadith field, as the next row shows, and must not appear under tafsir.
        QTest::newRow("query within a field") << "id" << "tafsir" << "syarah" << QStringList{"tajwid_qiraat"};
        QTest::newRow("field without query") << "id" << "hadith" << ""
                                              << QStringList{"hadits", "musthalah_hadits", "syarah_hadits"};
        QTest::newRow("nothing") << "id" << "all" << "zzzz" << QStringList{};
    }
    void searchMatchesTitlesSubtitlesAndDescriptions()
    {
        QFETCH(QString, language);
        QFETCH(QString, fieldId);
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        TestEnvironment env;
        AppConfig::localeNotifier().setValue(language);
        // Called without a screen: the filter is static and works on the list it is given. The
        // language must be set first, because titles are matched in the current one.
        const QList<AgentModel> kept =
            SpecialistListScreen::filterAgents(AgentService::getActiveAgentsSync(), CorpusKind::discipline, fieldId, query);
        QCOMPARE(ids(kept), expected);
        // The table holds disciplines alone, so the same field and query under the scholar corpus
        // must find nothing.
        QVERIFY(SpecialistListScreen::filterAgents(AgentService::getActiveAgentsSync(), CorpusKind::scholar, fieldId, query)
                    .isEmpty());
    }

    void orderPutsVavezedazeFirstAndComingSoonLastOnlyWithoutQuery_data()
    {
        QTest::addColumn<QList<AgentModel>>("agents");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        // The flagship is itself coming soon here and stands fourth, so both rules meet: it still
        // goes to the front, while a and c move behind b and d. Within each group the input order
        // is kept, which a sort that is not stable would break.
        const QList<AgentModel> mixed{agentWith("a", "coming_soon"), agentWith("b"), agentWith("c", "coming_soon"),
                                      agentWith("fiqh_vavezedaze", "coming_soon"), agentWith("d")};
        QTest::newRow("no query") << mixed << "" << QStringList{"fiqh_vavezedaze", "b", "d", "a", "c"};
        // The text of the query does not filter here; its presence alone switches the reordering
        // off, and the five ids stay as they were given.
        QTest::newRow("with a query") << mixed << "x" << QStringList{"a", "b", "c", "fiqh_vavezedaze", "d"};
        QTest::newRow("all active keep their order")
            << QList<AgentModel>{agentWith("c"), agentWith("a"), agentWith("b")} << "" << QStringList{"c", "a", "b"};
    }
    void orderPutsVavezedazeFirstAndComingSoonLastOnlyWithoutQuery()
    {
        QFETCH(QList<AgentModel>, agents);
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        QCOMPARE(ids(SpecialistListScreen::orderForList(agents, query)), expected);
    }

    void chipsFilterTheGrid_data()
    {
        QTest::addColumn<QString>("chip");
        QTest::addColumn<bool>("flagship");
        QTest::addColumn<QStringList>("grid");
        QTest::newRow("hadith") << "hadith" << false << QStringList{"hadits", "musthalah_hadits", "syarah_hadits"};
        QTest::newRow("vavezedaze") << "fiqh_vavezedaze" << true << QStringList{};
        QTest::newRow("creed") << "aqidah" << false << QStringList{"aqidah"};
        // By the server's reply tarikh is the assistant held back, so it follows thabaqat_rijal,
        // which is open.
        QTest::newRow("history, coming soon last")
            << "tarikh" << false << QStringList{"thabaqat_rijal", "tarikh"};
    }
    void chipsFilterTheGrid()
    {
        QFETCH(QString, chip);
        QFETCH(bool, flagship);
        QFETCH(QStringList, grid);
        // The same assistant is held back in each row, although it matters just for the history
        // chip and for the last card of the full list.
        ListPage page(QStringLiteral("id"), {}, {QStringLiteral("tarikh")});
        QVERIFY(page.screen);
        page.screen->chipRow()->wrapperOf(chip)->click();
        QCOMPARE(page.screen->selectedFieldId(), chip);
        QVERIFY(page.screen->chipRow()->chip(chip)->selected());
        QVERIFY(!page.screen->chipRow()->chip(QStringLiteral("all"))->selected());
        QCOMPARE(page.hasFlagship(), flagship);
        QCOMPARE(page.gridIds(), grid);

        // Back to every field: the whole table, Vavezedaze on its card and
        // the assistant that is not available yet at the end.
        page.screen->chipRow()->wrapperOf(QStringLiteral("all"))->click();
        QVERIFY(page.hasFlagship());
        // Being coming soon moves an assistant to the end but does not remove it, so the count
        // stays at 17 beside the flagship.
        QCOMPARE(page.gridIds().size(), 17);
        QCOMPARE(page.gridIds().last(), QStringLiteral("tarikh"));
        QVERIFY(!page.gridIds().contains(QStringLiteral("fiqh_vavezedaze")));
    }

    void typingFiltersAfterAPauseAndClearingFiltersAtOnce()
    {
        ListPage page;
        QVERIFY(page.screen);
        ZQTextField *field = page.screen->searchField();
        QTest::keyClicks(field->lineEdit(), QStringLiteral("hanaf"));
        // The query waits for the pause after the last keystroke.
        QCOMPARE(page.screen->searchQuery(), QString());
        QCOMPARE(page.gridIds().size(), 17);
        QTRY_COMPARE(page.screen->searchQuery(), QStringLiteral("hanaf"));
        QCOMPARE(page.gridIds(), QStringList{QStringLiteral("fiqh_hanafi")});
        QVERIFY(!page.hasFlagship());

        // A keystroke, then the clear control before the pause ends.
        QTest::keyClicks(field->lineEdit(), QStringLiteral("i"));
        auto *clear = field->findChild<QToolButton *>();
        QVERIFY(clear && clear->isVisible());
        clear->click();
        // Checked without a wait, since clearing skips the pause.
        QCOMPARE(page.screen->searchQuery(), QString());
        QCOMPARE(page.gridIds().size(), 17);
        QTest::qWait(120); // well past the (shortened) pause
        QCOMPARE(page.screen->searchQuery(), QString());
        QCOMPARE(field->text(), QString());
        QCOMPARE(page.gridIds().size(), 17);
    }

    void aQueryThatMatchesNothingShowsTheEmptyState_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expected");
        QTest::newRow("id") << "id" << "Belum ada bidang atau kitab yang cocok. Coba kata kunci lain.";
        QTest::newRow("en") << "en" << "No matching discipline or book was found. Try another search term.";
        QTest::newRow("ar") << "ar" << "لم يُعثر على مجال أو كتاب مطابق. جرّب عبارة أخرى.";
    }
    void aQueryThatMatchesNothingShowsTheEmptyState()
    {
        QFETCH(QString, language);
        QFETCH(QString, expected);
        ListPage page(language);
        QVERIFY(page.screen);
        page.screen->searchField()->setText(QStringLiteral("qqqq"));
        // Text set from code goes through the same pause as typed text, so the query has to be
        // waited for.
        QTRY_COMPARE(page.screen->searchQuery(), QStringLiteral("qqqq"));
        // The object name is the one link between this test and the message widget; the screen has
        // to keep it.
        auto *text = page.screen->body()->findChild<ZQText *>(QStringLiteral("noAssistantsFound"));
        QVERIFY(text);
        QCOMPARE(text->text(), expected);
        QVERIFY(page.screen->gridCards().isEmpty());
    }

    void theScholarCorpusShowsItsPanelAndSwitchingBackShowsAllFields()
    {
        ListPage page;
        QVERIFY(page.screen);
        // A field other than the default is chosen first. Without it, the check that switching
        // back selects "all" would pass even if the choice were merely kept.
        page.screen->chipRow()->wrapperOf(QStringLiteral("hadith"))->click();
        page.screen->corpusControl()->tab(CorpusKind::scholar)->click();
        QCOMPARE(page.screen->corpusKind(), CorpusKind::scholar);
        QVERIFY(qobject_cast<ScholarsComingSoon *>(page.screen->body()));
        // The chip row is hidden, not deleted, and the same pointer is used again after the switch
        // back. `isHidden` reports the widget's own state, regardless of its parents.
        QVERIFY(page.screen->chipRow()->isHidden());
        QVERIFY(page.screen->corpusControl()->tab(CorpusKind::scholar)->selected());

        page.screen->corpusControl()->tab(CorpusKind::discipline)->click();
        QVERIFY(!page.screen->chipRow()->isHidden());
        QVERIFY(page.screen->chipRow()->chip(QStringLiteral("all"))->selected());
        QVERIFY(!page.screen->chipRow()->chip(QStringLiteral("hadith"))->selected());
        QVERIFY(page.hasFlagship());
        QCOMPARE(page.gridIds().size(), 17);
    }

    void aFieldArgumentShowsThatFieldWithABackArrowAndNoSwitches()
    {
        // The field arrives as the route argument. Such a page is fixed to one field, so the chips
        // and the corpus control are not created at all and their getters give null.
        ListPage page(QStringLiteral("en"), QStringLiteral("fiqh_vavezedaze"));
        QVERIFY(page.screen);
        QVERIFY(!page.screen->chipRow());
        QVERIFY(!page.screen->corpusControl());
        QVERIFY(page.hasFlagship());
        QVERIFY(page.gridIds().isEmpty());
        QCOMPARE(page.screen->appBar()->title(), QStringLiteral("Fiqh Vavezedaze"));
        // The page is the root route with nothing beneath it, so the arrow depends on the field
        // and not on the navigator's depth. The full list, equally a root, has none.
        QVERIFY(page.screen->appBar()->backButton()->isVisible());

        ListPage all(QStringLiteral("en"));
        QCOMPARE(all.screen->appBar()->title(), QStringLiteral("AI"));
        QVERIFY(!all.screen->appBar()->backButton()->isVisible());
    }

    void routeBuildsTheList_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<QString>("field");
        QTest::newRow("all fields") << "/specialists" << QVariant() << "";
        QTest::newRow("one field") << "/specialists" << QVariant(QStringLiteral("hadith")) << "hadith";
    }
    void routeBuildsTheList()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, argument);
        QFETCH(QString, field);
        TestEnvironment env;
        FakeHttpServer server;
        server.serveAsApiHost();
        server.setReply("GET", "/api/v1/config/agents", ScriptedReply::json(200, activeSetExcept({})));
        // Built and dropped while its loads are still running.
        std::unique_ptr<QWidget> page(RouteTable::build(RouteTable::resolve(name, argument)));
        auto *screen = qobject_cast<SpecialistListScreen *>(page.get());
        QVERIFY(screen);
        // The field is optional: for the full list there is none, and the comparison falls back to
        // an empty string.
        QCOMPARE(screen->field() ? screen->field()->id : QString(), field);
        page.reset();
        // Gives the loads started by the destroyed page time to finish. A load that still used the
        // page after resuming would show up here instead of in some later test.
        QTest::qWait(50);
    }

    void backPopsTheRouteOutsideTheShell()
    {
        ListPage page;
        QVERIFY(page.screen);
        auto pushed = page.app->navigator()->pushNamed(QStringLiteral("/specialists"), QStringLiteral("hadith"));
        Q_UNUSED(pushed);
        QTRY_COMPARE(page.app->navigator()->depth(), 2);
        // The depth changes before this line runs, so the current page is the pushed one and not
        // the list below it.
        auto *fieldPage = qobject_cast<SpecialistListScreen *>(page.app->navigator()->currentPage());
        QVERIFY(fieldPage);
        QTRY_VERIFY(fieldPage->appBar()->backButton()->isVisible());
        fieldPage->appBar()->backButton()->click();
        QTRY_COMPARE(page.app->navigator()->depth(), 1);

        // The back key does the same; with nothing to pop it changes nothing.
        QTest::keyClick(page.screen, Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(page.app->navigator()->depth(), 1);
    }

    // ---- opening ------------------------------------------------------------

    void openingAnAssistantStoresItAndOpensItsTab()
    {
        ListPage page;
        QVERIFY(page.screen);
        AssistantGridCard *hadits = nullptr;
        for (AssistantGridCard *card : page.screen->gridCards())
            if (card->agent().agentId == QLatin1String("hadits"))
                hadits = card;
        QVERIFY(hadits);
        hadits->openButton()->click();
        // The tab is there as soon as the click returns, while the last opened id is written
        // asynchronously and has to be waited for.
        QCOMPARE(tabIds(), QStringList{QStringLiteral("hadits")});
        QVERIFY(AgentSessionManager::instance().roomOpen());
        QTRY_COMPARE(page.stored(QString::fromLatin1(SpecialistListScreen::kLastOpenedKey)).toString(),
                     QStringLiteral("hadits"));
        QVERIFY(!page.sheet());
    }

    void aComingSoonAssistantShowsTheComingSoonDialogOnly()
    {
        ListPage page(QStringLiteral("id"), {}, {QStringLiteral("tajwid_qiraat")});
        QVERIFY(page.screen);
        // Held-back assistants sort to the end, so the last card is the one under test; the id is
        // checked next in case the table changes.
        AssistantGridCard *card = page.screen->gridCards().last();
        QCOMPARE(card->agent().agentId, QStringLiteral("tajwid_qiraat"));
        QVERIFY(card->comingSoon());
        card->openButton()->click();
        QTRY_VERIFY(page.sheet());
        QCOMPARE(page.comingSoonTitle(), QStringLiteral("AI Tajwid & Qira'at"));
        // Both traces of an opening must be missing: no tab, and no last opened id, which would
        // otherwise point to an assistant that cannot be used.
        QVERIFY(tabIds().isEmpty());
        QVERIFY(!page.stored(QString::fromLatin1(SpecialistListScreen::kLastOpenedKey)).isValid());
    }

    void aSubAssistantOpensUnlessTheFlagsHoldItBack()
    {
        ListPage page;
        QVERIFY(page.screen);
        page.enableSoonSubAgents({QStringLiteral("fiqh_vavezedaze_habib")});
        const AgentModel parent = builtIn(QStringLiteral("fiqh_vavezedaze"));
        // The parent has to come from the built-in table, because its sub-assistants are
        // dereferenced without a check. The positions used below, 3 and 0, depend on the order in
        // that table.
        const QList<SubAgentModel> subs = *parent.subAgents;

        page.screen->openVavezedazeSubAgent(parent, subs.at(3)); // Al-Habib
        QTRY_VERIFY(page.sheet());
        QCOMPARE(page.comingSoonTitle(), QStringLiteral("AI Fikih Vavezedaze: Al-Habib"));
        QVERIFY(tabIds().isEmpty());
        // The first dialog must be gone before the second half, since the closing check that no
        // sheet is open would otherwise see this one.
        page.sheet()->dismiss();
        QTRY_VERIFY(!page.sheet());

        page.screen->openVavezedazeSubAgent(parent, subs.at(0)); // Al-Muhaqqiq
        // The tab carries the sub-assistant's own id and not the parent's, and so does the stored
        // last opened id.
        QCOMPARE(tabIds(), QStringList{QStringLiteral("fiqh_vavezedaze_muhaqqiq")});
        QTRY_COMPARE(page.stored(QString::fromLatin1(SpecialistListScreen::kLastOpenedKey)).toString(),
                     QStringLiteral("fiqh_vavezedaze_muhaqqiq"));
        QVERIFY(!page.sheet());
    }

    void theTabLimitDialogNamesTheTabToClose_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("active");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QString>("confirm");
        // The tab to close is the first one that is not active. With tab 0 active that is tab 1,
        // hadits; in the next row tab 3 is active, so it is tab 0, fiqh_syafii.
        QTest::newRow("id, first tab active")
            << "id" << 0 << "Batas Tab Tercapai"
            << "Maksimal 5 asisten aktif terbuka bersamaan. Tutup tab \"AI Hadits\" untuk membuka \"AI Ushul & Kaidah Fikih\"?"
            << "Batal" << "Tutup & Buka";
        QTest::newRow("en, fourth tab active")
            << "en" << 3 << "Tab Limit Reached"
            << "Up to 5 active assistants can stay open together. Close \"AI Shafi'i Fiqh\" to open \"AI Legal Theory & Maxims\"?"
            << "Cancel" << "Close & Open";
        QTest::newRow("ar, first tab active")
            << "ar" << 0 << "الحد الأقصى للتبويبات"
            << "الحد الأقصى 5 تبويبات نشطة معًا. هل تريد إغلاق \"AI الحديث الشريف\" لفتح \"AI أصول الفقه والقواعد الفقهية\"؟"
            << "إلغاء" << "إغلاق وفتح";
    }
    void theTabLimitDialogNamesTheTabToClose()
    {
        QFETCH(QString, language);
        QFETCH(int, active);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(QString, cancel);
        QFETCH(QString, confirm);
        ListPage page(language);
        QVERIFY(page.screen);
        openFiveTabs(active);
        const QStringList before = tabIds();
        page.screen->openAgent(builtIn(QStringLiteral("ushul_fiqh")));
        QTRY_VERIFY(page.tabLimitDialog());
        TabLimitDialog *dialog = page.tabLimitDialog();
        QCOMPARE(dialog->titleView()->text(), title);
        QCOMPARE(dialog->messageView()->text(), message);
        QCOMPARE(dialog->cancelButton()->text(), cancel);
        QCOMPARE(dialog->confirmButton()->text(), confirm);
        // Asking changes nothing yet: the five tabs are the same while the dialog is open, and
        // again after cancelling.
        QCOMPARE(tabIds(), before);

        dialog->cancelButton()->click();
        QTRY_VERIFY(!page.sheet());
        QCOMPARE(tabIds(), before);
    }

    void confirmingTheTabLimitDialogReplacesTheNamedTab()
    {
        ListPage page;
        QVERIFY(page.screen);
        openFiveTabs(0);
        page.screen->openAgent(builtIn(QStringLiteral("ushul_fiqh")));
        QTRY_VERIFY(page.tabLimitDialog());
        page.tabLimitDialog()->confirmButton()->click();
        // hadits, the first tab that is not active, is gone, and the new tab goes to the end
        // instead of into the gap. The count stays at five.
        QTRY_COMPARE(tabIds(), (QStringList{"fiqh_syafii", "tafsir", "aqidah", "tarikh", "ushul_fiqh"}));
        QCOMPARE(AgentSessionManager::instance().activeTab()->agent.agentId, QStringLiteral("ushul_fiqh"));

        // A click outside the dialog is no confirmation.
        page.screen->openAgent(builtIn(QStringLiteral("hadits")));
        QTRY_VERIFY(page.tabLimitDialog());
        page.sheet()->dismiss();
        QTRY_VERIFY(!page.sheet());
        QCOMPARE(tabIds(), (QStringList{"fiqh_syafii", "tafsir", "aqidah", "tarikh", "ushul_fiqh"}));
    }

    // ---- loading ------------------------------------------------------------

    void onlyARealReturnToTheForegroundReloads()
    {
        ListPage page;
        QVERIFY(page.screen);
        // Each load raises this counter, so comparing it shows whether a load was started, without
        // depending on when its reply arrives.
        const int loads = page.screen->loadGeneration();
        const int requests = page.server.requestCount();

        // Focus moving between the app's own windows flips the state briefly.
        page.screen->handleApplicationState(Qt::ApplicationInactive);
        page.screen->handleApplicationState(Qt::ApplicationActive);
        // Longer than the 20 ms settling time, so a reload that was merely delayed by the short
        // flip would be counted by now.
        QTest::qWait(60);
        QCOMPARE(page.screen->loadGeneration(), loads);

        // A stay in the background, then the return: a forced load.
        page.screen->handleApplicationState(Qt::ApplicationInactive);
        QTest::qWait(60);
        page.screen->handleApplicationState(Qt::ApplicationActive);
        QCOMPARE(page.screen->loadGeneration(), loads + 1);
        // The counter alone would also rise for a load served from memory; the extra request
        // proves that the server was asked again.
        QVERIFY(page.server.waitForRequests(requests + 1, 3000));

        // Hidden needs no settling time: the return follows at once and still reloads, whereas the
        // same quick change from inactive did not.
        page.screen->handleApplicationState(Qt::ApplicationHidden);
        page.screen->handleApplicationState(Qt::ApplicationActive);
        QCOMPARE(page.screen->loadGeneration(), loads + 2);
    }

    void anAvailabilityChangeUpdatesTheListWhileALoadIsPending()
    {
        ListPage page;
        QVERIFY(page.screen);
        QVERIFY(!page.gridIds().isEmpty());
        // A forced load that hangs, then an availability change from elsewhere.
        page.server.setReply("GET", "/api/v1/config/agents", [] {
            ScriptedReply r;
            r.hang = true;
            return r;
        }());
        // Runs without being awaited, since its reply does not come. The generation is read after
        // the start, so it already includes this load.
        zq::runDetached(page.screen->loadAgents(true));
        const int generation = page.screen->loadGeneration();
        // Raising the revision is how a change made elsewhere is announced. The list must leave
        // its loading state and show its cards from what the service already holds, without
        // starting another load, which would raise the generation.
        AgentService::availabilityRevision().setValue(AgentService::availabilityRevision().value() + 1);
        QVERIFY(!page.screen->loading());
        QCOMPARE(page.screen->loadGeneration(), generation);
        QCOMPARE(page.gridIds().size(), 17);
    }

    void libraryFiguresReachTheVavezedazeCard()
    {
        ListPage page;
        QVERIFY(page.screen);
        QTRY_VERIFY(!page.screen->libraryFigures().isEmpty());
        // The figures and the card are awaited separately, because the card is given its metadata
        // from the figures and may follow them.
        QTRY_VERIFY(page.screen->flagshipCard() && page.screen->flagshipCard()->metadata().has_value());
        QVERIFY(!page.screen->flagshipCard()->hero()->statViews().isEmpty());
    }

    // Figures that come after the list was built reach the Vavezedaze card;
    // the cards already built stay (the list is not built again).
    void lateFiguresKeepTheBuiltCards()
    {
        BareList service(true);
        FakeAssetBundle assets;
        // Holding the assets before the screen exists makes sure that the list is finished first
        // and the figures come second. Otherwise the order would depend on timing.
        assets.hold();
        SpecialistListScreen screen;
        screen.resize(1000, 900);
        screen.show();
        QTRY_VERIFY(!screen.loading());
        // Shows that the figures were really requested and are being held; without this the empty
        // state checked next could simply mean that nobody asked.
        QTRY_VERIFY(assets.waiting() > 0);
        QVERIFY(screen.libraryFigures().isEmpty());
        QVERIFY(screen.flagshipCard() && !screen.flagshipCard()->metadata());
        QVERIFY(screen.flagshipCard()->hero()->statViews().isEmpty());
        const QPointer<VavezedazeFlagshipCard> flagship = screen.flagshipCard();
        // Guarded pointers turn null when a card is deleted, so a rebuilt grid is noticed even if
        // a new card were to land at an old address.
        QList<QPointer<AssistantGridCard>> cards;
        for (AssistantGridCard *card : screen.gridCards())
            cards << card;
        QCOMPARE(cards.size(), 17);
        // Created after the first build, so the count starts at zero and any rebuild caused by the
        // figures would raise it.
        QSignalSpy rebuilt(&screen, &SpecialistListScreen::bodyRebuilt);

        assets.release();
        QTRY_VERIFY(!screen.libraryFigures().isEmpty());
        QCOMPARE(rebuilt.count(), 0);
        QCOMPARE(screen.flagshipCard(), flagship.data());
        QVERIFY(flagship->metadata().has_value());
        QVERIFY(!flagship->hero()->statViews().isEmpty());
        QCOMPARE(screen.gridCards().size(), cards.size());
        for (int i = 0; i < cards.size(); ++i) {
            QVERIFY(cards.at(i));
            QCOMPARE(screen.gridCards().at(i), cards.at(i).data());
        }
    }

    // With a first screen given, the cards below it come over the next
    // turns: in the list's order, shown, and placed where a list built whole
    // places them.
    void cardsBelowTheFirstScreenComeInLaterTurns()
    {
        BareList service(false);
        QWidget window;
        window.resize(1000, 800);
        // The reference list: without a first-screen height its 17 cards are built together. It
        // shares window and size with the second list, so positions can be compared directly.
        auto *whole = new SpecialistListScreen(std::nullopt, &window);
        whole->setGeometry(0, 0, 1000, 800);
        QTRY_VERIFY(!whole->loading());
        const int all = int(whole->gridCards().size());
        QCOMPARE(all, 17);
        whole->hide();

        // The third argument is the height to be filled at once. The same value of 800 goes into
        // the calculation of `atOnce` below.
        auto *later = new SpecialistListScreen(std::nullopt, &window, 800);
        later->setGeometry(0, 0, 1000, 800);
        QSignalSpy built(later, &SpecialistListScreen::cardsBuilt);
        // What the list holds in the turn it is built.
        int cardsWhenBuilt = -1;
        bool pendingWhenBuilt = false;
        const auto note = [&] {
            // Records the first build alone. The start value of -1 marks "not seen yet", so a
            // later rebuild with more cards cannot overwrite the count.
            if (later->grid() && cardsWhenBuilt < 0) {
                cardsWhenBuilt = int(later->gridCards().size());
                pendingWhenBuilt = later->cardsPending();
            }
        };
        note(); // the assistants read by the first list are there at once
        // Covers the other case, a list that is built after a load. Connected after the direct
        // call because a build inside the constructor would have sent its signal before anyone
        // could listen.
        connect(later, &SpecialistListScreen::bodyRebuilt, later, note);
        window.show();
        QTRY_VERIFY(!later->loading());
        // For 800 with switches, flagship and 17 cards this is 6, which leaves 11 cards for later
        // turns.
        const int atOnce = SpecialistListScreen::cardsBuiltAtOnce(800, true, true, all);
        QVERIFY(atOnce < all);
        QCOMPARE(cardsWhenBuilt, atOnce);
        QVERIFY(pendingWhenBuilt);
        QTRY_COMPARE(built.count(), 1);
        QVERIFY(!later->cardsPending());
        QCOMPARE(later->gridCards().size(), whole->gridCards().size());
        whole->show();
        later->raise();
        // The first list was hidden, and its layout is settled once its last card is visible;
        // comparing positions before that would use stale geometry.
        QTRY_COMPARE(whole->gridCards().constLast()->isVisible(), true);
        for (int i = 0; i < all; ++i) {
            AssistantGridCard *mine = later->gridCards().at(i);
            AssistantGridCard *theirs = whole->gridCards().at(i);
            QCOMPARE(mine->agent().agentId, theirs->agent().agentId);
            QVERIFY2(mine->isVisible(), qPrintable(mine->agent().agentId));
            // Each position is taken relative to its own screen, so how the two lists are stacked
            // in the window has no effect.
            QCOMPARE(mine->mapTo(later, QPoint()), theirs->mapTo(whole, QPoint()));
            QCOMPARE(mine->size(), theirs->size());
        }
    }

    // A list replaced before its later cards were built takes none of them.
    void laterCardsOfAReplacedListAreDropped_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("a field whose grid also waits") << "fiqh";
        QTest::newRow("a field built at once") << "hadith";
        QTest::newRow("the scholars' panel") << "scholar";
    }
    // A list replaced while its later cards wait takes none of them: the
    // new body holds exactly what it shows, and nothing stays pending.
    void laterCardsOfAReplacedListAreDropped()
    {
        QFETCH(QString, change);
        BareList service(false);
        // A height of 300 leaves room for a single row, 3 cards, so most of the grid is still
        // waiting when the list is replaced.
        SpecialistListScreen screen(std::nullopt, nullptr, 300);
        screen.resize(1000, 300);
        // Chosen in the turn the list is built, while its later cards wait.
        bool wasPending = false;
        connect(&screen, &SpecialistListScreen::bodyRebuilt, &screen, [&] {
            // Choosing a field or corpus rebuilds the body and can raise this signal again from
            // inside the handler. The flag is therefore set before the choice and stops a second
            // round.
            if (!screen.grid() || wasPending)
                return;
            wasPending = screen.cardsPending();
            if (change == QLatin1String("scholar"))
                screen.selectCorpus(CorpusKind::scholar);
            else
                screen.selectField(change);
        });
        screen.show();
        QTRY_VERIFY(!screen.loading());
        QVERIFY(wasPending);
        QTRY_VERIFY(!screen.cardsPending());
        // Allows several more turns, in which cards queued for the replaced list would have turned
        // up in the new one.
        QTest::qWait(100);
        QVERIFY(!screen.cardsPending());
        QStringList expected;
        // The expected cards come from the screen's own filter and order, minus the flagship with
        // its separate card. For the scholars both lists are empty, so a single leftover card
        // fails the comparison.
        for (const AgentModel &agent : SpecialistListScreen::orderForList(screen.filteredAgents(), QString()))
            if (agent.agentId != QLatin1String(SpecialistListScreen::kFlagshipId))
                expected << agent.agentId;
        QStringList shown;
        for (AssistantGridCard *card : screen.gridCards())
            shown << card->agent().agentId;
        QCOMPARE(shown, expected);
        // Keeps the data row honest: at this height 3 cards are built at once, so the field needs
        // at least 4 for its own grid to wait as well.
        if (change == QLatin1String("fiqh"))
            QVERIFY2(shown.size() > SpecialistListScreen::cardsBuiltAtOnce(300, true, true, int(shown.size())),
                     "the field's own grid should leave cards for later too");
    }

    void cardsBuiltAtOnceCoverTheFirstScreen_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("switches");
        QTest::addColumn<bool>("flagship");
        QTest::addColumn<int>("cards");
        QTest::addColumn<int>("atOnce");
        // 800 - 220 - 330 leaves 250: two rows can begin there.
        QTest::newRow("800 tall, below the flagship") << 800 << true << true << 17 << 6;
        // 830 leaves 280, exactly where a third row would begin and so still out of sight. One
        // pixel more, 281, brings it in, and 6 cards become 9.
        QTest::newRow("830 tall: a third row would begin at the bottom") << 830 << true << true << 17 << 6;
        QTest::newRow("831 tall: a third row") << 831 << true << true << 17 << 9;
        // Without the flagship 800 - 220 = 580 remains. Rows begin at 0, 140, 280, 420 and 560, so
        // five rows of three give 15.
        QTest::newRow("800 tall, no flagship") << 800 << true << false << 17 << 15;
        QTest::newRow("one field, no switches") << 800 << false << false << 17 << 15;
        // The room is enough for more rows than there are cards, so the result is capped at 17;
        // the last row does the same with 4.
        QTest::newRow("a tall window takes them all") << 2000 << true << true << 17 << 17;
        // 300 - 220 - 330 is negative, yet one row of three is still built, so the grid does not
        // start out empty.
        QTest::newRow("a low one still a row") << 300 << true << true << 17 << 3;
        QTest::newRow("fewer cards than room") << 800 << true << true << 4 << 4;
    }
    void cardsBuiltAtOnceCoverTheFirstScreen()
    {
        QFETCH(int, height);
        QFETCH(bool, switches);
        QFETCH(bool, flagship);
        QFETCH(int, cards);
        QFETCH(int, atOnce);
        QCOMPARE(SpecialistListScreen::cardsBuiltAtOnce(height, switches, flagship, cards), atOnce);
    }

    // ---- layout ---------------------------------------------------------------

    void theListHoldsItsLayoutInEveryLanguage_data()
    {
        QTest::addColumn<QString>("state");
        QTest::newRow("all assistants") << "all";
        QTest::newRow("no result") << "none";
        QTest::newRow("one field") << "field";
        QTest::newRow("scholars") << "scholar";
    }
    void theListHoldsItsLayoutInEveryLanguage()
    {
        QFETCH(QString, state);
        TestEnvironment env;
        env.display->reduce = true;
        FakeHttpServer server;
        server.serveAsApiHost();
        // One assistant is held back so that the layout is checked with both kinds of card, open
        // and coming soon.
        server.setReply("GET", "/api/v1/config/agents",
                        ScriptedReply::json(200, activeSetExcept({QStringLiteral("bibliografi_faharis")})));
        // The factory runs for each language and builds a new screen into the given host. `state`
        // is captured by value, so the lambda does not depend on the test's local variable.
        ZQ_VERIFY_LAYOUT(LayoutCheck::inEveryLanguage([state](QWidget *host) {
            auto *screen = new SpecialistListScreen(state == QLatin1String("field")
                                                        ? FieldModel::byId(QStringLiteral("hadith"))
                                                        : std::nullopt,
                                                    host);
            // The factory returns a widget, so a wait that runs out fails the test here.
            const auto waitOrFail = [](const auto &ready, const char *what) {
                if (!QTest::qWaitFor(ready, 5000))
                    QTest::qFail(what, __FILE__, __LINE__);
            };
            waitOrFail([screen] { return !screen->loading(); }, "the list never finished loading");
            // The figures add content to the flagship card, so measuring before they arrive would
            // check a layout that is about to change.
            waitOrFail([screen] { return !screen->libraryFigures().isEmpty(); }, "no library figures");
            if (state == QLatin1String("none")) {
                screen->searchField()->setText(QStringLiteral("qqqq"));
                // The empty state appears after the search pause; returning earlier would measure
                // the full grid under the name "none".
                waitOrFail([screen] { return !screen->searchQuery().isEmpty(); }, "the search never started");
            } else if (state == QLatin1String("scholar")) {
                screen->selectCorpus(CorpusKind::scholar);
            }
            return screen;
        }));
    }
};

QTEST_MAIN(SpecialistListTest)
#include "specialist_list_test.moc"
