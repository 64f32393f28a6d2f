#include "account_fixture.h"
#include "core/app_config.h"
#include "core/navigator.h"
#include "assembly/zarqelin_app.h"
#include "coro_test.h"
#include "instant_tab_views.h"
#include "sample_notes.h"
#include "screens/dashboard_screen.h"
#include "screens/main_shell_screen.h"
#include "screens/research_library_loader.h"
#include "screens/zarqelin_book_library_page.h"
#include "core/design/zq_text_field.h"
#include "models/agent_model.h"
#include "services/agent_session_manager.h"
#include "core/motion/motion_clock.h"
#include "widgets/zq_active_fade.h"
#include "widgets/zq_ink_card.h"
#include "xvfb_server.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QTest>

// What a user sees of the signed-in shell on a real X server: after each page
// switch, the X server's picture of the window must be the window's own
// rendering. (The offscreen snapshots render the window afresh and cannot
// show pixels that a repaint left behind.)
namespace {

XvfbServer *g_server = nullptr;
QString g_serverProblem;

// Pixels whose colour differs by more than a rounding step.
int differingPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *pa = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *pb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (std::abs(qRed(pa[x]) - qRed(pb[x])) > 8 || std::abs(qGreen(pa[x]) - qGreen(pb[x])) > 8
                || std::abs(qBlue(pa[x]) - qBlue(pb[x])) > 8)
                ++differing;
        }
    }
    return differing;
}

struct Shell {
    AccountFixture fx;
    std::unique_ptr<ZarqelinApp> app;

    Shell()
    {
        AppConfig::localeNotifier().setValue(QStringLiteral("id"));
        Navigator::setTransitionMsForTests(1);
        useInstantTabViews();
        SampleNotes::store(*fx.env.preferences, SampleNotes::all(), QStringLiteral("web_ana@mail.test"));
        awaitTask(AuthService::establishVerifiedWebUser(QStringLiteral("ana@mail.test")));
        app = std::make_unique<ZarqelinApp>();
        app->setGeometry(40, 0, 1000, 900);
        app->show();
        app->navigator()->replaceAllNamed(QStringLiteral("/dashboard"));
    }
    ~Shell()
    {
        app.reset();
        AgentSessionManager::resetForTests();
    }
    MainShellScreen *shell() const { return qobject_cast<MainShellScreen *>(app->navigator()->currentPage()); }
    // The top page shown, no route transition and no page fade running.
    bool settled() const
    {
        QWidget *top = app->navigator()->currentPage();
        if (!top || !top->isVisible() || app->navigator()->transitionRunning())
            return false;
        const QList<ZQActiveFade *> fades = app->findChildren<ZQActiveFade *>();
        return std::none_of(fades.begin(), fades.end(), [](ZQActiveFade *f) { return f->clock()->isRunning(); });
    }

    // The X server's picture of the window against the window's own
    // rendering, once the page settled. The window is given a moment to
    // reach the server; a picture that stays wrong fails with both saved.
    void expectScreenShowsWindow(const QString &step)
    {
        QVERIFY2(QTest::qWaitFor([this] { return settled(); }, 5000), qPrintable(step));
        const QPoint origin = app->mapToGlobal(QPoint(0, 0));
        QImage shown;
        QImage own;
        int differing = 0;
        const bool same = QTest::qWaitFor([&] {
            own = app->grab().toImage().convertToFormat(QImage::Format_RGB32);
            shown = app->screen()->grabWindow(0, origin.x(), origin.y(), app->width(), app->height())
                        .toImage()
                        .convertToFormat(QImage::Format_RGB32);
            differing = differingPixels(own, shown);
            // A blinking caret or an antialiased edge may differ; a page
            // left behind differs in tens of thousands of pixels.
            return differing <= 200;
        }, 2000);
        if (same)
            return;
        const QString folder = QDir::temp().filePath(QStringLiteral("zq_shell_screen_picture"));
        QDir().mkpath(folder);
        own.save(QDir(folder).filePath(step + QStringLiteral("_window.png")));
        shown.save(QDir(folder).filePath(step + QStringLiteral("_screen.png")));
        QFAIL(qPrintable(QStringLiteral("%1: the screen differs from the window in %2 pixels (pictures in %3)")
                             .arg(step)
                             .arg(differing)
                             .arg(folder)));
    }
};

} // namespace

class ShellScreenPictureTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!g_server)
            QSKIP(qPrintable(g_serverProblem));
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    }

    void pageSwitchesReachTheScreen()
    {
        Shell s;
        QVERIFY(QTest::qWaitForWindowExposed(s.app.get()));
        QTRY_VERIFY(s.shell());
        // Every page, from every other one, and back.
        const QList<std::pair<QString, int>> steps = {
            {QStringLiteral("home"), MainShellScreen::Home},         {QStringLiteral("assistants"), MainShellScreen::Assistants},
            {QStringLiteral("notes"), MainShellScreen::Saved},       {QStringLiteral("settings"), MainShellScreen::Settings},
            {QStringLiteral("assistants_again"), MainShellScreen::Assistants}, {QStringLiteral("home_again"), MainShellScreen::Home},
            {QStringLiteral("notes_again"), MainShellScreen::Saved}, {QStringLiteral("home_last"), MainShellScreen::Home},
        };
        for (const auto &[name, tab] : steps) {
            s.shell()->onTabSelected(tab);
            s.expectScreenShowsWindow(name);
        }

        // A field tile of the home page opens that field's assistants.
        auto *home = qobject_cast<DashboardScreen *>(s.shell()->currentPage());
        QVERIFY(home);
        ZQInkCard *tile = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (tile = home->findChild<ZQInkCard *>(QStringLiteral("field_hadith"))); }, 5000));
        QTest::mouseClick(tile, Qt::LeftButton);
        QTRY_COMPARE(s.shell()->currentIndex(), int(MainShellScreen::Assistants));
        s.expectScreenShowsWindow(QStringLiteral("field_tile"));

        // A research library whose search finds nothing shows its empty state.
        auto opened = showResearchLibrary(s.shell(), AgentModel::defaultAgents().at(1));
        ZarqelinBookLibraryPage *library = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (library = s.app->findChild<ZarqelinBookLibraryPage *>()) && library->isVisible(); }, 10000));
        QVERIFY(QTest::qWaitFor([&] { return !s.app->navigator()->transitionRunning(); }, 5000));
        library->searchField()->lineEdit()->insert(QStringLiteral("Nawawi"));
        QTest::qWait(400);
        s.expectScreenShowsWindow(QStringLiteral("library_without_results"));
    }
};

int main(int argc, char **argv)
{
    // The X server comes first: the application connects to it when made.
    XvfbServer server;
    if (server.start(QStringLiteral("1440x1000"), &g_serverProblem)) {
        server.useForQt();
        g_server = &server;
    }
    QApplication app(argc, argv);
    ShellScreenPictureTest test;
    const int result = QTest::qExec(&test, argc, argv);
    return result;
}

#include "shell_screen_picture_test.moc"
