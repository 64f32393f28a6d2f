// Every dialog and sheet of the application keeps the keyboard: Tab and
// Shift+Tab go round its own controls only, each control shows that it has
// the focus (in the light and the dark theme), nothing behind the barrier
// takes the focus or the typing, and the focus goes back where it was when
// the dialog closes.
#include "app_stage.h"
#include "base/detached.h"
#include "core/app_config.h"
#include "coro_test.h"
#include "focus_check.h"
#include "core/navigator.h"
#include "models/agent_model.h"
#include "models/bookmark_model.h"
#include "sample_notes.h"
#include "screens/book_catalog_screen.h"
#include "screens/note_reader_screen.h"
#include "screens/profile_screen.h"
#include "services/auth_service.h"
#include "services/update/update_info.h"
#include "services/update/update_service.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/ai_trouble_sheet.h"
#include "widgets/catalog/tahqiq_khazanah_dialog.h"
#include "widgets/dual_calendar.h"
#include "widgets/google_auth/google_auth_dialogs.h"
#include "widgets/legal_document_sheet.h"
#include "widgets/login_guidance.h"
#include "widgets/room/room_sheets.h"
#include "widgets/specialists/tab_limit_dialog.h"
#include "widgets/update/update_ready_dialog.h"
#include "widgets/vavezedaze_ai_picker.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <map>

