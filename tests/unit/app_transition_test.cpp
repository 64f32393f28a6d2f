/*
 * Checks the overlay that covers the page during a theme or language change. begin() takes a
 * picture of the current page and starts a clock; as the clock's value grows, a circular hole or a
 * sideways wipe uncovers the live page under the picture. The pixel cases follow one order: await
 * begin(), recolour the page, then set the clock by hand, so blue means the picture and red the
 * changed page. begin() takes no host argument and works with the one that
 * AppTransitionHost::active() reports, so a host left alive by one case would disturb the next.
 */
#include "core/app_config.h"
#include "core/app_frame.h"
#include "core/app_transition.h"
#include "assembly/zarqelin_app.h"
#include "coro_test.h"
#include "test_environment.h"
#include "core/motion/motion_clock.h"

#include <QTest>

namespace {
// A page of one flat colour.
QWidget *flatPage(QWidget *parent, QColor color)
{
    // The parent owns the page. Without autoFillBackground a plain child widget paints no
    // background, and the pixel checks would read the colour behind it.
    auto *page = new QWidget(parent);
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, color);
    page->setPalette(pal);
    return page;
}

void recolour(QWidget *page, QColor color)
{
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, color);
    page->setPalette(pal);
}

QColor pixelAt(QWidget *w, QPoint p)
{
    // grab() renders the widget together with its children, so an overlay shows up in the image.
    // The image is in device pixels: at a ratio of 2, point (42, 32) is read at (84, 64).
    const QImage image = w->grab().toImage();
    const qreal dpr = image.devicePixelRatio();
    return image.pixelColor(int(p.x() * dpr), int(p.y() * dpr));
}

// Green is ignored because kOld and kNew differ by 255 in both red and blue. The tolerance of 24
// allows for slight blending by the overlay.
bool near(QColor a, QColor b) { return std::abs(a.red() - b.red()) < 24 && std::abs(a.blue() - b.blue()) < 24; }

const QColor kOld(0, 0, 255);
const QColor kNew(255, 0, 0);
} // namespace

// Qt Test runs each private slot as a case; a slot ending in _data supplies the rows for the slot
// of the same name.
class AppTransitionTest : public QObject {
    Q_OBJECT

    struct Fixture {
        // Declared first, so the environment exists before the window is built and is destroyed
        // after it. The raw pointers below are children in the window's tree and are freed with
        // it.
        TestEnvironment env;
        QWidget window;
        AppTransitionHost *host = nullptr;
        QWidget *page = nullptr;
        Fixture()
        {
            window.resize(400, 300);
            host = new AppTransitionHost(&window);
            // The host fills the window from (0, 0), so a point means the same in host and window
            // coordinates.
            host->setGeometry(0, 0, 400, 300);
            page = flatPage(host, kOld);
            host->setChild(page);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
        }
    };

private slots:
    void geometryAtTheEnds_data()
    {
        QTest::addColumn<QPointF>("origin");
        QTest::newRow("centre") << QPointF(200, 150);
        QTest::newRow("corner") << QPointF(0, 0);
        QTest::newRow("inside") << QPointF(310, 40);
    }
    void geometryAtTheEnds()
    {
        QFETCH(QPointF, origin);
        const QSizeF size(400, 300);
        QCOMPARE(AppTransitionHost::circleRadius(size, origin, 0.0), 0.0);
        // At the end the hole passes the farthest corner.
        const double r = AppTransitionHost::circleRadius(size, origin, 1.0);
        // The radius must be strictly larger than the distance to each corner. From the centre
        // that distance is 250, from (0, 0) it is up to 500, and from (310, 40) the farthest
        // corner is about 405 away.
        for (QPointF c : {QPointF(0, 0), QPointF(400, 0), QPointF(0, 300), QPointF(400, 300)})
            QVERIFY(std::hypot(c.x() - origin.x(), c.y() - origin.y()) < r);
        // The third argument here is a radius, not a progress value. The path is the area where
        // the picture is still drawn: everything at radius 0, nothing at the full radius.
        const QPainterPath clip0 = AppTransitionHost::holeClip(size, origin, 0.0);
        const QPainterPath clip1 = AppTransitionHost::holeClip(size, origin, r);
        for (QPointF p : {QPointF(1, 1), QPointF(399, 299), QPointF(200, 150)}) {
            QVERIFY(clip0.contains(p));
            QVERIFY(!clip1.contains(p));
        }
    }

