/*
 * Checks the arithmetic behind the animated drawings: it calls it with fixed inputs and compares
 * the numbers that come back, painting nothing. Time, size and pointer position are plain
 * arguments, so a frame at 851 ms is asked for directly, without a clock. The curve and path tests
 * come first because later expectations lean on those helpers: the ping's radius and the splash
 * outline use easeOutCubic, and the arch pieces are measured with PathMeasure. The test class has
 * no fields and each test builds its own input, so the tests do not depend on their order.
 */
#include "core/easing.h"
#include "widgets/motion/arch_echo_scene.h"
#include "widgets/motion/dot_field.h"
#include "core/motion/motion_math.h"
#include "widgets/motion/orbit.h"
#include "widgets/motion/path_measure.h"
#include "widgets/motion/splash_timeline.h"
#include "widgets/motion/zq_arch_path.h"

#include <QTest>
#include <cmath>
#include <limits>

namespace {
// The tolerance is absolute. QCOMPARE's is relative and leaves no room next to zero, so values
// that may come out as a tiny rounding error are compared with this instead. NaN is close to
// nothing, so it fails the check.
bool close(double a, double b, double eps = 1e-6) { return std::abs(a - b) <= eps; }
// Each coordinate has the tolerance to itself. Path elements convert to QPointF, so they can be
// passed directly.
bool close(QPointF a, QPointF b, double eps = 1e-6) { return close(a.x(), b.x(), eps) && close(a.y(), b.y(), eps); }
double lengthOf(const QPainterPath &p) { return PathMeasure(p).length(); }
} // namespace

// A function ending in _data fills the rows for the test of the same name, which fetches them by
// column name; a renamed column has to be changed in both.
class MotionGeometryTest : public QObject {
    Q_OBJECT
private slots:
    void easingCurvesKeepTheirEndsAndShape()
    {
        using namespace MotionMath;
        for (auto curve : {easeIn, easeOut, easeInCubic, easeOutCubic, easeInOutCubic}) {
            QCOMPARE(curve(0.0), 0.0);
            QCOMPARE(curve(1.0), 1.0);
            // Input outside 0 to 1 is held at the nearer end, so a clock that runs early or late
            // cannot push a drawing past its first or last state.
            QCOMPARE(curve(-3.0), 0.0);
            QCOMPARE(curve(7.0), 1.0);
        }
        // Solved numerically from the control points.
        QVERIFY(close(easeOutCubic(0.5), 0.8751, 0.002));
        // The expected numbers have four digits, so their rounding is at most 0.00005; the
        // tolerance of 0.002 leaves the rest to the curve's own solver.
        QVERIFY(close(easeOutCubic(0.2), 0.5077, 0.002));
        // Not 0.5: unlike easeInOut below, this curve is not symmetric about its middle.
        QVERIFY(close(easeInOutCubic(0.5), 0.5169, 0.002));
        QVERIFY(close(easeInOutCubic(0.1), 0.0158, 0.002));
        QVERIFY(easeInCubic(0.5) < 0.2);
    }

