/*
 * Checks the way from a route name to a visible page. RouteTable::resolve turns a name and an
 * argument into a RouteTarget, Navigator stacks the page built for it and runs the transition, and
 * NavigationGuard refuses a repeated push before it gets that far. Further tests cover a page that
 * fails to build and the root view, which follows language and theme. The page builder, transition
 * length and guard window are set through static functions instead of on one navigator, so a test
 * sets what it needs before it pushes.
 */
#include "core/app_config.h"
#include "core/app_frame.h"
#include "core/navigation_guard.h"
#include "core/navigator.h"
#include "assembly/route_table.h"
#include "core/route_transition_overlay.h"
#include "assembly/zarqelin_app.h"
#include "models/canonical_book_presentation.h"
#include "coro_test.h"
#include "test_environment.h"
#include "core/design/zq_text.h"
#include "core/loc.h"
#include "widgets/release_error_surface.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QVBoxLayout>

#include <stdexcept>

// A record the route table only recognises by its type.
struct AgentModel {
    QString agentId;
};
// Lets the record travel in a QVariant, the form in which routes take arguments. The macro has to
// stand outside any namespace, hence its place above the unnamed one.
Q_DECLARE_METATYPE(AgentModel)

namespace {
// A screen whose layout gives up the first time it is laid out.
class FailingLayout : public QVBoxLayout {
public:
    using QVBoxLayout::QVBoxLayout;
    // Throws when the geometry is applied, after the page's construction has ended, so this
    // failure comes later than one in the builder.
    void setGeometry(const QRect &) override { throw std::runtime_error("the list could not be measured"); }
};

// A navigator in a window beside a button: the rest of the window. The home
// route is a plain page; the settings route fails as the row asks.
struct FailingRouteWindow {
    // Comes first because the initialisers of the button and the navigator take its address as
    // their parent. As children they are deleted with it.
    QWidget window;
    QPushButton *other = new QPushButton(QStringLiteral("other"), &window);
    Navigator *nav = new Navigator(&window);
    int otherClicks = 0;

    explicit FailingRouteWindow(bool inBuilder)
    {
        // Gives a page named home for Splash, a failure for Profile and nullptr for other screens.
        // It is installed before the first push, since it supplies the pages.
        RouteTable::setBuilderForTests([inBuilder](const RouteTarget &target) -> QWidget * {
            if (target.screen == RouteScreen::Splash) {
                auto *home = new QWidget;
                home->setObjectName(QStringLiteral("home"));
                return home;
            }
            if (target.screen != RouteScreen::Profile)
                return nullptr;
            // Fails before a widget exists. The branch below returns a complete widget whose first
            // layout pass throws instead.
            if (inBuilder)
                throw std::runtime_error("the settings could not be read");
            auto *screen = new QWidget;
            auto *layout = new FailingLayout(screen);
            layout->addWidget(new QWidget(screen));
            return screen;
        });
        auto *column = new QVBoxLayout(&window);
        column->addWidget(other);
        column->addWidget(nav, 1);
        // The count later shows that clicks beside the navigator still arrive after a page has
        // failed.
        QObject::connect(other, &QPushButton::clicked, other, [this] { ++otherClicks; });
        window.resize(320, 480);
        // Shown before a push, since the layout failure needs a page that really gets laid out.
        window.show();
    }
};
} // namespace

