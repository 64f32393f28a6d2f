/*
 * Drives the introduction inside a real ZarqelinApp with clicks, keys, drags and wheel events,
 * then checks the page, the pager position, the route and the stored seen flag. Most tests start
 * from an Intro, which prepares the environment and language, opens /onboarding and keeps a
 * pointer to the screen. Reduced motion is its default, so a page step has landed by the time the
 * call returns; the animation test turns it off. The store's delays and failures are set on the
 * environment before Skip or Get started is clicked. The replay and layout tests construct an
 * OnboardingScreen themselves.
 */
#include "core/app_config.h"
#include "core/design/app_theme.h"
#include "core/design/zq_button.h"
#include "core/easing.h"
#include "core/navigator.h"
#include "assembly/zarqelin_app.h"
#include "screens/onboarding_screen.h"
#include "services/onboarding_gate.h"
#include "layout_check.h"
#include "test_environment.h"
#include "core/motion/motion_clock.h"
#include "widgets/onboarding/onboarding_logo_art.h"
#include "widgets/onboarding/onboarding_page.h"
#include "widgets/onboarding/onboarding_pager.h"
#include "widgets/onboarding/onboarding_progress.h"
#include "widgets/slide_words.h"

#include <QAccessible>
#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <memory>

namespace {
const QString kSeen = QString::fromLatin1(OnboardingGate::kSeenKey);

// The root view showing the introduction, as the launch flow opens it.
struct Intro {
    // Declared before the app because members are destroyed in reverse order: the app goes first,
    // while the environment it runs in still exists.
    TestEnvironment env;
    std::unique_ptr<ZarqelinApp> app;
    // Turns null when the screen is deleted, for example after the route was replaced, so tests
    // read the screen before leaving it and the route or store afterwards.
    QPointer<OnboardingScreen> screen;

    explicit Intro(const QString &language, QVariant next = QStringLiteral("/login"), QSize size = {600, 900},
                   bool reduceMotion = true)
    {
        // Motion and language are set before the app exists, so the first page is already built
        // with them.
        env.display->reduce = reduceMotion;
        AppConfig::localeNotifier().setValue(language);
        // Route transitions take 1 ms here, which keeps the waits for a new route short.
        Navigator::setTransitionMsForTests(1);
        app = std::make_unique<ZarqelinApp>();
        app->resize(size);
        app->show();
        // Replacing rather than pushing leaves a single page on the navigator, which the depth
        // checks count on. The argument is the route to go on to.
        app->navigator()->pushReplacementNamed(QStringLiteral("/onboarding"), next);
        // Stays null when the route built some other kind of page.
        screen = qobject_cast<OnboardingScreen *>(app->navigator()->currentPage());
        if (screen)
            QTRY_VERIFY(screen->isVisible());
    }
    Navigator *navigator() const { return app->navigator(); }
    QString route() const { return app->navigator()->currentRouteName(); }
    OnboardingPager *pager() const { return screen->pager(); }
    // Reads the stored value itself, not the gate's answer. A key that was not written reads as
    // false.
    bool seen() const { return env.preferences->values.value(kSeen).toBool(); }
};

// Angles are in eighths of a degree, so 120 is one notch of a mouse wheel. Pixels and a scroll
// phase come from trackpads; a plain wheel passes an empty point and NoScrollPhase. The event is
// handled before sendEvent returns, so results can be checked right away.
void sendWheel(QWidget *target, QPoint angle, QPoint pixels, Qt::ScrollPhase phase)
{
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent event(at, target->mapToGlobal(at), pixels, angle, Qt::NoButton, Qt::NoModifier, phase, false);
    QApplication::sendEvent(target, &event);
}

void sendMouse(QWidget *target, QEvent::Type type, QPointF at)
{
    // As Qt reports it, a move has no button of its own but lists the held one, while a release
    // names the left button and no longer lists it as held.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, target->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}
} // namespace

class OnboardingScreenTest : public QObject {
    Q_OBJECT
private slots:
    void routeBuildsTheIntroduction_data()
    {
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<QString>("next");
        QTest::newRow("a route to go on to") << QVariant(QStringLiteral("/dashboard")) << "/dashboard";
        // Without a usable text the screen falls back to /login. The empty QVariant is passed on
        // explicitly, so the default argument of Intro does not hide this case.
        QTest::newRow("no argument") << QVariant() << "/login";
        QTest::newRow("not a text") << QVariant(7) << "/login";
    }
    void routeBuildsTheIntroduction()
    {
        QFETCH(QVariant, argument);
        QFETCH(QString, next);
        Intro intro(QStringLiteral("en"), argument);
        QVERIFY(intro.screen);
        QCOMPARE(intro.screen->next(), next);
        QVERIFY(!intro.screen->replay());
        QCOMPARE(intro.screen->pageIndex(), 0);
        QCOMPARE(intro.screen->skipButton()->text(), QStringLiteral("Skip"));
        QCOMPARE(intro.screen->nextButton()->text(), QStringLiteral("Next"));
        QTRY_VERIFY(intro.screen->hasFocus()); // keys work at once
        // Only the page in view exists as a widget; its neighbours are built when a move brings
        // them into view.
        QCOMPARE(intro.pager()->builtPages(), std::vector<int>{0});
    }

