/*
 * Drives the multi-tab assistant room through its buttons, menu, sheets and dialogs, with a fake
 * page controller standing in for each tab's web page. A test builds a Fixture, calls open() if it
 * needs tabs, sets the answers the fake will give, and then reads the outcome from the snack bar,
 * clipboard, notes, preferences or the scripts the fake recorded. Tabs live in the
 * AgentSessionManager singleton, so they must be reset between tests. Calls that wait for a dialog
 * are started as detached coroutines; the test then presses a button and waits for the result to
 * arrive.
 */
#include "core/app_copy.h"
#include "base/async.h"
#include "core/design/app_theme.h"
#include "core/design/zq_text.h"
#include "core/app_config.h"
#include "core/conversation_font_scale.h"
#include "core/loc.h"
#include "core/text_keys.h"
#include "coro_test.h"
#include "fake_page_controller.h"
#include "instant_tab_views.h"
#include "fake_preferences_store.h"
#include "layout_check.h"
#include "models/answer_shaping.h"
#include "services/agent_session_manager.h"
#include "services/auth_service.h"
#include "services/bookmark_service.h"
#include "test_environment.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/round_icon_button.h"
#include "widgets/room/agent_multi_tab_room.h"
#include "widgets/room/page_bridge.h"
#include "widgets/room/page_scripts.h"
#include "widgets/room/room_sheets.h"
#include "widgets/room/single_agent_tab_web_view.h"
#include "widgets/snack_bar_host.h"
#include "widgets/snack_bar_message.h"
#include "widgets/zq_popup_menu_item.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QJsonObject>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>

namespace {

// The room in a window with a snack bar host and a modal layer; every tab's
// page is the page-controller fake, answering what the room asks of it.
struct Fixture {
    // Declared first so that it is built before the widgets and destroyed after them.
    TestEnvironment env;
    QWidget root;
    AgentMultiTabRoom *room = nullptr;
    SnackBarHost *snacks = nullptr;
    ModalLayer *layer = nullptr;

    QString conversation; // what zqNotebook.conversation() gives
    // Reply to the clear script. The string "throw" is special: the evaluator raises a
    // TimeoutError for it instead of returning it.
    QJsonValue clearAnswer = true;
    QJsonValue languageAnswer = QJsonObject{{QStringLiteral("ok"), true}};
    // Arguments of the asynchronous page calls other than the clear script, in call order; its
    // size shows how often a language was really requested.
    QList<QVariantMap> languageCalls;

    Fixture()
    {
        // Has to come before the room is made, so that it is in force when the room creates its
        // tab views.
        useInstantTabViews();
        root.resize(900, 700);
        // The three are siblings without a layout, so the room is sized by hand. Later siblings
        // are stacked higher in Qt, which puts snack bars over the room and the modal layer over
        // both.
        room = new AgentMultiTabRoom(&root);
        room->resize(root.size());
        snacks = new SnackBarHost(&root);
        layer = new ModalLayer(&root);
        root.show();
    }
    ~Fixture()
    {
        // The room goes first, while the sessions its views belong to still exist. Deleting it
        // also takes it out of root's children, so root does not delete it a second time.
        delete room;
        AgentSessionManager::resetForTests();
    }

    // Opens assistants as tabs; each view gets its page.
    void open(int count)
    {
        // Takes assistants from the top of the table. An assistant that is already open keeps its
        // tab, so open(1) followed by open(2) gives two tabs, not three. The one opened last is
        // the active tab.
        const QList<AgentModel> agents = AgentModel::defaultAgents();
        for (int i = 0; i < count; ++i)
            AgentSessionManager::instance().openAgent(agents.at(i));
        for (const auto &tab : AgentSessionManager::instance().tabs()) {
            // These macros return from the enclosing function on failure, which is why open() must
            // return void. Address, controller and bridge arrive asynchronously, and page() has no
            // fake to give until the controller is there.
            QVERIFY(room->viewFor(tab->id));
            QTRY_VERIFY(tab->notebookUrl.has_value());
            QTRY_VERIFY(tab->controller);
            QTRY_VERIFY(room->viewFor(tab->id)->bridge());
            // The lambdas capture the fixture, not its values, so a test may change the answers
            // after open() and the next call sees them. Scripts other than the conversation one
            // get an invalid QVariant.
            page(tab)->evaluator = [this](const QString &script) -> QVariant {
                if (script == PageScripts::conversationScript())
                    return conversation;
                return QVariant();
            };
            page(tab)->asyncEvaluator = [this](const QString &body, const QVariantMap &args) -> QJsonValue {
                if (body == PageScripts::clearChatBody()) {
                    if (clearAnswer.isString() && clearAnswer.toString() == QLatin1String("throw"))
                        throw TimeoutError();
                    return clearAnswer;
                }
                // Anything that is not the clear script is taken for a language request.
                languageCalls << args;
                return languageAnswer;
            };
        }
    }
    static FakePageController *page(const std::shared_ptr<AgentSessionTab> &tab)
    {
        // Null when the tab has no controller or one of another type, so it is meant for tabs that
        // open() has prepared.
        return qobject_cast<FakePageController *>(tab->controller.data());
    }
    std::shared_ptr<AgentSessionTab> active() const { return AgentSessionManager::instance().activeTab(); }
    // An empty text stands for "no snack bar", which lets a test check that nothing was announced.
    QString snackText() const { return snacks->current() ? snacks->current()->text() : QString(); }
    std::optional<SnackType> snackType() const
    {
        return snacks->current() ? std::optional<SnackType>(snacks->current()->type()) : std::nullopt;
    }
    QList<QAbstractButton *> stripButtons(const QString &name) const
    {
        QList<QAbstractButton *> found;
        // Buttons come in the order of the strip's children, and the tests use the index as the
        // tab position: at(0) belongs to the first tab.
        for (QAbstractButton *b : room->tabStrip()->findChildren<QAbstractButton *>(name))
            found << b;
        return found;
    }
    // Clicks the sheet's button named `name` once the sheet is open.
    void clickInSheet(const QString &name)
    {
        // Waits first for the sheet and then for the button inside it. If either does not appear
        // in time the macro returns, and nothing is clicked.
        QTRY_VERIFY(layer->top());
        QAbstractButton *button = nullptr;
        QTRY_VERIFY((button = layer->top()->findChild<QAbstractButton *>(name)));
        button->click();
    }
};

// Reads the notes back through the service instead of trusting the message shown; awaitTask()
// waits for the asynchronous read to finish.
QList<BookmarkModel> savedNotes() { return awaitTask(BookmarkService::instance().getBookmarks()); }
int notesCount() { return int(savedNotes().size()); }

} // namespace