class RouteTableTest : public QObject {
    Q_OBJECT
private slots:
    // The meaning of detail depends on the screen: the next route for Language and Onboarding, the
    // field id for Specialists, the purpose for GoogleSessionAuth, and a mark of the accepted
    // arguments for Catalog and BookDetail. An argument of the wrong type is no error; it is
    // ignored and the default applies.
    void resolvesNamesAndArguments_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<int>("screen");
        QTest::addColumn<QString>("detail");
        const QVariant none;
        QTest::newRow("splash") << "/" << none << int(RouteScreen::Splash) << "";
        QTest::newRow("login") << "/login" << none << int(RouteScreen::Login) << "";
        // Without a text argument the next route is /login. The number 5 two rows down counts as
        // no argument.
        QTest::newRow("language default next") << "/language" << none << int(RouteScreen::Language) << "/login";
        QTest::newRow("language next") << "/language" << QVariant("/onboarding") << int(RouteScreen::Language)
                                       << "/onboarding";
        QTest::newRow("language number") << "/language" << QVariant(5) << int(RouteScreen::Language) << "/login";
        QTest::newRow("onboarding next") << "/onboarding" << QVariant("/dashboard") << int(RouteScreen::Onboarding)
                                         << "/dashboard";
        QTest::newRow("dashboard") << "/dashboard" << none << int(RouteScreen::MainShell) << "";
        QTest::newRow("agent") << "/agent" << none << int(RouteScreen::MainShell) << "";
        QTest::newRow("specialists by id") << "/specialists" << QVariant("hadith") << int(RouteScreen::Specialists)
                                           << "hadith";
        // An id that names no field still opens the specialists screen, just with no field chosen;
        // a number does the same.
        QTest::newRow("specialists unknown id") << "/specialists" << QVariant("physics")
                                                << int(RouteScreen::Specialists) << "";
        QTest::newRow("specialists number") << "/specialists" << QVariant(3) << int(RouteScreen::Specialists) << "";
        // The argument may also be the field itself instead of its id. byId is dereferenced here,
        // so tafsir has to be in the field list.
        QTest::newRow("specialists field")
            << "/specialists" << QVariant::fromValue(*FieldModel::byId(QStringLiteral("tafsir")))
            << int(RouteScreen::Specialists) << "tafsir";
        QTest::newRow("bookmarks") << "/bookmarks" << none << int(RouteScreen::Bookmarks) << "";
        QTest::newRow("profile") << "/profile" << none << int(RouteScreen::Profile) << "";
        // The text aiRoom is not the enum value of that name, so the default appEntry stays. The
        // typed value in the next row does switch the purpose.
        QTest::newRow("google default purpose") << "/google_session_auth" << QVariant("aiRoom")
                                                << int(RouteScreen::GoogleSessionAuth) << "appEntry";
        QTest::newRow("google room purpose")
            << "/google_session_auth" << QVariant::fromValue(GoogleConnectionPurpose::aiRoom)
            << int(RouteScreen::GoogleSessionAuth) << "aiRoom";
        QTest::newRow("catalog with agent") << "/catalog" << QVariant::fromValue(AgentModel{"tafsir"})
                                            << int(RouteScreen::Catalog) << "agent";
        QTest::newRow("catalog with text") << "/catalog" << QVariant("tafsir") << int(RouteScreen::Catalog) << "";
        QTest::newRow("book detail, book") << "/book_detail" << QVariant::fromValue(CanonicalBookPresentation("x", "x", ""))
                                           << int(RouteScreen::BookDetail) << "book";
        // The map form carries its parts under the keys book and agent. The book is required, the
        // agent optional.
        QVariantMap bookOnly{{"book", QVariant::fromValue(CanonicalBookPresentation("x", "x", ""))}};
        QTest::newRow("book detail, map without agent") << "/book_detail" << QVariant(bookOnly)
                                                        << int(RouteScreen::BookDetail) << "book";
        // Works on a copy, so that bookOnly stays without an agent and can serve as the base for
        // wrongAgent below.
        QVariantMap both = bookOnly;
        both.insert("agent", QVariant::fromValue(AgentModel{"fiqh_syafii"}));
        QTest::newRow("book detail, map with agent") << "/book_detail" << QVariant(both)
                                                     << int(RouteScreen::BookDetail) << "book+agent";
        QVariantMap wrongAgent = bookOnly;
        // An agent given as text has the wrong type: it is dropped and the book still opens.
        wrongAgent.insert("agent", QStringLiteral("fiqh_syafii"));
        QTest::newRow("book detail, agent as text") << "/book_detail" << QVariant(wrongAgent)
                                                    << int(RouteScreen::BookDetail) << "book";
        // Without a book the route falls back to the catalog, and the agent is not passed on: the
        // empty detail stands for a catalog with no agent.
        QTest::newRow("book detail, map without book")
            << "/book_detail" << QVariant(QVariantMap{{"agent", QVariant::fromValue(AgentModel{"a"})}})
            << int(RouteScreen::Catalog) << "";
        QTest::newRow("book detail, nothing") << "/book_detail" << none << int(RouteScreen::Catalog) << "";
        // Names must match exactly. Another case, a trailing blank or a query part makes a name
        // unknown, and an unknown name leads to Splash.
        QTest::newRow("unknown") << "/nowhere" << none << int(RouteScreen::Splash) << "";
        QTest::newRow("case sensitive") << "/Login" << none << int(RouteScreen::Splash) << "";
        QTest::newRow("no trimming") << "/login " << none << int(RouteScreen::Splash) << "";
        QTest::newRow("query part") << "/login?x=1" << none << int(RouteScreen::Splash) << "";
    }
    void resolvesNamesAndArguments()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, argument);
        QFETCH(int, screen);
        QFETCH(QString, detail);
        const RouteTarget t = RouteTable::resolve(name, argument);
        QCOMPARE(int(t.screen), screen);
        // Looks just at the part of the target that belongs to its screen. Screens without a case,
        // such as Login, are judged by the screen value alone, and their detail is not compared.
        switch (t.screen) {
        case RouteScreen::Language:
        case RouteScreen::Onboarding:
            QCOMPARE(t.next, detail);
            QVERIFY(!t.replay);
            break;
        case RouteScreen::Specialists:
            QCOMPARE(t.field ? t.field->id : QString(), detail);
            break;
        case RouteScreen::GoogleSessionAuth:
            QCOMPARE(t.purpose == GoogleConnectionPurpose::aiRoom ? QStringLiteral("aiRoom") : QStringLiteral("appEntry"),
                     detail);
            break;
        case RouteScreen::Catalog:
            QCOMPARE(t.agent.isValid() ? QStringLiteral("agent") : QString(), detail);
            break;
        case RouteScreen::BookDetail:
            QCOMPARE(QString(t.book.isValid() ? "book" : "") + (t.agent.isValid() ? "+agent" : ""), detail);
            break;
        case RouteScreen::MainShell:
            // /dashboard and /agent both open the shell on its first tab.
            QCOMPARE(t.initialTab, 0);
            break;
        default:
            break;
        }
    }

    // The task from pushNamed stays pending while its page is open and completes with the value
    // handed to pop.
    void navigatorReturnsPoppedValue()
    {
        TestEnvironment env;
        // 5 ms in place of the standard 240, set before the first push.
        Navigator::setTransitionMsForTests(5);
        Navigator nav;
        nav.resize(300, 400);
        // On an empty navigator this puts down the first page. It is the only one left after the
        // pop, so canPop must then be false.
        nav.pushReplacementNamed(QStringLiteral("/"));
        std::optional<QVariant> result;
        auto pushed = nav.pushNamed(QStringLiteral("/profile"));
        auto seen = pushed.then([&](QVariant v) { result = v; });
        QCOMPARE(nav.routeNames(), (QStringList{"/", "/profile"}));
        QVERIFY(!result);
        nav.pop(QStringLiteral("done"));
        // The value may arrive through the event loop after pop has returned, hence the retry.
        QTRY_VERIFY(result.has_value());
        QCOMPARE(result->toString(), QStringLiteral("done"));
        QCOMPARE(nav.currentRouteName(), QStringLiteral("/"));
        QVERIFY(!nav.canPop());
    }

    void transitionFadesAndSlidesOverItsLength()
    {
        // Progress 0 is transparent and 1.5 % of the height low; 1 is in place.
        QCOMPARE(RouteTransitionOverlay::opacityAt(0.0), 0.0);
        // The offset is a share of the height: 0.015 in a navigator 400 pixels high means 6
        // pixels.
        QCOMPARE(RouteTransitionOverlay::offsetAt(0.0, Navigator::kSlideFraction), 0.015);
        QCOMPARE(RouteTransitionOverlay::opacityAt(1.0), 1.0);
        QCOMPARE(RouteTransitionOverlay::offsetAt(1.0, Navigator::kSlideFraction), 0.0);
        QCOMPARE(Navigator::kTransitionMs, 240);

        TestEnvironment env;
        Navigator nav;
        nav.resize(300, 400);
        nav.show();
        nav.pushReplacementNamed(QStringLiteral("/"));
        QElapsedTimer t;
        t.start();
        nav.pushNamed(QStringLiteral("/login"));
        QVERIFY(nav.transitionRunning());
        QTRY_VERIFY_WITH_TIMEOUT(!nav.transitionRunning(), 2000);
        // The lower bound is 200 instead of 240 ms to leave room for timer inaccuracy. The 2000 ms
        // above are just a limit for slow machines.
        QVERIFY(t.elapsed() >= 200);
        // The real page has to be showing once the overlay has finished.
        QVERIFY(nav.currentPage()->isVisible());
    }

    void aPagePushedWithItsOwnTransitionLeavesTheSameWay()
    {
        TestEnvironment env;
        Navigator nav;
        nav.resize(300, 400);
        nav.show();
        nav.pushReplacementNamed(QStringLiteral("/"));
        // The navigator uses the same overlay for its transitions, so this pointer can be asked
        // about the later ones too.
        auto *overlay = nav.findChild<RouteTransitionOverlay *>();
        QVERIFY(overlay);
        // The three values are the length on entering, the length on leaving and the slide
        // fraction: 320 ms in, 180 ms out and no slide.
        nav.pushPage(new QWidget, QStringLiteral("/deck"), Navigator::Transition{320, 180, 0.0});
        QVERIFY(nav.transitionRunning());
        QCOMPARE(overlay->durationMs(), 320);
        QCOMPARE(overlay->slideFraction(), 0.0);
        QTRY_VERIFY_WITH_TIMEOUT(!nav.transitionRunning(), 2000);
        // pop is told nothing about the transition. The navigator has to remember what the page
        // came with and take its leaving length, 180 ms.
        nav.pop();
        QVERIFY(nav.transitionRunning());
        QCOMPARE(overlay->durationMs(), 180);
        QTRY_VERIFY_WITH_TIMEOUT(!nav.transitionRunning(), 2000);
        // Routes of the table keep the standard slide.
        nav.pushNamed(QStringLiteral("/login"));
        // The push has to set both values again, or the 180 ms and the zero slide of the page
        // before would stay on the overlay.
        QCOMPARE(overlay->durationMs(), Navigator::kTransitionMs);
        QCOMPARE(overlay->slideFraction(), Navigator::kSlideFraction);
    }

    // Two kinds of failure in two positions make four rows. The position matters because a first
    // page has nothing under it to go back to.
    void aScreenThatFailsToBuildGivesWayToTheFailureView_data()
    {
        QTest::addColumn<bool>("inBuilder");
        QTest::addColumn<bool>("firstPage");
        QTest::newRow("builder throws, pushed") << true << false;
        QTest::newRow("first layout throws, pushed") << false << false;
        QTest::newRow("builder throws, first page") << true << true;
        QTest::newRow("first layout throws, first page") << false << true;
    }
    void aScreenThatFailsToBuildGivesWayToTheFailureView()
    {
        QFETCH(bool, inBuilder);
        QFETCH(bool, firstPage);
        TestEnvironment env;
        Navigator::setTransitionMsForTests(1);
        // Puts in place the view that replaces a failed page. It has to be there before the push;
        // without it the exception goes to the caller, as the next test shows.
        ReleaseErrorSurface::install();
        FailingRouteWindow w(inBuilder);
        // Must be announced before the push. QTest fails a test whose announced message does not
        // come, so this also proves that the failure is logged.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[Navigator\\] The screen of /profile failed to build")));
        if (firstPage) {
            w.nav->pushReplacementNamed(QStringLiteral("/profile"));
        } else {
            w.nav->pushReplacementNamed(QStringLiteral("/"));
            w.nav->pushNamed(QStringLiteral("/profile"));
        }
        QTRY_VERIFY(!w.nav->transitionRunning());
        auto *surface = qobject_cast<ReleaseErrorSurface *>(w.nav->currentPage());
        QVERIFY(surface);
        // The failed route keeps its name and its place in the stack; just its widget is swapped
        // for the failure view.
        QCOMPARE(w.nav->currentRouteName(), QStringLiteral("/profile"));
        QVERIFY(surface->isVisible());
        // The replacement has to fill the navigator, even when the page it replaces failed in its
        // first layout.
        QCOMPARE(surface->geometry(), w.nav->rect());
        QCOMPARE(surface->textView()->text(), Loc::tr(QStringLiteral("errorSectionFailed")));

        // The rest of the window goes on working.
        QTest::mouseClick(w.other, Qt::LeftButton);
        QCOMPARE(w.otherClicks, 1);
        // A failed first page can't be popped, so another route replaces it. A pushed one is left
        // with Escape, which pops it like a working page. Both ways end at depth 1 with home
        // showing.
        if (firstPage) {
            w.nav->pushReplacementNamed(QStringLiteral("/"));
        } else {
            QTest::keyClick(w.nav, Qt::Key_Escape);
        }
        QTRY_VERIFY(!w.nav->transitionRunning());
        QCOMPARE(w.nav->depth(), 1);
        QCOMPARE(w.nav->currentPage()->objectName(), QStringLiteral("home"));
        QVERIFY(w.nav->currentPage()->isVisible());
        // The failure view may be deleted later through the event loop, hence the retry.
        QTRY_VERIFY(!w.nav->findChild<ReleaseErrorSurface *>());
    }

    // The failure view is not installed here, so the exception passes through the push. Depth 0
    // shows that no half-built route stays in the stack.
    void withoutTheFailureViewTheFailureReachesTheCaller()
    {
        TestEnvironment env;
        FailingRouteWindow w(true);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[Navigator\\] The screen of /profile failed")));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, w.nav->pushReplacementNamed(QStringLiteral("/profile")));
        QCOMPARE(w.nav->depth(), 0);
    }

    // The guard goes by route name and time: for 120 ms after a push, another one under the same
    // name is refused, whatever its argument. The depth runs 1 for home, 2 after the first push,
    // still 2 after the refusal, 3 with the profile and 4 once the window has passed.
    void guardRefusesSecondPushWithinWindow()
    {
        TestEnvironment env;
        NavigationGuard::resetForTests(120);
        Navigator::setTransitionMsForTests(1);
        Navigator nav;
        nav.resize(300, 400);
        nav.pushReplacementNamed(QStringLiteral("/"));
        // The guard finds the navigator from a widget inside it. This page stays at the bottom of
        // the stack, so it can serve for the later pushes as well.
        QWidget *context = nav.currentPage();

        bool firstRefused = false;
        NavigationGuard::safePushNamed(context, QStringLiteral("/google_session_auth"));
        // Same name, other argument, right away: refused with no value.
        auto second = NavigationGuard::safePushNamed(context, QStringLiteral("/google_session_auth"), QVariant("x"));
        // A refusal is no error: its task completes with an invalid QVariant.
        auto seen = second.then([&](QVariant v) { firstRefused = !v.isValid(); });
        QTRY_VERIFY(firstRefused);
        QCOMPARE(nav.depth(), 2);
        // Another route name is independent.
        NavigationGuard::safePushNamed(context, QStringLiteral("/profile"));
        QCOMPARE(nav.depth(), 3);
        // After the window the name is free even though its screen is still open.
        QTRY_VERIFY_WITH_TIMEOUT(!NavigationGuard::isInFlight(QStringLiteral("/google_session_auth")), 1000);
        NavigationGuard::safePushNamed(context, QStringLiteral("/google_session_auth"));
        QCOMPARE(nav.depth(), 4);
    }

    void guardWithoutNavigatorPushesNothing()
    {
        TestEnvironment env;
        QWidget orphan;
        // Starts as a valid value, so that the change to an invalid one can be seen.
        QVariant result = QStringLiteral("unset");
        auto push = NavigationGuard::safePushNamed(&orphan, QStringLiteral("/login"));
        auto seen = push.then([&](QVariant v) { result = v; });
        QTRY_VERIFY(!result.isValid());
        // A push that found no navigator must leave the name free, or the next attempt would be
        // refused for nothing.
        QVERIFY(!NavigationGuard::isInFlight(QStringLiteral("/login")));
    }

    // Changes go through the app-wide notifiers, and the checks follow with no event loop in
    // between, so the view has to take them over during setValue.
    void rootViewFollowsLanguageAndTheme()
    {
        TestEnvironment env;
        AppFrame frame;
        auto *app = new ZarqelinApp();
        frame.setApplication(app);
        QCOMPARE(app->navigator()->currentRouteName(), QStringLiteral("/"));
        QCOMPARE(app->layoutDirection(), Qt::LeftToRight);
        AppConfig::localeNotifier().setValue(QStringLiteral("ar"));
        QCOMPARE(app->layoutDirection(), Qt::RightToLeft);
        // The direction has to reach the page that is already open, not just the root.
        QCOMPARE(app->navigator()->currentPage()->layoutDirection(), Qt::RightToLeft);
        AppConfig::localeNotifier().setValue(QStringLiteral("en"));
        QCOMPARE(app->layoutDirection(), Qt::LeftToRight);

        QVERIFY(!app->isDark());
        AppConfig::themeNotifier().setValue(ThemeMode::Dark);
        QVERIFY(app->isDark());
        AppConfig::themeNotifier().setValue(ThemeMode::System);
        QVERIFY(!app->isDark());
        env.display->setDark(true); // system mode follows the platform
        QVERIFY(app->isDark());
        // The platform is still dark here, so this shows that an explicit theme wins over it.
        AppConfig::themeNotifier().setValue(ThemeMode::Light);
        QVERIFY(!app->isDark());
    }
};

QTEST_MAIN(RouteTableTest)
#include "route_table_test.moc"