    void nextWalksThePagesAndGetStartedFinishes()
    {
        Intro intro(QStringLiteral("en"));
        OnboardingScreen *s = intro.screen;
        // Starts at 1 because the first click leads from page 0 to page 1; the loop ends on the
        // last page.
        for (int page = 1; page < OnboardingScreen::kPageCount; ++page) {
            QVERIFY(s->nextButton()->isVisible());
            QVERIFY(!s->startButton()->isVisible());
            QTest::mouseClick(s->nextButton(), Qt::LeftButton);
            QCOMPARE(s->pageIndex(), page);
            QCOMPARE(s->progress()->page(), page);
            QCOMPARE(intro.pager()->builtPages(), std::vector<int>{page});
        }
        // The last page has no next page, only "Get started".
        QVERIFY(!s->nextButton()->isVisible());
        QVERIFY(s->startButton()->isVisible());
        QCOMPARE(s->startButton()->text(), QStringLiteral("Get started"));
        // On the last page the progress is full in each part, including the part for the page
        // still being shown.
        for (int i = 0; i < OnboardingScreen::kPageCount; ++i)
            QCOMPARE(s->progress()->fill(i), 1.0);
        // Reaching the last page does not count as seen. The flag is stored only after the click
        // on the start button.
        QVERIFY(!intro.seen());
        QTest::mouseClick(s->startButton(), Qt::LeftButton);
        QTRY_COMPARE(intro.route(), QStringLiteral("/login"));
        QVERIFY(intro.seen());
        QCOMPARE(intro.navigator()->depth(), 1); // replaced, not pushed
    }

    void goEasesToTheNextPage()
    {
        // Motion is on in this test, so the step runs as an animation instead of landing at once.
        Intro intro(QStringLiteral("en"), QStringLiteral("/login"), {600, 900}, false);
        OnboardingScreen *s = intro.screen;
        QTest::mouseClick(s->nextButton(), Qt::LeftButton);
        QVariantAnimation *animation = intro.pager()->animation();
        QVERIFY(intro.pager()->isAnimating());
        QCOMPARE(animation->duration(), OnboardingScreen::kGoMs);
        // The animation runs over page positions, not pixels: the first step ends at 1.0 and the
        // next one at 2.0.
        QCOMPARE(animation->endValue().toDouble(), 1.0);
        QCOMPARE(animation->easingCurve(), Easing::easeOutCubic());
        // Part way: both pages are in view, each moved and faded by its distance.
        animation->setCurrentTime(60);
        const double p = intro.pager()->position();
        QVERIFY(p > 0 && p < 0.5);
        QCOMPARE(intro.pager()->builtPages(), (std::vector<int>{0, 1}));
        QWidget *incoming = intro.pager()->pageWidget(1);
        // The formula gives a fraction of a pixel, while a widget sits on whole pixels, so the
        // expected value is rounded the same way.
        QCOMPARE(incoming->x(), int(std::lround(OnboardingPager::pageX(p, 1, intro.pager()->width(), false))));
        // The incoming page is its distance times the width away, plus a lag of 36 px times that
        // distance. At p = 0.25 this is 0.75 * 600 + 36 * 0.75 = 477.
        QVERIFY(std::abs(OnboardingPager::pageX(p, 1, 600, false) - ((1 - p) * 600 - 36 * (p - 1))) < 1e-9);
        // Before the middle of the step the screen still reports the page it came from.
        QCOMPARE(s->pageIndex(), 0);
        animation->setCurrentTime(OnboardingScreen::kGoMs);
        QCOMPARE(s->pageIndex(), 1);
        QCOMPARE(intro.pager()->builtPages(), std::vector<int>{1});
        // A second step while the first is running aims one page further.
        QTest::mouseClick(s->nextButton(), Qt::LeftButton);
        animation->setCurrentTime(OnboardingScreen::kGoMs / 2);
        QCOMPARE(animation->endValue().toDouble(), 2.0);
    }