class AgentRoomTest : public QObject {
    Q_OBJECT

private slots:
    void emptyManagerShowsNothing()
    {
        Fixture fx;
        // isVisibleTo(room) looks only at the widgets up to the room, so the result does not
        // depend on the window really being on screen.
        QVERIFY(!fx.room->appBar()->isVisibleTo(fx.room));
        fx.open(1);
        QVERIFY(fx.room->appBar()->isVisibleTo(fx.room));
        QCOMPARE(fx.room->findChild<ZQText *>(QStringLiteral("roomTitle"))->text(), fx.active()->agent.title());
        QCOMPARE(fx.room->stack()->objectName(), QStringLiteral("study-webviews"));
        QCOMPARE(fx.room->stack()->currentWidget()->objectName(), SingleAgentTabWebView::viewKey(*fx.active()));
    }

    void theStripAppearsWithTwoTabs()
    {
        Fixture fx;
        fx.open(1);
        // A QScrollArea holds its widget inside a viewport, so the strip's grandparent is the
        // scroll area. That is the widget hidden while there is one tab, and it is found by name
        // further down.
        QVERIFY(!fx.room->tabStrip()->parentWidget()->parentWidget()->isVisibleTo(fx.room));
        fx.open(2);
        QScrollArea *area = fx.room->findChild<QScrollArea *>(QStringLiteral("roomTabStripArea"));
        QVERIFY(area->isVisibleTo(fx.room));
        QCOMPARE(fx.stripButtons(QStringLiteral("selectTab")).size(), 2);
        const QList<QAbstractButton *> closes = fx.stripButtons(QStringLiteral("closeTab"));
        QCOMPARE(closes.size(), 2);
        // The second close button is matched with the active tab because the assistant opened last
        // is in front.
        QCOMPARE(closes.at(1)->accessibleName(), QStringLiteral("Tutup tab ") + fx.active()->agent.title());
    }

    // Switching and closing never remakes a page: each tab keeps its view and controller.
    void switchingKeepsEveryPage()
    {
        Fixture fx;
        fx.open(3);
        // A copy of the list, holding shared pointers. After the first tab is closed, indexes 1
        // and 2 still mean the same tabs, and the closed session stays alive until the test ends.
        const auto tabs = AgentSessionManager::instance().tabs();
        QList<SingleAgentTabWebView *> views;
        QList<PageController *> pages;
        for (const auto &tab : tabs) {
            views << fx.room->viewFor(tab->id);
            pages << tab->controller.data();
        }
        // Pages made so far. A page that was recreated during switching or closing would raise
        // this count, even if the pointers happened to match.
        const int created = fx.env.web->pages.size();
        fx.stripButtons(QStringLiteral("selectTab")).at(0)->click();
        QCOMPARE(AgentSessionManager::instance().activeIndex(), 0);
        QCOMPARE(fx.room->stack()->currentWidget(), views.at(0));
        QVERIFY(views.at(0)->isActive() && !views.at(2)->isActive());
        fx.stripButtons(QStringLiteral("selectTab")).at(2)->click();
        QCOMPARE(fx.room->stack()->currentWidget(), views.at(2));

        // Closing the first tab through its × keeps the others' views and pages.
        QPointer<SingleAgentTabWebView> closed = views.at(0);
        fx.stripButtons(QStringLiteral("closeTab")).at(0)->click();
        // The QPointer turns null when the view is destroyed, which may take a turn of the event
        // loop, hence the wait.
        QTRY_VERIFY(!closed);
        QCOMPARE(fx.room->viewFor(tabs.at(1)->id), views.at(1));
        QCOMPARE(fx.room->viewFor(tabs.at(2)->id), views.at(2));
        QCOMPARE(tabs.at(1)->controller.data(), pages.at(1));
        QCOMPARE(tabs.at(2)->controller.data(), pages.at(2));
        QCOMPARE(fx.room->stack()->currentWidget(), fx.room->viewFor(fx.active()->id));
        QCOMPARE(fx.env.web->pages.size(), created);
        // Starts at 1 because the first tab has been closed and its page is no longer part of the
        // check.
        for (int i = 1; i < 3; ++i)
            QCOMPARE(Fixture::page(tabs.at(i))->reloads, 0);
    }