    void namedCurvesKeepTheirEndsAndSamples_data()
    {
        QTest::addColumn<QString>("curve");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("expected");
        // Expected values solved independently from the Bezier control points.
        QTest::newRow("in-out start") << "easeInOut" << 0.0 << 0.0;
        QTest::newRow("in-out slow start") << "easeInOut" << 0.1 << 0.0197;
        QTest::newRow("in-out quarter") << "easeInOut" << 0.25 << 0.1292;
        QTest::newRow("in-out middle") << "easeInOut" << 0.5 << 0.5;
        // Mirrors the quarter row: 0.1292 + 0.8708 = 1, as a symmetric curve requires.
        QTest::newRow("in-out three quarters") << "easeInOut" << 0.75 << 0.8708;
        QTest::newRow("in-out end") << "easeInOut" << 1.0 << 1.0;
        QTest::newRow("back start") << "easeOutBack" << 0.0 << 0.0;
        QTest::newRow("back fast start") << "easeOutBack" << 0.1 << 0.4483;
        QTest::newRow("back quarter") << "easeOutBack" << 0.25 << 0.8467;
        // The result passes 1 before it settles there, so clamping the output, and not just the
        // input, would break this curve.
        QTest::newRow("back overshoots") << "easeOutBack" << 0.5 << 1.0676;
        QTest::newRow("back still over") << "easeOutBack" << 0.75 << 1.0759;
        QTest::newRow("back settling") << "easeOutBack" << 0.9 << 1.0369;
        QTest::newRow("back end") << "easeOutBack" << 1.0 << 1.0;
        QTest::newRow("back before start") << "easeOutBack" << -2.0 << 0.0;
        QTest::newRow("back after end") << "easeOutBack" << 3.0 << 1.0;
    }
    void namedCurvesKeepTheirEndsAndSamples()
    {
        QFETCH(QString, curve);
        QFETCH(double, x);
        QFETCH(double, expected);
        // Any name other than easeInOut selects easeOutBack, so a third curve needs its own branch
        // here and in the choice of the shared object.
        const auto fn = curve == QLatin1String("easeInOut") ? MotionMath::easeInOut : MotionMath::easeOutBack;
        QVERIFY2(close(fn(x), expected, 0.002), qPrintable(QString::number(fn(x))));
        // The shared curve objects give the same values.
        const QEasingCurve shared = curve == QLatin1String("easeInOut") ? Easing::easeInOut() : Easing::easeOutBack();
        // The shared objects are compared strictly inside the range; the rows at 0, at 1 and
        // outside test the plain functions alone.
        if (x > 0 && x < 1)
            QVERIFY(close(shared.valueForProgress(x), expected, 0.002));
    }

    void archPathFollowsTheUnitSquareOutline()
    {
        // The flag leaves the outline open between the feet. A curve is stored as two control
        // points and its end, so elements 2 and 3 are controls, 4 is the apex, 5 and 6 are
        // controls again and 7 is where the right side begins.
        const QPainterPath open = zqArchPath(QRectF(0, 0, 1, 1), true);
        QCOMPARE(open.elementCount(), 9); // move, line, 2 curves of 3, line
        QCOMPARE(QPointF(open.elementAt(0)), QPointF(0, 1));
        QCOMPARE(QPointF(open.elementAt(1)), QPointF(0, 0.4));
        QVERIFY(close(open.elementAt(2), QPointF(0, 0.19)));
        QVERIFY(close(open.elementAt(3), QPointF(0.3, 0.075)));
        QVERIFY(close(open.elementAt(4), QPointF(0.5, 0)));
        QVERIFY(close(open.elementAt(5), QPointF(0.7, 0.075)));
        QVERIFY(close(open.elementAt(6), QPointF(1, 0.19)));
        QVERIFY(close(open.elementAt(7), QPointF(1, 0.4)));
        QVERIFY(close(open.elementAt(8), QPointF(1, 1)));
        // The same outline, scaled and moved by the rectangle: the apex is at x = 10 + 0.5 * 100 =
        // 60 and the feet stand at y = 20 + 200 = 220.
        const QPainterPath closed = zqArchPath(QRectF(10, 20, 100, 200));
        QCOMPARE(QPointF(closed.elementAt(closed.elementCount() - 1)), QPointF(10, 220)); // back to the left foot
        QVERIFY(close(closed.elementAt(4), QPointF(60, 20)));
    }