    // All rows use a width of 600. At position 0.25, page 0 is a quarter page away: 150 px plus a
    // lag of 9 px, with opacity 1 - 0.7 * 0.25 = 0.825. Arabic mirrors the sign of x and leaves
    // the opacity alone.
    void pageMotionFormulas_data()
    {
        QTest::addColumn<double>("position");
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("rtl");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("opacity");
        QTest::newRow("on the page") << 2.0 << 2 << false << 0.0 << 1.0;
        QTest::newRow("leaving to the left") << 0.25 << 0 << false << -150.0 - 9.0 << 0.825;
        QTest::newRow("coming from the right") << 0.25 << 1 << false << 450.0 + 27.0 << 1 - 0.7 * 0.75;
        QTest::newRow("arabic leaves to the right") << 0.25 << 0 << true << 150.0 + 9.0 << 0.825;
        QTest::newRow("arabic comes from the left") << 0.25 << 1 << true << -450.0 - 27.0 << 1 - 0.7 * 0.75;
        // Lag and fading stop growing at a distance of one page. Three pages away the offset is 3
        // * 600 = 1800, but the lag stays 36 and the opacity 0.3.
        QTest::newRow("far pages lag at most 36") << 3.0 << 0 << false << -1800.0 - 36.0 << 0.3;
    }
    void pageMotionFormulas()
    {
        QFETCH(double, position);
        QFETCH(int, page);
        QFETCH(bool, rtl);
        QFETCH(double, x);
        QFETCH(double, opacity);
        // The results are fractions computed in another order than the expected values, so a tiny
        // tolerance replaces an exact comparison.
        QVERIFY(std::abs(OnboardingPager::pageX(position, page, 600, rtl) - x) < 1e-9);
        QVERIFY(std::abs(OnboardingPager::pageOpacity(position, page) - opacity) < 1e-9);
    }