    void backHidesTheRoomAndKeepsThePages()
    {
        Fixture fx;
        fx.open(2);
        PageController *first = AgentSessionManager::instance().tabs().at(0)->controller.data();
        fx.room->findChild<RoundIconButton *>(QStringLiteral("roomBack"))->click();
        QVERIFY(!AgentSessionManager::instance().roomOpen());
        QCOMPARE(AgentSessionManager::instance().tabs().size(), 2);
        // Opening an assistant that already has a tab brings the room back with that tab. The same
        // controller pointer shows that the page, and with it the conversation, was kept.
        AgentSessionManager::instance().openAgent(AgentModel::defaultAgents().at(0));
        QVERIFY(AgentSessionManager::instance().roomOpen());
        QCOMPARE(AgentSessionManager::instance().tabs().at(0)->controller.data(), first);
    }

    void theMenuTellsThePage()
    {
        Fixture fx;
        fx.open(1);
        auto tab = fx.active();
        fx.room->openStudyOptions();
        QTRY_VERIFY(fx.room->optionsMenu());
        QVERIFY(tab->menuOpen);
        // The page learns about the menu only through a script, which the fake logs: true when it
        // opens, and false once it has closed.
        QVERIFY(Fixture::page(tab)->evaluated.contains(PageScripts::menuOpenScript(true)));
        // The labels of these five entries are checked in theTextsInEveryLanguage().
        QCOMPARE(fx.room->optionsMenu()->actions().size(), 5);
        // The page asks for the menu to close (a touch on the page).
        emit fx.room->viewFor(tab->id)->bridge()->dismissMenuRequested();
        QTRY_VERIFY(!fx.room->optionsMenu());
        QVERIFY(!tab->menuOpen);
        QVERIFY(Fixture::page(tab)->evaluated.contains(PageScripts::menuOpenScript(false)));
    }

    // ---- copying the conversation

    void copyingSaysSavedOnlyWhenTheNoteWasWritten_data()
    {
        QTest::addColumn<bool>("knownUser");
        QTest::addColumn<bool>("writeFails");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("notes");
        QTest::newRow("saved") << true << false << "Percakapan disalin dan tersimpan ke Catatan." << 1;
        QTest::newRow("no user: copy only") << false << false << "Percakapan disalin." << 0;
        // The clipboard is filled in all three rows; the message differs only in what became of
        // the note.
        QTest::newRow("write failed") << true << true << "Percakapan disalin, tetapi belum tersimpan ke Catatan." << 0;
    }
    void copyingSaysSavedOnlyWhenTheNoteWasWritten()
    {
        QFETCH(bool, knownUser);
        QFETCH(bool, writeFails);
        QFETCH(QString, message);
        QFETCH(int, notes);
        Fixture fx;
        if (knownUser)
            awaitTask(AuthService::establishVerifiedWebUser(QStringLiteral("aisyah@example.com")));
        // Makes the preference store refuse the key that holds this user's notes, so the copy
        // succeeds and the save does not.
        if (writeFails)
            fx.env.preferences->failingKeys.insert(BookmarkService::keyFor(QStringLiteral("web_aisyah@example.com")));
        fx.open(1);
        // The spaces at both ends are deliberate: clipboard, note and note title must all be made
        // from the trimmed text.
        fx.conversation = QStringLiteral("  PERTANYAAN 1\nApa hukum air musta'mal?\n\nJAWABAN 1\nSuci tetapi tidak menyucikan.  ");
        // A known starting text, so that a copy which did nothing cannot pass on leftover
        // clipboard content.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        awaitTask(fx.room->copyConversation(fx.active()));
        QCOMPARE(QGuiApplication::clipboard()->text(), fx.conversation.trimmed());
        QCOMPARE(fx.snackText(), message);
        QCOMPARE(notesCount(), notes);
        // With no notes expected the list is empty, and first() must not be called on it.
        if (notes) {
            const BookmarkModel note = savedNotes().first();
            QCOMPARE(note.fullAnswer(), fx.conversation.trimmed());
            QCOMPARE(note.title(), aiAnswerTitle(fx.conversation.trimmed(), fx.active()->agent.title()));
        }
    }