    void wipeStopsAndDrift_data()
    {
        QTest::addColumn<double>("e");
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        // The rows fit a band 0.32 wide whose front edge is 1.32 * e, with both stops clamped to
        // 0..1. At 0.25 the front is 0.33 and the back 0.01; at 1.0 both are past 1 and become 1.
        QTest::newRow("start") << 0.0 << 0.0 << 0.0;
        QTest::newRow("quarter") << 0.25 << 0.01 << 0.33;
        QTest::newRow("half") << 0.5 << 0.34 << 0.66;
        QTest::newRow("end") << 1.0 << 1.0 << 1.0;
    }
    void wipeStopsAndDrift()
    {
        QFETCH(double, e);
        QFETCH(double, from);
        QFETCH(double, to);
        const auto [a, b] = AppTransitionHost::wipeStops(e);
        QVERIFY(std::abs(a - from) < 1e-9);
        QVERIFY(std::abs(b - to) < 1e-9);
        // The drift grows linearly to 22 and the flag flips its sign, so half-way it is 11 or -11.
        QCOMPARE(AppTransitionHost::wipeShift(e, false), 22.0 * e);
        QCOMPARE(AppTransitionHost::wipeShift(e, true), -22.0 * e);
    }

    void beginWithoutHostCompletesAtOnce()
    {
        TestEnvironment env;
        QVERIFY(!AppTransitionHost::active());
        // The check is that this returns: with no host to animate, the task must still finish or
        // the caller's theme change would hang.
        awaitTask(AppTransition::begin(AppTransitionKind::Theme, false));
    }

    void reducedMotionShowsNoOverlay()
    {
        Fixture f;
        // Set after the host was built and without emitting changed(), so begin() has to look at
        // the flag at the time of the call.
        f.env.display->reduce = true;
        awaitTask(AppTransition::begin(AppTransitionKind::Theme, false));
        QVERIFY(!f.host->hasPicture());
        QVERIFY(!f.host->overlay()->isVisible());
    }

    void circleGrowsFromCentreThenFromLastPress()
    {
        Fixture f;
        awaitTask(AppTransition::begin(AppTransitionKind::Theme, false));
        QVERIFY(f.host->hasPicture());
        // With no press recorded yet, the circle starts at the middle of the 400 x 300 host.
        QCOMPARE(f.host->origin(), QPointF(200, 150));
        QCOMPARE(f.host->clock()->durationMs(), AppTransitionHost::kThemeMs);

        f.host->clock()->stop();
        // The click goes to the page, not to the host, yet the host must learn of the press and
        // use it as the next origin.
        QTest::mouseClick(f.page, Qt::LeftButton, {}, QPoint(40, 30));
        QCOMPARE(f.host->lastPointerDown(), std::optional<QPointF>(QPointF(40, 30)));
        awaitTask(AppTransition::begin(AppTransitionKind::Theme, false));
        QCOMPARE(f.host->origin(), QPointF(40, 30));

        // The page changes underneath; half-way the hole around the press shows
        // it while the far corner still shows the picture.
        f.host->clock()->stop();
        // The recolour has to come after begin(), because the picture must already hold the old
        // colour.
        recolour(f.page, kNew);
        f.host->clock()->setValue(0.5);
        // This point is about 3 px from the press, the next one about 443 px, so at half progress
        // they lie on opposite sides of the hole's edge.
        QVERIFY(near(pixelAt(&f.window, QPoint(42, 32)), kNew));
        QVERIFY(near(pixelAt(&f.window, QPoint(395, 295)), kOld));
        // Going back to 0 closes the hole again: what is painted follows from the clock's value,
        // not from how it got there.
        f.host->clock()->setValue(0.0);
        QVERIFY(near(pixelAt(&f.window, QPoint(42, 32)), kOld));
    }