    void pathMeasureCutsByArcLength()
    {
        QPainterPath line;
        line.moveTo(0, 0);
        // A 3-4-5 slope gives this leg the length 50, and the next leg adds 50 straight down.
        // Distance 25 is therefore half-way along the slope, and 75 is 25 below the corner.
        line.lineTo(30, 40);
        line.lineTo(30, 90);
        const PathMeasure m(line);
        QCOMPARE(m.length(), 100.0);
        QCOMPARE(m.pointAt(25), QPointF(15, 20));
        QCOMPARE(m.pointAt(75), QPointF(30, 65));
        // A distance past the end stops at the end point.
        QCOMPARE(m.pointAt(500), QPointF(30, 90));
        // The cut crosses the corner, with 25 on either side of it.
        QVERIFY(close(lengthOf(m.segment(25, 75)), 50));
        QVERIFY(m.segment(60, 60).isEmpty());
        // Limits in the wrong order give an empty path; they are not swapped.
        QVERIFY(m.segment(80, 20).isEmpty());

        // The open arch is symmetric: half its length is the apex.
        const PathMeasure arch(zqArchPath(QRectF(0, 0, 200, 300), true));
        QVERIFY(close(arch.pointAt(arch.length() / 2), QPointF(100, 0), 0.5));
        QCOMPARE(arch.pointAt(0), QPointF(0, 300));
        QCOMPARE(arch.pointAt(arch.length()), QPointF(200, 300));
        // The cut piece is measured afresh, so cutting and measuring have to agree along curves as
        // well as lines.
        QVERIFY(close(lengthOf(arch.segment(0, arch.length() * 0.3)), arch.length() * 0.3, 1e-6));
    }