    void copyingNothingOrTooMuch_data()
    {
        QTest::addColumn<QString>("conversation");
        QTest::addColumn<QString>("message");
        // A page holding only white space counts as empty. The next row is one character over the
        // limit of 200,000.
        QTest::newRow("empty page") << " \n " << "Belum ada percakapan untuk disalin.";
        QTest::newRow("over 200,000 characters") << QString(200001, QLatin1Char('a'))
                                                 << "Jawaban belum bisa disalin. Coba lagi.";
    }
    void copyingNothingOrTooMuch()
    {
        QFETCH(QString, conversation);
        QFETCH(QString, message);
        Fixture fx;
        // A user is signed in so that a missing note can only come from the rejected text, not
        // from having nobody to save it for.
        awaitTask(AuthService::establishVerifiedWebUser(QStringLiteral("aisyah@example.com")));
        fx.open(1);
        fx.conversation = conversation;
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        awaitTask(fx.room->copyConversation(fx.active()));
        QCOMPARE(fx.snackText(), message);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        QCOMPARE(notesCount(), 0);
    }

    // ---- clearing the history

    void clearingTheHistory_data()
    {
        // The column holds QJsonValue so that the JSON type survives: the string "true" must not
        // be accepted in place of the boolean.
        QTest::addColumn<QJsonValue>("answer");
        QTest::addColumn<QString>("message");
        // One text for all unconfirmed outcomes, because the room may claim success only when the
        // page answers exactly true.
        const QString failed = QStringLiteral("Riwayat belum dapat dipastikan terhapus. Periksa kembali obrolan dan coba "
                                              "lagi setelah halaman siap.");
        QTest::newRow("confirmed") << QJsonValue(true) << "Riwayat percakapan dibersihkan.";
        QTest::newRow("no bridge function") << QJsonValue(false) << failed;
        QTest::newRow("truthy but not true") << QJsonValue(QStringLiteral("true")) << failed;
        QTest::newRow("time-out") << QJsonValue(QStringLiteral("throw")) << failed;
    }
    void clearingTheHistory()
    {
        QFETCH(QJsonValue, answer);
        QFETCH(QString, message);
        Fixture fx;
        fx.open(1);
        fx.clearAnswer = answer;
        bool done = false;
        // The lambda captures nothing and takes parameters instead. Its closure dies at the end of
        // this statement, while parameters are copied into the coroutine frame and outlive it. The
        // task is dropped and runs on by itself, so `done` must be awaited before the test leaves
        // the scope that owns it.
        [](AgentMultiTabRoom *room, std::shared_ptr<AgentSessionTab> tab, bool *flag) -> QCoro::Task<void> {
            co_await room->confirmDeleteChatHistory(tab);
            *flag = true;
        }(fx.room, fx.active(), &done);
        QTRY_VERIFY(fx.layer->top());
        QVERIFY(fx.layer->top()->findChild<ZQText *>(QStringLiteral("dialogTitle")));
        QCOMPARE(fx.layer->top()->findChild<ZQText *>(QStringLiteral("dialogTitle"))->text(),
                 QStringLiteral("Hapus riwayat percakapan?"));
        fx.clickInSheet(QStringLiteral("confirmClear"));
        QTRY_VERIFY(done);
        QCOMPARE(fx.snackText(), message);
        // The clear script goes through the asynchronous evaluator, yet it is found here because
        // the fake logs both kinds of call in one list.
        QVERIFY(Fixture::page(fx.active())->evaluated.contains(PageScripts::clearChatBody()));
    }

    void cancellingTheClearLeavesThePageAlone()
    {
        Fixture fx;
        fx.open(1);
        bool done = false;
        [](AgentMultiTabRoom *room, std::shared_ptr<AgentSessionTab> tab, bool *flag) -> QCoro::Task<void> {
            co_await room->confirmDeleteChatHistory(tab);
            *flag = true;
        }(fx.room, fx.active(), &done);
        fx.clickInSheet(QStringLiteral("cancelClear"));
        // Cancelling must finish the coroutine too; without this wait the checks below could run
        // before the room had reacted.
        QTRY_VERIFY(done);
        QVERIFY(!Fixture::page(fx.active())->evaluated.contains(PageScripts::clearChatBody()));
        QVERIFY(fx.snackText().isEmpty());
    }

    // ---- answer language