    void picturesReleasedWhenAnimationEnds()
    {
        Fixture f;
        awaitTask(AppTransition::begin(AppTransitionKind::Theme, false));
        QVERIFY(f.host->overlay()->isVisible());
        recolour(f.page, kNew);
        // Reaching 1.0 counts as the end even when set by hand; the picture and overlay must go at
        // once, leaving the live page.
        f.host->clock()->setValue(1.0);
        QVERIFY(!f.host->hasPicture());
        QVERIFY(!f.host->overlay()->isVisible());
        QVERIFY(near(pixelAt(&f.window, QPoint(5, 5)), kNew));
    }

    void languageWipeFollowsDirection_data()
    {
        QTest::addColumn<bool>("rtl");
        QTest::newRow("to arabic") << true;
        QTest::newRow("to english") << false;
    }
    void languageWipeFollowsDirection()
    {
        QFETCH(bool, rtl);
        Fixture f;
        awaitTask(AppTransition::begin(AppTransitionKind::Language, rtl));
        QCOMPARE(f.host->clock()->durationMs(), AppTransitionHost::kLanguageMs);
        f.host->clock()->stop();
        recolour(f.page, kNew);
        // At 0.5 the stops are 0.34 and 0.66, which on 400 px is 136 and 264 px from the leading
        // edge. The probes sit 5 and 340 px from that edge, clear of the soft band; for Arabic
        // they are mirrored.
        f.host->clock()->setValue(0.5);
        // The leading edge (right for Arabic) already shows the new page.
        const QPoint leading(rtl ? 395 : 5, 150), trailing(rtl ? 60 : 340, 150);
        QVERIFY(near(pixelAt(&f.window, leading), kNew));
        QVERIFY(near(pixelAt(&f.window, trailing), kOld));
        f.host->clock()->setValue(0.0);
        QVERIFY(near(pixelAt(&f.window, leading), kOld));
    }

    void secondChangeRestartsOverCurrentPage()
    {
        Fixture f;
        awaitTask(AppTransition::begin(AppTransitionKind::Theme, false));
        f.host->clock()->stop();
        f.host->clock()->setValue(0.4);
        recolour(f.page, kNew);
        const qint64 first = f.host->picture().cacheKey();
        awaitTask(AppTransition::begin(AppTransitionKind::Theme, false));
        // A pixmap's cache key identifies its contents, so a different key shows that a second
        // picture was taken.
        QVERIFY(f.host->picture().cacheKey() != first);
        QVERIFY(f.host->clock()->value() < 0.4);
        f.host->clock()->stop();
        // At 0 the picture covers the page, so the pixel comes from the picture and would still be
        // blue if the first one had been kept.
        f.host->clock()->setValue(0.0);
        // The new picture shows the page as it was at the second change.
        QVERIFY(near(pixelAt(&f.window, QPoint(200, 150)), kNew));
    }

    void lastCreatedHostIsActive()
    {
        TestEnvironment env;
        auto *first = new AppTransitionHost;
        {
            AppTransitionHost second;
            QCOMPARE(AppTransitionHost::active(), &second);
        }
        // When the newest host goes, the active one becomes null; it does not fall back to the
        // older host, which is still alive here.
        QVERIFY(!AppTransitionHost::active());
        delete first;
    }

    void themeChangeOfTheRootViewPlaysOverThePage()
    {
        TestEnvironment env;
        AppFrame frame;
        frame.resize(500, 400);
        auto *app = new ZarqelinApp();
        frame.setApplication(app);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QCOMPARE(AppTransitionHost::active(), app->transitionHost());
        // No direct call to begin(): the theme setter must start the transition itself. Its task
        // ends while the animation is still under way, which is why the picture can be checked
        // right after.
        awaitTask(AppConfig::setThemeMode(ThemeMode::Dark));
        QVERIFY(app->transitionHost()->hasPicture());
        QCOMPARE(app->transitionHost()->kind(), AppTransitionKind::Theme);
    }
};

// The class is declared in a .cpp file, so the moc output has to be included after it to supply
// the meta-object code.
QTEST_MAIN(AppTransitionTest)
#include "app_transition_test.moc"