namespace {

// An unknown id gives back a default-constructed model instead of stopping the test, so an id used
// by the openers must match one in the built-in list exactly.
AgentModel builtIn(const QString &id)
{
    for (const AgentModel &a : AgentModel::defaultAgents())
        if (a.agentId == id)
            return a;
    return {};
}

// A screen over the whole stage page, as a route would show it.
template<typename W>
W *cover(AppStage &stage, W *screen)
{
    // Parenting hands ownership to the stage page, which is why the openers can create screens
    // with a bare new. It also hides the widget, so show() has to come after it.
    screen->setParent(stage.page);
    // No layout places the screen, so it takes the page's size as it is now and would not follow a
    // later resize.
    screen->setGeometry(stage.page->rect());
    screen->show();
    return screen;
}

// Throws away a task's answer so that it can be run detached as a task without a result. The task
// is taken by value: it moves into the coroutine's frame and lives there until the dialog has
// answered.
QCoro::Task<void> dropped(QCoro::Task<bool> task) { co_await std::move(task); }
template<typename T>
QCoro::Task<void> dropped(QCoro::Task<std::optional<T>> task)
{
    // This overload serves sheets that may close without a value; here both outcomes are dropped
    // alike.
    co_await std::move(task);
}

// Each dialog and sheet, opened the way the application opens it.
using Opener = std::function<void(AppStage &)>;
// Maps a dialog's name to the code that opens it. The names are the contract with the test rows: a
// row whose name has no entry makes at() throw.
const std::map<QString, Opener> &openers()
{
    // Built once, on the first call. The openers capture nothing and get the stage as an argument,
    // so the same map serves a fresh stage in every row.
    static const std::map<QString, Opener> all{
        {"delete note", [](AppStage &s) { zq::runDetached(cover(s, new NoteReaderScreen(SampleNotes::personalNote()))->remove()); }},
        {"tab limit", [](AppStage &s) { zq::runDetached(dropped(TabLimitDialog::ask(s.page, "AI Hadis", "AI Tafsir"))); }},
        {"stop generating", [](AppStage &s) { zq::runDetached(dropped(showStopGeneratingDialog(s.page))); }},
        {"clear chat history", [](AppStage &s) { zq::runDetached(dropped(confirmClearChatHistory(s.page))); }},
        {"answer language",
         [](AppStage &s) {
             // The test closes this sheet without picking a language, so the callback simply
             // answers true and stores nothing.
             zq::runDetached(showOutputLanguageSheet(s.page, QStringLiteral("id"),
                                                     [](OutputLanguage) -> QCoro::Task<bool> { co_return true; }));
         }},
        {"reading font size",
         [](AppStage &s) {
             AdaptiveSheetBuilder build = [](AdaptiveSheet *sheet) -> QWidget * { return new FontScaleSheet(1.0, {}, sheet); };
             zq::runDetached(dropped(showAdaptiveSheetValue(s.page, std::move(build))));
         }},
        {"trouble help", [](AppStage &s) { zq::runDetached(showAiTroubleSheet(s.page, {})); }},
        {"sign-in guidance", [](AppStage &s) { zq::runDetached(LoginGuidance::showDetails(s.page)); }},
        {"legal document", [](AppStage &s) { zq::runDetached(LegalDocumentSheet::open(s.page, LegalDocumentId::privacy)); }},
        {"coming soon", [](AppStage &s) { zq::runDetached(TahqiqKhazanahDialog::show(s.page, builtIn("tafsir"))); }},
        {"update ready",
         [](AppStage &s) {
             // The service is put into its ready state by hand before the dialog is shown, because
             // the dialog is given the service and not the update itself. The service is one
             // shared instance, so this state stays after the row ends.
             UpdateInfo info;
             info.version = QStringLiteral("1.4.0");
             info.build = 42;
             info.notes = QStringLiteral("Catatan riset kini tersinkron lebih cepat.");
             UpdateService::instance().setStateForTests(UpdateStatus::readyToInstall,
                                                        info.copyWith(true, QStringLiteral("/nonexistent/Z.dmg"), 1.0), std::nullopt);
             zq::runDetached(UpdateReadyDialog::show(s.page, &UpdateService::instance()));
         }},
        {"sub-assistant picker",
         [](AppStage &s) {
             // Dereferencing relies on this built-in agent having sub-assistants; the default
             // model returned for an unknown id would not do here.
             zq::runDetached(VavezedazeAiPicker::show(s.page, *builtIn("fiqh_vavezedaze").subAgents, {}, {}));
         }},
        {"calendar method", [](AppStage &s) { cover(s, new DualCalendar)->showMethodInfo(); }},
        {"catalogue filters",
         [](AppStage &s) {
             // The catalogue is reached through its route, with the agent as argument, and loads
             // while events run. The filter sheet is asked for only after loading has ended. If
             // the wait fails, the macro leaves just this lambda, and the calling test goes on to
             // wait for a sheet.
             s.app->navigator()->pushReplacementNamed(QStringLiteral("/catalog"), QVariant::fromValue(builtIn("fiqh_hanafi")));
             auto *screen = qobject_cast<BookCatalogScreen *>(s.app->navigator()->currentPage());
             QTRY_VERIFY(screen && !screen->isLoading());
             zq::runDetached(screen->showFilterSheet());
         }},
        {"cancel sign-in", [](AppStage &s) { zq::runDetached(dropped(GoogleAuthDialogs::confirmCancel(s.page))); }},
        {"same account",
         [](AppStage &s) { zq::runDetached(dropped(GoogleAuthDialogs::confirmSameAccount(s.page, "ana@mail.test"))); }},
        {"account mismatch",
         [](AppStage &s) {
             zq::runDetached(dropped(GoogleAuthDialogs::accountMismatch(s.page, "abdullah@gmail.com", "ana@mail.test")));
         }},
        {"sign-in help", [](AppStage &s) { zq::runDetached(dropped(GoogleAuthDialogs::signInHelp(s.page))); }},
        {"sign out", [](AppStage &s) { zq::runDetached(cover(s, new ProfileScreen)->logout()); }},
        {"delete account", [](AppStage &s) { zq::runDetached(cover(s, new ProfileScreen)->deleteAccount()); }},
        {"about", [](AppStage &s) { cover(s, new ProfileScreen)->showAboutModal(); }},
        {"logo", [](AppStage &s) { cover(s, new ProfileScreen)->showLogoPhilosophy(); }},
    };
    return all;
}

} // namespace