    void choosingTheAnswerLanguage_data()
    {
        QTest::addColumn<QJsonValue>("answer");
        QTest::addColumn<bool>("applied");
        QTest::addColumn<bool>("settingsOpened");
        // The reply is an object with "ok" and, on failure, a "reason". The reason "menu", or a
        // reply that is no object at all, makes the room open the page's language settings;
        // "not-found" does not.
        QTest::newRow("ok") << QJsonValue(QJsonObject{{QStringLiteral("ok"), true}}) << true << false;
        QTest::newRow("menu") << QJsonValue(QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("reason"), QStringLiteral("menu")}})
                              << false << true;
        QTest::newRow("not found") << QJsonValue(QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("reason"), QStringLiteral("not-found")}})
                                   << false << false;
        QTest::newRow("no map") << QJsonValue(QStringLiteral("ok")) << false << true;
    }
    void choosingTheAnswerLanguage()
    {
        QFETCH(QJsonValue, answer);
        QFETCH(bool, applied);
        QFETCH(bool, settingsOpened);
        Fixture fx;
        fx.open(1);
        fx.languageAnswer = answer;
        const OutputLanguage arabic = *OutputLanguage::byCode(QStringLiteral("ar"));
        const bool result = awaitTask(fx.room->chooseOutputLanguage(fx.active(), arabic));
        QCOMPARE(result, applied);
        QCOMPARE(fx.languageCalls.size(), 1);
        // The page is given the language's aliases, the names it may be listed under there, rather
        // than just the code.
        QCOMPARE(fx.languageCalls.first().value(QStringLiteral("aliases")).toStringList(), arabic.aliases);
        // The choice is stored only after the page confirmed it. A missing key reads as an empty
        // string, which is what the failing rows expect.
        QCOMPARE(fx.env.preferences->values.value(QStringLiteral("zq_output_language")).toString(),
                 applied ? QStringLiteral("ar") : QString());
        QCOMPARE(Fixture::page(fx.active())->evaluated.contains(PageScripts::openLanguageSettingsScript()), settingsOpened);
        QCOMPARE(fx.snackText(), applied ? QStringLiteral("Bahasa jawaban diganti ke العربية.")
                                         : QStringLiteral("Belum berhasil mengganti bahasa. Pilih bahasa di jendela yang terbuka."));
    }

    // The sheet marks the stored code, allows one choice at a time and closes after it.
    void theLanguageSheetTakesOneChoice()
    {
        Fixture fx;
        fx.open(1);
        fx.env.preferences->values.insert(QStringLiteral("zq_output_language"), QStringLiteral("en"));
        // Keeps the first choice running for 50 ms, long enough for the busy state to be checked
        // and a second click to be tried.
        fx.page(fx.active())->evaluationDelayMs = 50;
        bool done = false;
        [](AgentMultiTabRoom *room, std::shared_ptr<AgentSessionTab> tab, bool *flag) -> QCoro::Task<void> {
            co_await room->showOutputLanguage(tab);
            *flag = true;
        }(fx.room, fx.active(), &done);
        OutputLanguageSheet *sheet = nullptr;
        QTRY_VERIFY(fx.layer->top() && (sheet = fx.layer->top()->findChild<OutputLanguageSheet *>()));
        QCOMPARE(sheet->rows().size(), 3);
        // Row 1 is the language stored above, so the mark comes from the preference and not from
        // the row order.
        QVERIFY(!sheet->rows().at(0)->isSelected() && sheet->rows().at(1)->isSelected());
        sheet->rows().at(2)->click();
        QVERIFY(sheet->rows().at(2)->isBusy());
        QVERIFY(!sheet->rows().at(0)->isEnabled());
        sheet->rows().at(0)->click(); // ignored while the first choice runs
        QTRY_VERIFY(done);
        // A single call, and Arabic as the stored code, show that the second click had no effect.
        QCOMPARE(fx.languageCalls.size(), 1);
        QCOMPARE(fx.env.preferences->values.value(QStringLiteral("zq_output_language")).toString(), QStringLiteral("ar"));
        QVERIFY(!fx.layer->top());
    }

    void noStoredLanguageShowsNoCheck()
    {
        Fixture fx;
        QWidget holder;
        // No stored code is passed as nullopt, and the sheet must not fall back to marking a
        // default language.
        OutputLanguageSheet sheet(nullptr, std::nullopt, {});
        for (OutputLanguageRow *row : sheet.rows())
            QVERIFY(!row->isSelected());
        QCOMPARE(sheet.rows().at(2)->language().label, QStringLiteral("العربية"));
    }

    // ---- reading font size

    void theSliderSnapsToSixSteps_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("step");
        // The six steps are 0.15 apart: 0.85, 1.0, 1.15, 1.30, 1.45 and 1.6. A scale of 1.2 is
        // 0.05 from 1.15 and 0.10 from 1.30, so it goes to step 2; 1.25 is the other way round and
        // goes to step 3. Values outside the range land on the end steps.
        QTest::newRow("smallest") << 0.85 << 0;
        QTest::newRow("default") << 1.0 << 1;
        QTest::newRow("off the grid, nearer 1.15") << 1.2 << 2;
        QTest::newRow("off the grid, nearer 1.30") << 1.25 << 3;
        QTest::newRow("below the range") << 0.5 << 0;
        QTest::newRow("above the range") << 3.0 << 5;
    }
    void theSliderSnapsToSixSteps()
    {
        QFETCH(double, scale);
        QFETCH(int, step);
        QCOMPARE(FontScaleSheet::nearestStep(scale), step);
        // Compared loosely because a scale worked out in floating point need not equal the decimal
        // literal bit for bit.
        QVERIFY(qFuzzyCompare(FontScaleSheet::valueAt(5), 1.6));
        QVERIFY(qFuzzyCompare(FontScaleSheet::valueAt(2), 1.15));
    }

    // An off-grid scale is shown at its nearest step and left alone until the
    // slider moves; one move changes every tab, the process and the preference.
    void movingTheSliderChangesEveryTab()
    {
        Fixture fx;
        fx.open(2);
        const auto tabs = AgentSessionManager::instance().tabs();
        fx.active()->fontScale = 1.2;
        fx.room->showFontScaleDialog(fx.active());
        QSlider *slider = nullptr;
        QTRY_VERIFY(fx.layer->top() && (slider = fx.layer->top()->findChild<QSlider *>(QStringLiteral("fontScaleSlider"))));
        // The slider works in whole steps, so 1.2 appears as step 2 while the tab's own scale
        // stays 1.2 and no preference is written.
        QCOMPARE(slider->value(), 2);
        QCOMPARE(slider->minimum(), 0);
        QCOMPARE(slider->maximum(), 5);
        QCOMPARE(fx.active()->fontScale, 1.2);
        QVERIFY(!fx.env.preferences->values.contains(QString::fromLatin1(ConversationFontScale::kPreferenceKey)));
        slider->setValue(4);
        for (const auto &tab : tabs) {
            QVERIFY(qFuzzyCompare(tab->fontScale, 1.45));
            // The script is compared as text, so it is built from valueAt(4) rather than from
            // 1.45, whose digits might be printed differently.
            QVERIFY(Fixture::page(tab)->evaluated.contains(PageScripts::buildFontScaleEvalScript(FontScaleSheet::valueAt(4))));
        }
        QVERIFY(qFuzzyCompare(ConversationFontScale::value(), 1.45));
        // The preference is written asynchronously and has to be waited for, whereas tabs and
        // process value have changed by the time setValue() returns.
        QTRY_VERIFY(fx.env.preferences->values.contains(QString::fromLatin1(ConversationFontScale::kPreferenceKey)));
        QVERIFY(qFuzzyCompare(fx.env.preferences->values.value(QString::fromLatin1(ConversationFontScale::kPreferenceKey)).toDouble(), 1.45));
    }

    // ---- stop generating

    void theStopDialog_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("stopped");
        // "enter" and "escape" are handled separately in the test; the other two actions are
        // object names of the dialog's buttons.
        QTest::newRow("enter at once") << "enter" << true;
        QTest::newRow("keep") << "keepGenerating" << false;
        QTest::newRow("stop") << "stopGenerating" << true;
        QTest::newRow("escape") << "escape" << false;
    }
    void theStopDialog()
    {
        QFETCH(QString, action);
        QFETCH(bool, stopped);
        Fixture fx;
        // Empty until the dialog has been answered, so a "false" can be told apart from no answer
        // yet.
        std::optional<bool> answer;
        [](QWidget *context, std::optional<bool> *out) -> QCoro::Task<void> {
            const bool value = co_await showStopGeneratingDialog(context);
            *out = value;
        }(fx.room, &answer);
        QTRY_VERIFY(fx.layer->top());
        QCOMPARE(fx.layer->top()->findChild<ZQText *>(QStringLiteral("dialogTitle"))->text(), QStringLiteral("Hentikan jawaban?"));
        if (action == QLatin1String("enter")) {
            // Enter goes to the focused widget, so the test waits until the stop button has the
            // focus; this also pins that button as the default.
            QTRY_VERIFY(QApplication::focusWidget() == fx.layer->top()->findChild<QWidget *>(QStringLiteral("stopGenerating")));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        } else if (action == QLatin1String("escape")) {
            // Leaving the dialog without pressing either button must answer false, so that the
            // reply keeps being generated.
            fx.layer->top()->dismiss();
        } else {
            fx.clickInSheet(action);
        }
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(*answer, stopped);
    }

    void theStopDialogComesInOverADarkBarrier()
    {
        Fixture fx;
        [](QWidget *context) -> QCoro::Task<void> { co_await showStopGeneratingDialog(context); }(fx.room);
        QTRY_VERIFY(fx.layer->top());
        AdaptiveSheet *sheet = fx.layer->top();
        // 0.42 × 255 is 107.1, hence an alpha of 107.
        QCOMPARE(sheet->barrierColor(), QColor(0, 0, 0, 107)); // black at 42 %
        QVERIFY(sheet->entrance().has_value());
        QCOMPARE(sheet->entrance()->durationMs, 220);
        QCOMPARE(sheet->entrance()->fromScale, 0.94);
        QCOMPARE(sheet->cornerRadius(), 24);
        QCOMPARE(sheet->maxWidth(), 360);
        QVERIFY(sheet->width() <= 360);
        sheet->dismiss();
        // Waits for the sheet to go, so that the dialog's coroutine does not outlast the fixture.
        QTRY_VERIFY(!fx.layer->top());
    }

    // The card has a thin outline in the dialog border colour, and the
    // barrier says what a click on it does.
    void theStopDialogsCardIsOutlinedAndItsBarrierLabelled_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void theStopDialogsCardIsOutlinedAndItsBarrierLabelled()
    {
        QFETCH(bool, dark);
        Fixture fx;
        // Applied before the dialog is opened, so that the sheet is made under the theme it is
        // compared with.
        AppTheme::applyTo(&fx.root, dark);
        [](QWidget *context) -> QCoro::Task<void> { co_await showStopGeneratingDialog(context); }(fx.room);
        QTRY_VERIFY(fx.layer->top());
        AdaptiveSheet *sheet = fx.layer->top();
        // While a graphics effect is on the sheet, its pixels are not the plain outline and fill
        // colours, so the picture has to wait.
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->graphicsEffect(), 3000);
        const ZQDialogTheme theme = AppTheme::forBrightness(dark).dialog;
        QCOMPARE(sheet->outlineWidth(), 0.8);
        QCOMPARE(sheet->outlineColor(), theme.border);
        // The edge pixel is mostly the outline over the fill.
        const QImage picture = fx.root.grab().toImage();
        // Leftmost pixel at half height, well away from the rounded corners, in the coordinates of
        // the grabbed window.
        const QColor edge = picture.pixelColor(sheet->mapTo(&fx.root, QPoint(0, sheet->height() / 2)));
        const auto near = [](int a, int b) { return std::abs(a - b) <= 12; };
        // An outline 0.8 wide covers about 80 % of the edge pixel. With a fill of 255 and a line
        // of 200, the channel should be 0.2 × 255 + 0.8 × 200 = 211, and anything within 12 of
        // that passes.
        const auto mix = [](int fill, int line) { return qRound(0.2 * fill + 0.8 * line); };
        QVERIFY2(near(edge.red(), mix(theme.fill.red(), theme.border.red()))
                     && near(edge.green(), mix(theme.fill.green(), theme.border.green()))
                     && near(edge.blue(), mix(theme.fill.blue(), theme.border.blue())),
                 qPrintable(edge.name() + QStringLiteral(" at the edge, fill ") + theme.fill.name()));

        // A click on the barrier has the same effect as the keep button, so it carries the same
        // text.
        const QString keep = Loc::tr(TextKeys::stopGeneratingKeep);
        QCOMPARE(fx.layer->accessibleName(), keep);
        // Asks through the accessibility interface as well, since that is the way a screen reader
        // gets the name.
        QAccessibleInterface *barrier = QAccessible::queryAccessibleInterface(fx.layer);
        QVERIFY(barrier);
        QCOMPARE(barrier->text(QAccessible::Name), keep);
        sheet->dismiss();
        QTRY_VERIFY(!fx.layer->top());
        // The layer is shared by all dialogs, so the name must be cleared on closing or the next
        // dialog would inherit it.
        QCOMPARE(fx.layer->accessibleName(), QString());
        // Another dialog names no barrier.
        [](QWidget *context) -> QCoro::Task<void> { co_await confirmClearChatHistory(context); }(fx.room);
        QTRY_VERIFY(fx.layer->top());
        QCOMPARE(fx.layer->accessibleName(), QString());
        fx.layer->top()->dismiss();
        QTRY_VERIFY(!fx.layer->top());
    }

    // The page's own stop button asks through the bridge; only the tab in
    // front may raise the dialog, a background tab is answered "no" at once.
    void thePagesStopRequestAsksOnlyOnTheActiveTab()
    {
        Fixture fx;
        fx.open(2);
        const auto tabs = AgentSessionManager::instance().tabs();
        const auto background = tabs.first() == fx.active() ? tabs.last() : tabs.first();
        // Can be awaited directly because no dialog is involved. For the active tab below that
        // would block, as the answer comes only after a button is pressed.
        QCOMPARE(awaitTask(Fixture::page(background)->callHandlerFromPage(QStringLiteral("zqStopRequested"), {})),
                 QJsonValue(false));
        QVERIFY(!fx.layer->top());

        std::optional<QJsonValue> answer;
        [](FakePageController *page, std::optional<QJsonValue> *out) -> QCoro::Task<void> {
            const QJsonValue value = co_await page->callHandlerFromPage(QStringLiteral("zqStopRequested"), {});
            *out = value;
        }(Fixture::page(fx.active()), &answer);
        fx.clickInSheet(QStringLiteral("stopGenerating"));
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(*answer, QJsonValue(true));
    }

    // ---- texts and layout

    void theTextsInEveryLanguage_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("back");
        QTest::addColumn<QString>("closeTab");
        // The close texts end in a space because the tab's title is appended to them.
        QTest::newRow("id") << "id" << "Kembali ke beranda" << "Tutup tab ";
        QTest::newRow("en") << "en" << "Back to Home" << "Close tab ";
        QTest::newRow("ar") << "ar" << "العودة إلى الرئيسية" << "إغلاق تبويب ";
    }
    void theTextsInEveryLanguage()
    {
        QFETCH(QString, lang);
        QFETCH(QString, back);
        QFETCH(QString, closeTab);
        Fixture fx;
        // Set before the tabs are opened, so that their titles and button texts are made in this
        // language.
        AppConfig::localeNotifier().setValue(lang);
        fx.open(2);
        QCOMPARE(fx.room->findChild<RoundIconButton *>(QStringLiteral("roomBack"))->toolTip(), back);
        QCOMPARE(fx.stripButtons(QStringLiteral("closeTab")).at(0)->accessibleName(),
                 closeTab + AgentSessionManager::instance().tabs().at(0)->agent.title());
        fx.room->openStudyOptions();
        QTRY_VERIFY(fx.room->optionsMenu());
        QStringList labels;
        for (ZQText *text : fx.room->optionsMenu()->findChildren<ZQText *>())
            labels << text->text();
        QVERIFY(labels.contains(Loc::tr(TextKeys::outputLanguage)));
        QVERIFY(labels.contains(Loc::tr(TextKeys::clearChatHistory)));
        QVERIFY(labels.contains(AppCopy::copyConversationAction()));
        QVERIFY(labels.contains(Loc::tr(TextKeys::aiHelpTitle)));
        QVERIFY(labels.contains(Loc::tr(TextKeys::fontSizeLabel)));
        fx.room->optionsMenu()->close();
    }

    // A tab's title reads in the interface's direction: a title that begins
    // with "AI" shows "AI" next to the chip's icon, at the start side, in
    // Arabic too (not at the far end, as a left-to-right line would).
    void tabChipsFollowTheInterfaceDirection_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::newRow("en") << "en";
        QTest::newRow("ar") << "ar";
    }
    void tabChipsFollowTheInterfaceDirection()
    {
        QFETCH(QString, lang);
        Fixture fx;
        AppConfig::localeNotifier().setValue(lang);
        const bool rtl = lang == QLatin1String("ar");
        // As the window is in the application.
        fx.root.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        fx.open(2);
        QAbstractButton *chip = fx.stripButtons(QStringLiteral("selectTab")).value(0);
        QVERIFY(chip);
        QCOMPARE(chip->layoutDirection(), rtl ? Qt::RightToLeft : Qt::LeftToRight);
        const QSize size(160, 32);
        // Draws the same chip at the same size with another text, so that two pictures can differ
        // only through the label.
        const auto picture = [&](const QString &title) {
            chip->setText(title);
            chip->setFixedSize(size);
            return chip->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        };
        // If "AI" stands at the start side, the strip beside the icon looks the same whether or
        // not Arabic text follows it. With the wrong direction the longer title would put other
        // letters there.
        const QImage both = picture(QStringLiteral("AI فقه الشافعي"));
        const QImage ai = picture(QStringLiteral("AI"));
        // The strip of label next to the icon: 10 px from where the label starts.
        const int start = rtl ? size.width() - 29 - 10 : 29;
        int inked = 0, differing = 0;
        for (int x = start; x < start + 10; ++x) {
            for (int y = 0; y < size.height(); ++y) {
                const QColor a = both.pixelColor(x, y), b = ai.pixelColor(x, y);
                // The corner pixel serves as the background colour. Counting pixels that differ
                // from it proves there is text in the strip, since two blank strips would match as
                // well.
                inked += a != both.pixelColor(0, 0) ? 1 : 0;
                differing += std::abs(a.lightness() - b.lightness()) > 48 ? 1 : 0;
            }
        }
        QVERIFY2(inked > 10, qPrintable(QString::number(inked)));
        // Allows 2 of the 320 pixels to differ, and a pixel counts only when its lightness is off
        // by more than 48, so slight smoothing differences do not fail the test.
        QVERIFY2(differing <= 2, qPrintable(QString::number(differing)));
    }

    void theRoomLaysOutInEveryLanguage()
    {
        TestEnvironment env;
        SingleAgentTabWebView::Timings t;
        // Ten minutes, so that no readiness poll comes due while the layouts are being measured;
        // the cover fade is switched off for the same reason.
        t.readinessPollMs = 600000;
        t.coverFadeMs = 0;
        SingleAgentTabWebView::setTimingsForTests(t);
        SingleAgentTabWebView::Services s;
        // Hands out one fixed address, so the tabs get a notebook without a network. The inner
        // lambda is the coroutine and captures nothing, so it can outlive the call.
        s.fetchAgentUrl = [](QString, std::optional<UserModel>, bool, AgentService::UrlUpdated) -> QCoro::Task<QString> {
            return []() -> QCoro::Task<QString> { co_return QStringLiteral("https://notebook.provider.test/notebook/n"); }();
        };
        SingleAgentTabWebView::setServicesForTests(s);
        // Opened before any room exists: the layout check builds its own rooms, and each of them
        // has to pick up these five tabs when it is constructed.
        for (const AgentModel &agent : AgentModel::defaultAgents().mid(0, 5))
            AgentSessionManager::instance().openAgent(agent);
        ZQ_VERIFY_LAYOUT(LayoutCheck::inEveryLanguage([](QWidget *host) { return new AgentMultiTabRoom(host); }));
        // There is no Fixture here to do this, and the rooms made by the check must be gone before
        // the sessions are.
        AgentSessionManager::resetForTests();
    }
};

// Provides main() with a QApplication, which the widgets need; the moc output follows because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(AgentRoomTest)
#include "agent_room_test.moc"