    void dotFieldLayout_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<bool>("hasText");
        QTest::addColumn<double>("spacing");
        QTest::addColumn<double>("glow");
        QTest::addColumn<double>("factor");
        QTest::addColumn<double>("cy");
        QTest::newRow("wide") << QSizeF(800, 600) << false << 32.0 << 220.0 << 1.0 << 300.0;
        // Together with the wide row this places the change of spacing, glow and dot size between
        // 759 and 800.
        QTest::newRow("narrow") << QSizeF(759, 600) << false << 26.0 << 150.0 << 0.85 << 300.0;
        // With text the centre moves up from 350 to 298, and the text's middle lies at 298 + 104 =
        // 402: both are 52 away from the middle of the height.
        QTest::newRow("with text") << QSizeF(1000, 700) << true << 32.0 << 220.0 << 1.0 << 298.0;
    }
    void dotFieldLayout()
    {
        QFETCH(QSizeF, size);
        QFETCH(bool, hasText);
        QFETCH(double, spacing);
        QFETCH(double, glow);
        QFETCH(double, factor);
        QFETCH(double, cy);
        DotField::Input in;
        in.size = size;
        in.hasText = hasText;
        in.pointer = QPointF(size.width(), 0);
        in.entrance = 1;
        const DotField::Layout l = DotField::layout(in);
        QCOMPARE(l.spacing, spacing);
        QCOMPARE(l.glowRadius, glow);
        QCOMPARE(l.sizeFactor, factor);
        QCOMPARE(l.centre, QPointF(size.width() / 2, cy));
        // The full radius is the distance from the centre to the farthest corner plus one spacing,
        // so the rings cover the whole area. For the wide row that is hypot(400, 300) + 32 = 532.
        const double F = std::hypot(size.width() / 2, std::max(cy, size.height() - cy)) + spacing;
        QVERIFY(close(l.fullRadius, F));
        QVERIFY(close(l.reach, F));
        // A pointer at the top-right corner pushes the field left and down.
        QVERIFY(close(l.kx, -9) && close(l.ky, 9));
        // The text area is an optional that must be set exactly when there is text, and it is read
        // only then.
        QCOMPARE(l.textArea.has_value(), hasText);
        if (hasText)
            QCOMPARE(*l.textArea, QRectF(500 - 170, cy + 104 - 59, 340, 118));
    }

    void dotFieldRings()
    {
        DotField::Input in;
        in.size = QSizeF(800, 600);
        in.wave = 0;
        const DotField::Layout l = DotField::layout(in);
        const auto rings = DotField::rings(in, l);
        QVERIFY(rings.size() > 5);
        QCOMPARE(rings[0].n, 3);
        // The innermost ring is number 3, so its radius is 3 * 32 = 96.
        QCOMPARE(rings[0].radius, 96.0);
        QCOMPARE(rings[0].count, 18); // round(3π) = 9
        // Half of the step between its 18 dots, which is 2π / 18. The next ring is not turned, so
        // the dots of the two do not line up.
        QVERIFY(close(rings[0].turn, M_PI / 18));
        QCOMPARE(rings[1].count, 26); // round(4π) = 13
        QCOMPARE(rings[1].turn, 0.0);
        // With the wave at 0 the shift depends on the radius alone: sin(2.016) is about 0.90,
        // which puts this ring near 98.9.
        QVERIFY(close(rings[0].displaced, 96 + 3.2 * std::sin(0.021 * 96)));
        QVERIFY(close(rings[0].baseDot, 0.9 + 96.0 / 900 + 0.45 * (1 + std::sin(0.021 * 96))));
        QVERIFY(rings.back().radius < l.fullRadius);
        // The entrance starts with only the rings inside 8 % of the full radius.
        in.entrance = 0;
        const DotField::Layout early = DotField::layout(in);
        // Here that is 0.08 * 532 = 42.56.
        QVERIFY(close(early.reach, 0.08 * l.fullRadius));
        for (const auto &ring : DotField::rings(in, early))
            QVERIFY(ring.radius <= early.reach);
    }

    void dotFieldReduceMotionIsStill()
    {
        DotField::Input in;
        in.size = QSizeF(900, 700);
        in.reduceMotion = true;
        // An entrance of 0 would normally hold the field back; with reduced motion it has to be
        // complete at once.
        in.entrance = 0;
        in.wave = 0.37;
        in.pointer = QPointF(100, 100);
        const DotField::Layout l = DotField::layout(in);
        QCOMPARE(l.reach, l.fullRadius);
        QCOMPARE(l.kx, 0.0);
        QCOMPARE(l.glowRadius, 0.0);
        for (const auto &ring : DotField::rings(in, l))
            QCOMPARE(ring.displaced, ring.radius);
        // Moving the clock or the pointer changes nothing.
        const auto a = DotField::dots(in);
        in.wave = 0.81;
        in.pointer = QPointF(600, 400);
        const auto b = DotField::dots(in);
        // Equal sizes are checked first, because the loop indexes both lists by the length of one.
        QCOMPARE(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i)
            QCOMPARE(a[i].centre, b[i].centre);
    }

    void dotFieldPaintsNothingWithoutArea_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::newRow("zero width") << QSizeF(0, 500);
        QTest::newRow("zero height") << QSizeF(500, 0);
        // One bad side is enough for an empty result, even though the other is valid.
        QTest::newRow("negative") << QSizeF(-10, 500);
    }
    void dotFieldPaintsNothingWithoutArea()
    {
        QFETCH(QSizeF, size);
        DotField::Input in;
        in.size = size;
        QVERIFY(DotField::dots(in).empty());
    }

    void dotFieldGlowAndOpacity()
    {
        DotField::Input in;
        in.size = QSizeF(1000, 800);
        const auto plain = DotField::dots(in);
        QVERIFY(!plain.empty());
        for (const auto &d : plain) {
            QVERIFY(d.opacity > 0.008 && d.opacity <= 0.92);
            // Centres may lie up to 6 outside the edges, so dots cut by the border are still
            // drawn.
            QVERIFY(d.centre.x() >= -6 && d.centre.x() <= 1006);
        }
        // Placing the pointer on a known dot makes sure that the glow has something to enlarge.
        // The pointer also shifts the field, but by far less than the glow's radius.
        in.pointer = plain.front().centre;
        const auto lit = DotField::dots(in);
        const double biggest = std::max_element(lit.begin(), lit.end(), [](auto &a, auto &b) {
                                   return a.radius < b.radius;
                               })->radius;
        const double plainBiggest = std::max_element(plain.begin(), plain.end(), [](auto &a, auto &b) {
                                        return a.radius < b.radius;
                                    })->radius;
        QVERIFY(biggest > plainBiggest);
        in.dark = true;
        // Without the pointer the theme is the one difference left from the plain field, so the
        // first dots of both lists can be compared.
        in.pointer.reset();
        const auto dark = DotField::dots(in);
        QVERIFY(close(dark.front().opacity, plain.front().opacity * 0.88));
    }

    void orbitSquares_data()
    {
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("c");
        QTest::addColumn<double>("w");
        QTest::addColumn<double>("h");
        QTest::newRow("start of a turn") << 0.0 << 0.16 << 0.3 << 0.3;
        // Every value is the mean of the rows for 0 and 0.5, for example (0.16 + 0.23) / 2 =
        // 0.195.
        QTest::newRow("quarter turn (reduce motion)") << 0.25 << 0.195 << 0.275 << 0.32;
        QTest::newRow("half-way") << 0.5 << 0.23 << 0.25 << 0.34;
    }
    void orbitSquares()
    {
        QFETCH(double, t);
        QFETCH(double, c);
        QFETCH(double, w);
        QFETCH(double, h);
        const double S = 48;
        const auto squares = Orbit::squares(S, t);
        QCOMPARE(int(squares.size()), 4);
        const double opacities[] = {1, 0.84, 0.68, 0.52};
        for (int i = 0; i < 4; ++i) {
            QVERIFY(close(squares[i].rotation, 2 * M_PI * t + i * M_PI / 2));
            // All four squares share this centre and differ in rotation, a quarter turn apart, so
            // the painter has to rotate before it places them. Negative y is up: at the start with
            // S = 48 the centre is (7.68, -7.68).
            QVERIFY(close(squares[i].centre, QPointF(c * S, -c * S)));
            QVERIFY(close(squares[i].width, w * S));
            QVERIFY(close(squares[i].height, h * S));
            QVERIFY(close(squares[i].cornerRadius, 0.105 * S));
            QVERIFY(close(squares[i].opacity, opacities[i]));
        }
        // Reduced motion ignores the clock and holds the quarter turn, the pose of the middle row
        // above.
        QCOMPARE(Orbit::progress(0.9, true), 0.25);
        QCOMPARE(Orbit::progress(0.9, false), 0.9);
    }

    void archEchoDrawsNothingWithoutArea_data()
    {
        QTest::addColumn<QSizeF>("size");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("zero width") << QSizeF(0, 400);
        QTest::newRow("zero height") << QSizeF(400, 0);
        QTest::newRow("infinite") << QSizeF(inf, 400);
        // NaN is neither below nor above zero, so a plain comparison with zero would let it
        // through.
        QTest::newRow("nan") << QSizeF(std::nan(""), 400);
    }
    void archEchoDrawsNothingWithoutArea()
    {
        QFETCH(QSizeF, size);
        QVERIFY(ArchEchoScene::frame(size, 2.6, 3000, false).empty);
    }

    void archEchoProportions_data()
    {
        QTest::addColumn<bool>("compact");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<double>("yb");
        QTest::addColumn<double>("A");
        QTest::addColumn<double>("V");
        // The rows fit a width that is the smaller of 0.7 of the area's width and 0.74 of the
        // arch's height. Here 0.7 * 400 = 280 wins over 461.76; in the wide row 0.74 * 390 = 288.6
        // wins over 700.
        QTest::newRow("full, tall") << false << QSizeF(400, 800) << 704.0 << 624.0 << 280.0;
        QTest::newRow("full, wide") << false << QSizeF(1000, 500) << 440.0 << 390.0 << 288.6;
        QTest::newRow("compact") << true << QSizeF(300, 300) << 279.0 << 246.0 << 182.04;
    }
    void archEchoProportions()
    {
        QFETCH(bool, compact);
        QFETCH(QSizeF, size);
        QFETCH(double, yb);
        QFETCH(double, A);
        QFETCH(double, V);
        const auto f = ArchEchoScene::frame(size, 2.6, 3000, compact);
        QVERIFY(close(f.baseline, yb));
        QVERIFY(close(f.archHeight, A));
        QVERIFY(close(f.archWidth, V));
        QCOMPARE(int(f.echoes.size()), 6);
        // Echoes run from the largest to the smallest.
        const auto &largest = f.echoes.front();
        QVERIFY(close(largest.rect.bottom(), yb));
        QVERIFY(close(largest.rect.width(), largest.scale * V));
        // The scale sways a little with time, so it is checked as a range; the 1e-9 is for
        // rounding.
        QVERIFY(std::abs(largest.scale - 1) <= 0.005 + 1e-9);
        QVERIFY(std::abs(f.echoes.back().scale - 0.28) <= 0.0015 + 1e-9);
    }

    void archEchoEchoesStartOneAfterAnother_data()
    {
        QTest::addColumn<double>("introMs");
        QTest::addColumn<int>("echoes");
        QTest::newRow("at 0 ms") << 0.0 << 0;
        QTest::newRow("at 100 ms") << 100.0 << 1;
        QTest::newRow("at 400 ms") << 400.0 << 3;
        QTest::newRow("at 850 ms") << 850.0 << 5;
        // An echo counts only after its start has passed. Starts 170 ms apart fit the rows: at 850
        // ms the sixth is due but not yet there, and at 851 ms it is.
        QTest::newRow("at 851 ms") << 851.0 << 6;
        QTest::newRow("end") << 3000.0 << 6;
    }
    void archEchoEchoesStartOneAfterAnother()
    {
        QFETCH(double, introMs);
        QFETCH(int, echoes);
        const auto f = ArchEchoScene::frame(QSizeF(500, 600), 0.5, introMs, false);
        QCOMPARE(int(f.echoes.size()), echoes);
        // The smallest echoes start first.
        for (const auto &e : f.echoes)
            QVERIFY(e.index >= 6 - echoes);
    }

    void archEchoGrowsFromBothFeet()
    {
        // Echo 5 starts at 0 ms; half its drawing time later p = ease(0.5).
        const auto f = ArchEchoScene::frame(QSizeF(500, 600), 0, 450, false);
        const auto &e = f.echoes.back();
        QCOMPARE(e.index, 5);
        // Progress is the eased value, not the share of time. Each side draws half of it, so the
        // two pieces meet at the apex when it reaches 1.
        const double p = ArchEchoScene::ease(0.5);
        QVERIFY(close(e.progress, p));
        const PathMeasure arch(e.open);
        QVERIFY(close(lengthOf(e.pieces[0]), p / 2 * arch.length(), 1e-6));
        QVERIFY(close(lengthOf(e.pieces[1]), p / 2 * arch.length(), 1e-6));
        QCOMPARE(e.pieces[0].elementAt(0), e.open.elementAt(0)); // from the left foot
        QCOMPARE(int(e.heads.size()), 2);
        QVERIFY(close(e.heads[0], arch.pointAt(p / 2 * arch.length())));
        QVERIFY(e.fill > 0 && e.fill < 1); // past 55 % of its drawing
        QVERIFY(!e.ping);
        // Fills appear only in the last 45 % of the drawing.
        const auto early = ArchEchoScene::frame(QSizeF(500, 600), 0, 100, false);
        // Only 100 of the 900 ms have passed, which leaves the progress below the point where
        // filling starts.
        QVERIFY(early.echoes.back().progress < 0.55);
        QCOMPARE(early.echoes.back().fill, 0.0);
    }

    void archEchoClosesThenPings()
    {
        // Echo 5 closes at 900 ms and pings for the next 650 ms.
        const auto f = ArchEchoScene::frame(QSizeF(500, 600), 0, 900 + 325, false);
        const auto &e = f.echoes.back();
        QCOMPARE(e.progress, 1.0);
        QVERIFY(e.heads.empty());
        QVERIFY(e.ping);
        QVERIFY(close(e.pingRadius, 3 + 18 * MotionMath::easeOutCubic(0.5)));
        QVERIFY(close(e.pingAlpha, 0.275));
        QVERIFY(close(e.apex, QPointF(250, e.rect.top())));
        const PathMeasure arch(e.open);
        // Once closed, the two pieces add up to the whole outline, with no gap and no overlap.
        QVERIFY(close(lengthOf(e.pieces[0]) + lengthOf(e.pieces[1]), arch.length(), 1e-6));
    }

    void archEchoStaticFrame()
    {
        // The still picture is an ordinary frame at fixed times, chosen so that every arch is
        // closed and filled and neither heads nor pings are left.
        const auto f = ArchEchoScene::frame(QSizeF(600, 700), ArchEchoScene::kStaticT, ArchEchoScene::kStaticIntroMs,
                                            false);
        for (const auto &e : f.echoes) {
            QCOMPARE(e.fill, 1.0);
            QVERIFY(e.heads.empty());
            QVERIFY(!e.ping);
        }
        QCOMPARE(int(f.lights.size()), 3);
        QCOMPARE(f.lights[0].echo, 0);
        QCOMPARE(f.lights[1].echo, 2);
        QCOMPARE(f.lights[2].echo, 4);
        // 2.6 / 9.6 + 0.62 is about 0.891; frac wraps the position into 0 to 1 once the sum passes
        // 1.
        QVERIFY(close(f.lights[1].position, MotionMath::frac(2.6 / 9.6 + 0.62)));
        QCOMPARE(int(f.motes.size()), 22);
        for (const auto &m : f.motes) {
            // Motes stay between the baseline and 0.86 of the arch's height above it.
            QVERIFY(m.centre.y() <= f.baseline + 1e-9);
            QVERIFY(m.centre.y() >= f.baseline - 0.86 * f.archHeight - 1e-9);
            QVERIFY(m.radius >= 0.8 && m.radius <= 1.7);
        }
        QVERIFY(close(f.haloAlpha, 0.07 + 0.07 * ArchEchoScene::wave(0.2)));
    }

    void archEchoLightsAndMotesWait_data()
    {
        QTest::addColumn<double>("introMs");
        QTest::addColumn<int>("lights");
        QTest::addColumn<int>("motes");
        QTest::newRow("before motes") << 1500.0 << 0 << 0;
        // All 22 motes are there while the lights still wait, so the two have separate starting
        // times.
        QTest::newRow("motes rising") << 2000.0 << 0 << 22;
        QTest::newRow("intro ended") << 2999.0 << 3 << 22;
    }
    void archEchoLightsAndMotesWait()
    {
        QFETCH(double, introMs);
        QFETCH(int, lights);
        QFETCH(int, motes);
        const auto f = ArchEchoScene::frame(QSizeF(500, 600), 1.0, introMs, false);
        QCOMPARE(int(f.lights.size()), lights);
        QCOMPARE(int(f.motes.size()), motes);
    }

    void archEchoHashAndWave()
    {
        // The value depends on the number alone, with no random state behind it, so the same input
        // gives the same picture in every frame.
        QVERIFY(close(ArchEchoScene::hash(1), MotionMath::frac(43758.5453 * std::sin(12.9898))));
        QCOMPARE(ArchEchoScene::wave(0.25), 1.0);
        QCOMPARE(ArchEchoScene::wave(0.75), 0.0);
        QVERIFY(close(ArchEchoScene::wave(0), 0.5));
    }

    void splashTimeline_data()
    {
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("spineFade");
        QTest::addColumn<double>("outline");
        QTest::addColumn<double>("outlineOpacity");
        QTest::addColumn<double>("arch");
        QTest::addColumn<double>("side");
        QTest::addColumn<double>("letter0");
        QTest::addColumn<double>("tagline");
        QTest::newRow("start") << 0.0 << 1.0 << 0.0 << 1.0 << 0.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("outline half-way in time") << 750.0 << 1.0 << MotionMath::easeOutCubic(0.5) << 1.0 << 0.0
                                                  << 0.0 << 0.0 << 0.0;
        // The outline is fully drawn but already invisible, because the arch has taken its place
        // at full opacity.
        QTest::newRow("parts arriving") << 1300.0 << 0.0 << 1.0 << 0.0 << 1.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("end") << 2700.0 << 0.0 << 1.0 << 0.0 << 1.0 << 1.0 << 1.0 << 1.0;
    }
    void splashTimeline()
    {
        QFETCH(double, t);
        QFETCH(double, spineFade);
        QFETCH(double, outline);
        QFETCH(double, outlineOpacity);
        QFETCH(double, arch);
        QFETCH(double, side);
        QFETCH(double, letter0);
        QFETCH(double, tagline);
        const auto f = SplashTimeline::at(t);
        QVERIFY(close(f.spineFade, spineFade));
        QVERIFY(close(f.outlineDrawn, outline));
        QVERIFY(close(f.outlineOpacity, outlineOpacity));
        QVERIFY(close(f.archOpacity, arch));
        QVERIFY(close(f.sideOpacity, side));
        // The shift is tied to the opacity: an invisible side part stands 38 units off and a fully
        // visible one is in place. The letters follow the same rule with 8 pixels.
        QVERIFY(close(f.sideShiftUnits, (1 - side) * 38));
        QVERIFY(close(f.letterOpacity[0], letter0));
        QVERIFY(close(f.letterShiftPx[0], (1 - letter0) * 8));
        QVERIFY(close(f.taglineOpacity, tagline));
    }

    void splashLettersRiseOneByOne()
    {
        // Letters start 45 ms apart from 1500 ms on. At 1635 ms letter 3 is just starting and
        // still at 0, while letter 2 has had 45 ms.
        const auto f = SplashTimeline::at(1500 + 45 * 3);
        QVERIFY(f.letterOpacity[2] > f.letterOpacity[3]);
        QCOMPARE(f.letterOpacity[3], 0.0);
        QCOMPARE(f.letterOpacity[7], 0.0);
        // Letter 7 starts at 1815 ms and is complete at 2175 ms, so a letter takes 360 ms.
        QCOMPARE(SplashTimeline::at(1860 + 45 * 7).letterOpacity[7], 1.0);
    }

    void splashSpines()
    {
        const QRectF rect = SplashTimeline::archRect();
        QVERIFY(close(rect.width(), 616 * 92.0 / 674));
        QVERIFY(SplashTimeline::spines(rect, 0).empty());
        const auto grown = SplashTimeline::spines(rect, 600);
        QCOMPARE(int(grown.size()), 7);
        // Seven spines and the six gaps between them fill the row exactly: s = (1 - 0.21) * r / 7,
        // about 0.113 of the row's width.
        const double r = 0.62 * rect.width(), g = 0.035 * r, s = (r - 6 * g) / 7;
        QVERIFY(close(grown[0].rect.left(), rect.center().x() - r / 2));
        QVERIFY(close(grown[6].rect.right(), rect.center().x() + r / 2));
        QVERIFY(close(grown[3].rect.width(), s));
        // At 600 ms the spine has half its final height. It grows upward, because its bottom must
        // stay on the arch's baseline.
        QVERIFY(close(grown[0].rect.height(), 0.62 * rect.height() * 0.5));
        QVERIFY(close(grown[0].rect.bottom(), rect.bottom()));
        QVERIFY(close(grown[2].fillAlpha, 0.26));
        QVERIFY(close(grown[4].strokeAlpha, 0.6));
        // The spines are gone again by now, as they were absent at 0 ms, so a caller has to accept
        // an empty list at both ends.
        QVERIFY(SplashTimeline::spines(rect, 1150).empty());
    }

    void splashScaleAndBoxes()
    {
        // A plain ratio to 390 would give 0.77 here and at least 1.28 for the next size, so these
        // two show the limits 0.85 and 1.15.
        QCOMPARE(SplashTimeline::scaleFor(QSizeF(300, 900)), 0.85);
        QCOMPARE(SplashTimeline::scaleFor(QSizeF(800, 500)), 1.15);
        QCOMPARE(SplashTimeline::scaleFor(QSizeF(390, 700)), 1.0);
        QVERIFY(close(SplashTimeline::logoBox().width(), 243.84, 0.01));
        QVERIFY(close(SplashTimeline::logoBox().height(), 92));
        const QRectF part = SplashTimeline::partImageRect();
        // The artwork's 674 units are drawn 92 high, so units become pixels by 92 / 674. The
        // part's image begins at about 52.03 and is about 139.77 wide.
        QVERIFY(close(part.left(), 381.2 * 92 / 674));
        QVERIFY(close(part.width(), 1024 * 92.0 / 674));
    }
};

QTEST_MAIN(MotionGeometryTest)
#include "motion_geometry_test.moc"