    // Left and Right follow the reading direction and swap in Arabic, while Up, Down and Space
    // mean the same in each language. The handled column is what handleKey returns.
    void keys_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<int>("to");
        QTest::newRow("right goes on") << "en" << 0 << int(Qt::Key_Right) << false << true << 1;
        QTest::newRow("left goes back") << "en" << 2 << int(Qt::Key_Left) << false << true << 1;
        // At the ends the key still counts as handled although the page stays.
        QTest::newRow("right on the last page stays") << "en" << 4 << int(Qt::Key_Right) << false << true << 4;
        QTest::newRow("arabic right goes back") << "ar" << 4 << int(Qt::Key_Right) << false << true << 3;
        QTest::newRow("arabic left goes on") << "ar" << 0 << int(Qt::Key_Left) << false << true << 1;
        QTest::newRow("space goes on") << "en" << 2 << int(Qt::Key_Space) << false << true << 3;
        QTest::newRow("arabic space goes on") << "ar" << 2 << int(Qt::Key_Space) << false << true << 3;
        QTest::newRow("down goes on") << "ar" << 0 << int(Qt::Key_Down) << false << true << 1;
        QTest::newRow("up goes back") << "id" << 3 << int(Qt::Key_Up) << false << true << 2;
        QTest::newRow("up on the first page stays") << "id" << 0 << int(Qt::Key_Up) << false << true << 0;
        QTest::newRow("escape outside a replay") << "en" << 1 << int(Qt::Key_Escape) << false << false << 1;
        QTest::newRow("other keys") << "en" << 1 << int(Qt::Key_A) << false << false << 1;
        // A held key sends repeats. They are left unhandled, so holding Right moves on by one page
        // rather than running through the introduction.
        QTest::newRow("repeats are ignored") << "en" << 1 << int(Qt::Key_Right) << true << false << 1;
    }
    void keys()
    {
        QFETCH(QString, language);
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(bool, repeat);
        QFETCH(bool, handled);
        QFETCH(int, to);
        Intro intro(language);
        intro.pager()->jumpTo(from);
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, QString(), repeat);
        // Called directly because a sent key event would not give back the return value of
        // handleKey.
        QCOMPARE(intro.screen->handleKey(&event), handled);
        QCOMPARE(intro.screen->pageIndex(), to);
        // No key in the table leaves the introduction, not even Right on the last page.
        QVERIFY(!intro.screen->finishing());
        QCOMPARE(intro.route(), QStringLiteral("/onboarding"));
    }

    // Keys reach the introduction wherever the focus is inside it, also on a
    // button that would otherwise move the focus with the arrows.
    void keysWorkWithFocusOnAButton()
    {
        Intro intro(QStringLiteral("en"));
        intro.screen->nextButton()->setFocus();
        QTRY_VERIFY(intro.screen->nextButton()->hasFocus());
        // The key goes to the button, not the screen. The page has to change while the focus stays
        // on the button, so the next key finds the same target.
        QTest::keyClick(intro.screen->nextButton(), Qt::Key_Right);
        QCOMPARE(intro.screen->pageIndex(), 1);
        QVERIFY(intro.screen->nextButton()->hasFocus());
        // The same handling has to work for a key sent to the screen itself.
        QTest::keyClick(intro.screen, Qt::Key_Left);
        QCOMPARE(intro.screen->pageIndex(), 0);
    }

    void skipMarksSeenAndGoesStraightOn_data()
    {
        QTest::addColumn<QString>("next");
        QTest::newRow("first start") << "/login";
        QTest::newRow("another route") << "/dashboard";
    }
    void skipMarksSeenAndGoesStraightOn()
    {
        QFETCH(QString, next);
        Intro intro(QStringLiteral("id"), next);
        QCOMPARE(intro.screen->skipButton()->text(), QStringLiteral("Lewati"));
        QTest::mouseClick(intro.screen->skipButton(), Qt::LeftButton);
        // Leaving waits for the store, so the route is polled rather than read right after the
        // click.
        QTRY_COMPARE(intro.route(), next);
        QVERIFY(intro.seen());
        // Comparing the whole log proves one write with the value true and no writes to other
        // keys.
        QCOMPARE(intro.env.preferences->writeLog, QStringList{kSeen + QStringLiteral("=true")});
    }

    void aSecondTapWhileStoringLeavesOnce()
    {
        Intro intro(QStringLiteral("en"));
        // The slow write keeps the screen in its storing state long enough for the further clicks
        // to land in it.
        intro.env.preferences->writeDelayMs = 120;
        // The start button is shown only on the last page, so the test goes there first.
        intro.pager()->jumpTo(4);
        // Created after the introduction is open, so the count covers only the way out.
        QSignalSpy routes(intro.navigator(), &Navigator::routeChanged);
        QTest::mouseClick(intro.screen->startButton(), Qt::LeftButton);
        // The flag is up as soon as the click returns, before anything is stored; the two clicks
        // that follow have to be ignored because of it.
        QVERIFY(intro.screen->finishing());
        QTest::mouseClick(intro.screen->startButton(), Qt::LeftButton);
        QTest::mouseClick(intro.screen->skipButton(), Qt::LeftButton);
        QCOMPARE(intro.route(), QStringLiteral("/onboarding")); // still storing
        QTRY_COMPARE(intro.route(), QStringLiteral("/login"));
        // Longer than the 120 ms write, so a second write or route change started by the extra
        // clicks would show up in the counts.
        QTest::qWait(200);
        QCOMPARE(routes.count(), 1);
        QCOMPARE(intro.env.preferences->writeLog.size(), 1);
    }

    void aStoreThatFailsOrStallsStillLetsTheUserOn_data()
    {
        QTest::addColumn<bool>("fail");
        QTest::newRow("write fails") << true;
        QTest::newRow("store is slow to open") << false;
    }
    // Storing the flag may hold the user up only for the gate's limit. A failed write and a store
    // that takes too long to open both end at the next route, with the flag not stored.
    void aStoreThatFailsOrStallsStillLetsTheUserOn()
    {
        QFETCH(bool, fail);
        Intro intro(QStringLiteral("en"));
        // The three times belong together: the gate gives up after 40 ms, the route must change
        // within 300 ms, and the store opens only after 400 ms. A route change in time therefore
        // cannot come from the store having opened.
        OnboardingGate::setStoreLimitMsForTests(40);
        intro.env.preferences->failWrites = fail;
        intro.env.preferences->loadDelayMs = fail ? 0 : 400;
        // Registered before the click, since it only catches later messages. The test also fails
        // if the warning does not come, so each row proves that the gate reports the problem.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[OnboardingGate\\] ")));
        QTest::mouseClick(intro.screen->skipButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(intro.route(), QStringLiteral("/login"), 300);
        QVERIFY(!intro.seen());
        // In the slow row this keeps the environment alive until the store has opened. In the
        // failing row the second condition passes at once.
        QTRY_VERIFY(intro.env.preferences->isLoaded() || fail); // the slow open finishes in the background
    }

    // A replay sits in a pushed page: Close and Escape close it and still
    // record the introduction as seen.
    void replayClosesWithEscapeAndMarksSeen()
    {
        Intro intro(QStringLiteral("en"));
        intro.navigator()->pushNamed(QStringLiteral("/profile"));
        // The profile page is taken as parent below, so the push has to be finished first.
        QTRY_VERIFY(!intro.navigator()->transitionRunning());
        QWidget *page = intro.navigator()->currentPage();
        // The second argument makes it a replay. The page is its parent and owns it, so closing
        // the page also deletes the replay.
        auto *replay = new OnboardingScreen(QStringLiteral("/login"), true, page);
        replay->setGeometry(page->rect());
        replay->show();
        QTRY_VERIFY(replay->hasFocus());
        QCOMPARE(replay->skipButton()->text(), QStringLiteral("Close"));
        QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        // Paging works in a replay as on the first showing; only Escape and the label of the skip
        // button differ here.
        QVERIFY(replay->handleKey(&right));
        QCOMPARE(replay->pageIndex(), 1);
        QTest::keyClick(replay, Qt::Key_Escape);
        // Escape closes the profile page that holds the replay, which brings back the introduction
        // underneath; the /login argument is not used as a target.
        QTRY_COMPARE(intro.route(), QStringLiteral("/onboarding"));
        QCOMPARE(intro.navigator()->depth(), 1);
        QVERIFY(intro.seen());
    }

    void pagesStartAfreshWhenTheyComeBack()
    {
        Intro intro(QStringLiteral("en"));
        // Watches the widget's lifetime: the pointer turns null when the page is deleted.
        QPointer<QWidget> first = intro.pager()->pageWidget(0);
        auto *art = first->findChild<OnboardingLogoArt *>();
        QVERIFY(art && art->started());
        QCOMPARE(art->elapsedMs(), double(art->durationMs())); // reduced motion: final picture
        // go takes a step relative to the current page. The check follows without a wait, so the
        // page has to be gone when the step returns, not at a later turn of the event loop.
        intro.screen->go(1);
        QVERIFY(!first); // dropped once out of view
        intro.screen->go(-1);
        QWidget *again = intro.pager()->pageWidget(0);
        QVERIFY(again);
        // The returning page is a new widget, so its picture has to be started again and its title
        // built anew.
        QVERIFY(again->findChild<OnboardingLogoArt *>()->started());
        QVERIFY(!again->findChildren<SlideWords *>().isEmpty());
    }

    // A gesture is a kind and a signed distance, negative to the left. Moving left goes on in
    // English and Indonesian order, moving right goes on in Arabic.
    void dragSwipeAndWheel_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<int>("to");
        QTest::newRow("drag to the left") << "en" << "drag -400" << 1;
        // Slowly, so that a busy machine cannot turn it into a fling.
        QTest::newRow("short drag springs back") << "en" << "slow-drag -100" << 0;
        QTest::newRow("drag to the right on the first page") << "en" << "drag 400" << 0;
        QTest::newRow("arabic drag to the right") << "ar" << "drag 400" << 1;
        QTest::newRow("wheel notch to the right") << "en" << "notch -120" << 1;
        QTest::newRow("arabic wheel notch to the left") << "ar" << "notch 120" << 1;
        // The distance is the sum in pixels: the swipe sends two updates of half of it, so -70
        // arrives as -35 twice. It is enough to turn the page, while -30 in total is not.
        QTest::newRow("trackpad swipe") << "en" << "swipe -70" << 1;
        QTest::newRow("trackpad nudge") << "en" << "swipe -30" << 0;
        QTest::newRow("arabic trackpad swipe") << "ar" << "swipe 70" << 1;
    }
    void dragSwipeAndWheel()
    {
        QFETCH(QString, language);
        QFETCH(QString, gesture);
        QFETCH(int, to);
        Intro intro(language);
        OnboardingPager *pager = intro.pager();
        const QStringList parts = gesture.split(QLatin1Char(' '));
        const int amount = parts[1].toInt();
        const QPointF start(pager->width() / 2.0, pager->height() / 2.0);
        if (parts[0].endsWith(QLatin1String("drag"))) {
            const bool slow = parts[0] == QLatin1String("slow-drag");
            sendMouse(pager, QEvent::MouseButtonPress, start);
            // Four even steps, so a drag of 400 moves by 100 each time. The 3 px downwards make it
            // slightly slanted, as a hand would, but still clearly sideways.
            for (int step = 1; step <= 4; ++step) {
                if (slow) // well below the fling speed: 25 px per 150 ms
                    QTest::qWait(150);
                sendMouse(pager, QEvent::MouseMove, start + QPointF(amount * step / 4.0, 3));
            }
            // Checked before the release: the pages have to follow the pointer. Only the English
            // drag to the right has no page to pull in, so it stays pinned at 0.
            QVERIFY(amount == 400 && language == QLatin1String("en") ? pager->position() == 0 : pager->position() > 0);
            sendMouse(pager, QEvent::MouseButtonRelease, start + QPointF(amount, 3));
        } else if (parts[0] == QLatin1String("notch")) {
            // A wheel notch carries no pixels and no phase, so a single event has to turn the page
            // by itself.
            sendWheel(pager, QPoint(amount, 0), QPoint(), Qt::NoScrollPhase);
        } else {
            sendWheel(pager, QPoint(amount, 0), QPoint(amount / 2, 0), Qt::ScrollBegin);
            sendWheel(pager, QPoint(amount, 0), QPoint(amount / 2, 0), Qt::ScrollUpdate);
            // The end of the gesture carries no distance of its own; the two events before it
            // brought all of it.
            sendWheel(pager, QPoint(), QPoint(), Qt::ScrollEnd);
        }
        QCOMPARE(intro.screen->pageIndex(), to);
        // A whole position shows that the pager has settled on the page and is not left between
        // two.
        QCOMPARE(pager->position(), double(to));
    }

    // The layout changes at a window width of 880, so 879 and 880 test both sides of the limit.
    // The Arabic rows check that only the wide layout is mirrored.
    void layoutFollowsTheWindowWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("wide");
        QTest::newRow("879 is narrow") << 879 << "en" << false;
        QTest::newRow("880 is wide") << 880 << "en" << true;
        QTest::newRow("arabic wide") << 1200 << "ar" << true;
        QTest::newRow("arabic narrow") << 600 << "ar" << false;
    }
    void layoutFollowsTheWindowWidth()
    {
        QFETCH(int, width);
        QFETCH(QString, language);
        QFETCH(bool, wide);
        Intro intro(language, QStringLiteral("/login"), QSize(width, 900));
        const bool rtl = language == QLatin1String("ar");
        // Two pages are enough for both narrow orders: picture first on page 0, title first on
        // page 1.
        for (int index : {0, 1}) {
            intro.pager()->jumpTo(index);
            auto *page = qobject_cast<OnboardingPage *>(intro.pager()->pageWidget(index));
            QVERIFY(page);
            QCOMPARE(page->isWide(), wide);
            const QRect art = page->artwork()->geometry();
            const QRect text = page->textColumn()->geometry();
            // Both corners are mapped to the page, as geometry() is relative to the direct parent
            // and could not be compared if the parents differ. The widths below need no mapping.
            const QPoint artAt = page->artwork()->mapTo(page, QPoint());
            const QPoint textAt = page->textColumn()->mapTo(page, QPoint());
            if (wide) {
                QVERIFY(rtl ? artAt.x() < textAt.x() : artAt.x() > textAt.x()); // text at the start side
                // The picture and the text share the width 6 to 5, for example 600 px beside 500
                // px. The tolerance covers rounding to whole pixels.
                QVERIFY(std::abs(double(art.width()) / text.width() - 6.0 / 5) < 0.05);
            } else {
                // The second page puts its title above the picture.
                QVERIFY(index == 1 ? textAt.y() < artAt.y() : artAt.y() < textAt.y());
                QCOMPARE(art.width(), text.width());
            }
            const auto *title = page->findChild<SlideWords *>();
            const double titleSize = title->font().pixelSize();
            // The wide title is 36 * 1.12 = 40.32, rounded to 40 px; the narrow one is 26 px.
            QCOMPARE(titleSize, std::round((wide ? 36 * 1.12 : 26)));
        }
    }

    void artworkIsHiddenFromAccessibility()
    {
        Intro intro(QStringLiteral("en"));
        for (int index = 0; index < OnboardingScreen::kPageCount; ++index) {
            intro.pager()->jumpTo(index);
            auto *page = qobject_cast<OnboardingPage *>(intro.pager()->pageWidget(index));
            QAccessibleInterface *art = QAccessible::queryAccessibleInterface(page->artwork());
            QVERIFY(art);
            QVERIFY(art->state().invisible);
            // Hiding the picture alone is not enough: a child left in the tree could still be
            // reached by a screen reader.
            QCOMPARE(art->childCount(), 0); // the promises' texts included
            // The text column stays readable.
            QAccessibleInterface *text = QAccessible::queryAccessibleInterface(page->textColumn());
            QVERIFY(!text->state().invisible);
        }
    }

    void everyPageHoldsItsLayout_data()
    {
        QTest::addColumn<int>("page");
        // One row per page, so a failure names the page and the other pages are still checked.
        for (int page = 0; page < OnboardingScreen::kPageCount; ++page)
            QTest::newRow(qPrintable(QStringLiteral("page %1").arg(page))) << page;
    }
    void everyPageHoldsItsLayout()
    {
        QFETCH(int, page);
        TestEnvironment env;
        env.display->reduce = true;
        // The check calls the function to get a screen for each language. The screen is built
        // inside the given host, which owns it, and is moved to the wanted page before it is
        // returned.
        ZQ_VERIFY_LAYOUT(LayoutCheck::inEveryLanguage([page](QWidget *host) {
            auto *screen = new OnboardingScreen(QStringLiteral("/login"), false, host);
            screen->pager()->jumpTo(page);
            return screen;
        }));
    }

    void languageChangeRelabelsAndRebuilds()
    {
        Intro intro(QStringLiteral("id"));
        QPointer<QWidget> before = intro.pager()->pageWidget(0);
        // Nothing waits after this line, so the buttons have to carry the new labels and the old
        // page has to be gone when setValue returns.
        AppConfig::localeNotifier().setValue(QStringLiteral("en"));
        QCOMPARE(intro.screen->skipButton()->text(), QStringLiteral("Skip"));
        QCOMPARE(intro.screen->startButton()->text(), QStringLiteral("Get started"));
        // The page is replaced, not relabelled; its texts are read when it is built. The new
        // widget has to be there at once, on the same page.
        QVERIFY(!before);
        QVERIFY(intro.pager()->pageWidget(0));
    }
};

QTEST_MAIN(OnboardingScreenTest)
#include "onboarding_screen_test.moc"