// Every row builds its own stage, but the theme, the signed-in user and the update service are
// shared by the whole process, so a row sets what it depends on before it opens its dialog.
class ModalKeyboardTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before each row. Route changes take 1 ms, so waits are not spent on page transitions.
    void init() { Navigator::setTransitionMsForTests(1); }

    void everyDialogKeepsTheKeyboard_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("stops"); // the controls Tab reaches
        // The counts are exact in both directions. With 2 given for a dialog of 3 controls, the
        // third Tab lands on a new control instead of the first; with 4 given, the fourth Tab
        // comes back early. A count of 0 means that the modal layer itself holds the focus.
        const QList<std::pair<const char *, int>> rows{
            {"delete note", 2},       {"tab limit", 2},          {"stop generating", 2},   {"clear chat history", 2},
            {"answer language", 3},   {"reading font size", 1},  {"trouble help", 1},      {"sign-in guidance", 2},
            {"legal document", 3},    {"coming soon", 1},        {"update ready", 2},      {"sub-assistant picker", 5},
            {"calendar method", 1},   {"catalogue filters", 12}, {"cancel sign-in", 2},    {"same account", 2},
            {"account mismatch", 2},  {"sign-in help", 2},       {"sign out", 2},          {"delete account", 2},
            {"about", 5},             {"logo", 0},
        };
        for (const auto &[name, stops] : rows)
            for (const bool dark : {false, true})
                QTest::addRow("%s, %s", name, dark ? "dark" : "light") << QString::fromLatin1(name) << dark << stops;
    }
    void everyDialogKeepsTheKeyboard()
    {
        QFETCH(QString, dialog);
        QFETCH(bool, dark);
        QFETCH(int, stops);
        AppStage stage(QStringLiteral("id"), QSize(900, 820));
        AppConfig::themeNotifier().setValue(dark ? ThemeMode::Dark : ThemeMode::Light);
        // The user has to be signed in before the opener creates the profile screen.
        if (dialog == QLatin1String("sign out") || dialog == QLatin1String("delete account"))
            awaitTask(AuthService::establishVerifiedWebUser(QStringLiteral("ana@mail.test")));
        ModalLayer *layer = stage.app->modalLayer();
        // What lies behind the barrier: a search field with the focus.
        auto *field = new QLineEdit(stage.page);
        field->setObjectName(QStringLiteral("behindField"));
        field->setGeometry(10, 10, 200, 30);
        auto *button = new QPushButton(QStringLiteral("Behind"), stage.page);
        button->setGeometry(220, 10, 100, 30);
        field->show();
        button->show();
        stage.app->activateWindow();
        // Qt reports no focus widget while the window is inactive, so every later focus check
        // depends on this wait.
        QVERIFY(QTest::qWaitForWindowActive(stage.app.get()));
        field->setFocus(Qt::OtherFocusReason);

        // Where the focus was when the dialog came: the field, or what a
        // screen under the dialog took as it showed.
        QPointer<QWidget> before = field;
        // The pointer is guarded because a recorded widget may be destroyed before the end.
        // Recording stops once the sheet is up, so focus moves inside the dialog cannot replace
        // the place to return to.
        const QMetaObject::Connection watch =
            connect(qApp, &QApplication::focusChanged, this, [&](QWidget *, QWidget *now) {
                if (now && !stage.sheet() && now != layer && !layer->isAncestorOf(now))
                    before = now;
            });
        openers().at(dialog)(stage);
        QTRY_VERIFY(stage.sheet());
        disconnect(watch);
        AdaptiveSheet *sheet = stage.sheet();
        // A graphics effect changes how a widget is drawn, so the focus look is judged only once
        // the sheet has none.
        QTRY_VERIFY(!sheet->graphicsEffect());
        QTest::qWait(30); // content that takes the focus does so in the next turn
        QWindow *window = stage.app->windowHandle();
        QVERIFY(before);

        // Starting from the layer makes the first Tab enter at the start of the order, whatever
        // control the dialog focused when it opened.
        layer->setFocus(Qt::OtherFocusReason);
        QList<QWidget *> cycle;
        // The first round records the order, the second must repeat it, and one more Tab returns
        // to the first control, where the way back begins. With 2 controls the five presses give
        // A, B, A, B, A.
        for (int i = 0; i < 2 * stops + 1; ++i) {
            // The key goes to the window, not to a widget, so Qt delivers it to whatever holds the
            // focus, as with a real key.
            QTest::keyClick(window, Qt::Key_Tab);
            QWidget *focused = QApplication::focusWidget();
            if (stops == 0) { // nothing to reach: the keys stay with the dialog
                QCOMPARE(focused, layer);
                continue;
            }
            QVERIFY2(focused && sheet->isAncestorOf(focused),
                     qPrintable(QStringLiteral("Tab %1 reached %2").arg(i + 1).arg(FocusCheck::describe(focused))));
            if (i < stops) {
                QVERIFY2(!cycle.contains(focused), qPrintable(QStringLiteral("Tab %1 came back to %2 early")
                                                                  .arg(i + 1)
                                                                  .arg(FocusCheck::describe(focused))));
                cycle << focused;
                // Gives the control a moment to repaint with its focus look before that is
                // checked.
                QTest::qWait(10);
                QString seen;
                QVERIFY2(FocusCheck::showsFocus(stage.app.get(), focused, &seen, sheet->geometry()),
                         qPrintable(seen));
            } else {
                QCOMPARE(focused, cycle.at(i % stops));
            }
        }
        // Shift+Tab goes round the same way back.
        for (int i = 1; i <= stops; ++i) {
            QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
            // A remainder of a negative number is negative or zero in C++, hence the added count.
            // With 3 controls the indexes are 2, 1, 0, so the walk ends on the first one.
            QCOMPARE(QApplication::focusWidget(), cycle.at(((-i) % stops + stops) % stops));
        }

        // Typing stays in the dialog; the page cannot take the keyboard back.
        QTest::keyClick(window, Qt::Key_X);
        QVERIFY(field->text().isEmpty());
        field->setFocus(Qt::OtherFocusReason);
        // The backward walk ended on the first control, and the field's request must not move the
        // focus from there.
        QCOMPARE(QApplication::focusWidget(), stops ? cycle.first() : layer);

        // Closed, the dialog hands the focus back.
        sheet->dismiss();
        QTRY_VERIFY(!stage.sheet());
        // The focus may come back a little after the sheet is gone, so this waits too.
        QTRY_COMPARE(QApplication::focusWidget(), before.data());
        // The theme is shared by the process, and the Arabic test does not set one itself.
        AppConfig::themeNotifier().setValue(ThemeMode::Light);
    }

    // Arabic mirrors the dialog, not the order of Tab: it still goes from
    // the first control to the next, now drawn to its left.
    void tabKeepsTheLogicalOrderInArabic_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("id") << "id";
        QTest::newRow("ar") << "ar";
    }
    void tabKeepsTheLogicalOrderInArabic()
    {
        QFETCH(QString, language);
        AppStage stage(language, QSize(900, 820));
        stage.app->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(stage.app.get()));
        openers().at(QStringLiteral("delete note"))(stage);
        QTRY_VERIFY(stage.sheet());
        QWindow *window = stage.app->windowHandle();
        QTest::keyClick(window, Qt::Key_Tab);
        QWidget *first = QApplication::focusWidget();
        QTest::keyClick(window, Qt::Key_Tab);
        QWidget *second = QApplication::focusWidget();
        QVERIFY(first && second);
        // The names pin the logical order, which has to be the same in both languages.
        QCOMPARE(first->objectName(), QStringLiteral("cancelDelete"));
        QCOMPARE(second->objectName(), QStringLiteral("confirmDelete"));
        // Both left edges are mapped to the application window, because positions in different
        // parents cannot be compared. Indonesian must give false and Arabic true, so a layout that
        // never mirrors fails, and so does one that always does.
        const bool secondOnTheLeft = second->mapTo(stage.app.get(), QPoint(0, 0)).x() < first->mapTo(stage.app.get(), QPoint(0, 0)).x();
        QCOMPARE(secondOnTheLeft, language == QLatin1String("ar"));
        stage.sheet()->dismiss();
        QTRY_VERIFY(!stage.sheet());
    }
};

QTEST_MAIN(ModalKeyboardTest)
#include "modal_keyboard_test.moc"
