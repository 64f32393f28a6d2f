/*
 * Checks the engine for small animated scenes from its formulas up to its widget. An Op describes
 * one shape and its timing, stateAt works out its OpState for a moment, piecesOf makes paths from
 * that, and ScenePainter scales them into a view. ScenePlayerView runs a scene on a MotionClock
 * and reacts to activation, taps, resizing and display settings. A scene is 100 by 56 units with y
 * pointing down; scene times are in seconds, clock durations in milliseconds.
 */
#include "core/app_config.h"
#include "core/design/app_theme.h"
#include "widgets/learning/scene_op.h"
#include "widgets/learning/scene_painter.h"
#include "widgets/learning/scene_player_view.h"
#include "core/motion/motion_clock.h"
#include "test_environment.h"

#include <QAccessible>
#include <QApplication>
#include <QGlyphRun>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QRawFont>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>
#include <QVBoxLayout>
#include <cmath>

using namespace scene;

namespace {
constexpr double kPi = std::numbers::pi;

// The default tolerance is for plain arithmetic; checks of curves made of chords pass a wider one.
bool near(double a, double b, double eps = 1e-6) { return std::abs(a - b) <= eps; }

// Mind the order of the last two: the length of the fade-in comes before its start. The other
// members keep their defaults.
Op makeOp(Sk kind, double x, double y, double dur, double at)
{
    Op o;
    o.kind = kind;
    o.x = x;
    o.y = y;
    o.dur = dur;
    o.at = at;
    return o;
}

// Every Qt warning raised while the object lives.
struct WarningCatcher {
    // Static because Qt takes a plain function pointer as handler, so the lambda can't capture an
    // object. Two catchers alive at once would therefore share and clear one list.
    static inline QStringList caught;
    QtMessageHandler previous;
    WarningCatcher()
    {
        caught.clear();
        // Caught messages are not passed on to the previous handler, so they show up nowhere
        // unless the test prints them.
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &msg) {
            if (type != QtDebugMsg && type != QtInfoMsg)
                caught << msg;
        });
    }
    ~WarningCatcher() { qInstallMessageHandler(previous); }
};

// The scene painted at t into an image of the given size, on paper.
QImage paintScene(const OpList &ops, double t, QSize size, bool dark = false)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(paperColor(dark));
    QPainter p(&image);
    // The painter is given a pointer to the list, so the list has to outlive the call to paint.
    ScenePainter::styled(&ops, t, dark).paint(p, QSizeF(size));
    return image;
}

// How much ink a pixel holds (0 paper .. 1 ink), light appearance.
double inkAt(const QImage &image, QPoint at)
{
    const QColor c = image.pixelColor(at);
    // A pixel halfway between the two tones gives 0.5, as at a smoothed edge.
    return (paperColor(false).lightnessF() - c.lightnessF()) / (paperColor(false).lightnessF() - inkColor(false).lightnessF());
}

QRectF boundsOf(const QList<Piece> &pieces)
{
    // Uniting a null rectangle with another gives the other one, so the start value does not pull
    // the origin into the result.
    QRectF r;
    for (const Piece &p : pieces)
        r = r.united(p.path.boundingRect());
    return r;
}

// A parent that records the mouse events that reach it.
class RecordingParent : public QWidget {
public:
    int presses = 0, moves = 0, releases = 0;

protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        ++presses;
        // Ends the press here; the base class would ignore it and let it travel further up.
        e->accept();
    }
    void mouseMoveEvent(QMouseEvent *) override { ++moves; }
    void mouseReleaseEvent(QMouseEvent *) override { ++releases; }
};

// The builder makes a new list at each call. The disc fades in from 0.2 to 0.7 s, so it is fully
// there before even the default scene of 1 s ends.
SceneDef oneDisc(double duration = 1.0)
{
    return {duration, [] { return OpList{makeOp(Sk::disc, 50, 28, 0.5, 0.2)}; }, QStringLiteral("Satu titik")};
}
} // namespace

class SceneEngineTest : public QObject {
    Q_OBJECT
private slots:
    void curvesFollowTheirTables_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("out");
        QTest::addColumn<double>("inOut");
        // Cubic Bézier timing curves solved exactly: ease-out (0.215, 0.61,
        // 0.355, 1) and ease-in-out (0.645, 0.045, 0.355, 1).
        const double table[11][3] = {{0.0, 0.000000, 0.000000}, {0.1, 0.275687, 0.015822}, {0.2, 0.507707, 0.054955},
                                     {0.3, 0.677848, 0.131505}, {0.4, 0.795303, 0.274275}, {0.5, 0.875094, 0.516875},
                                     {0.6, 0.928722, 0.755554}, {0.7, 0.963806, 0.890894}, {0.8, 0.985329, 0.959680},
                                     {0.9, 0.996627, 0.991323}, {1.0, 1.000000, 1.000000}};
        for (const auto &row : table)
            QTest::addRow("x=%.1f", row[0]) << row[0] << row[1] << row[2];
    }
    void curvesFollowTheirTables()
    {
        QFETCH(double, x);
        QFETCH(double, out);
        QFETCH(double, inOut);
        // 2e-4 leaves room for a numeric solution but not for another curve: the plain cubic 1 -
        // (1 - x)³ gives 0.271 at x = 0.1, where the table has 0.275687.
        QVERIFY2(near(easeOutCubic(x), out, 2e-4), qPrintable(QString::number(easeOutCubic(x), 'f', 6)));
        QVERIFY2(near(easeInOutCubic(x), inOut, 2e-4), qPrintable(QString::number(easeInOutCubic(x), 'f', 6)));
    }

    // The arguments are time, start and length. The progress through that span is clamped to 0..1
    // and then bent by a curve, ease-out unless another is passed. At time 1.0 with start 0.5 and
    // length 1.0 the progress is 0.5.
    void easeClampsAndSteps()
    {
        QCOMPARE(ease(0.0, 0.5, 1.0), 0.0);
        QCOMPARE(ease(0.5, 0.5, 1.0), 0.0); // at the start: progress 0
        QCOMPARE(ease(9.0, 0.5, 1.0), 1.0);
        QVERIFY(near(ease(1.0, 0.5, 1.0), easeOutCubic(0.5)));
        QVERIFY(near(ease(1.0, 0.5, 1.0, easeInOutCubic), easeInOutCubic(0.5)));
        // dur 0 or less: a step at `at`.
        QCOMPARE(ease(0.99, 1.0, 0.0), 0.0);
        QCOMPARE(ease(1.0, 1.0, 0.0), 1.0);
        QCOMPARE(ease(5.0, 1.0, -2.0), 1.0);
    }

    // A fade of length 0 is a step: nothing at 0.49, full strength at 0.5.
    void anOpWithoutFadeSwitchesOnAtItsStart()
    {
        const Op op = makeOp(Sk::disc, 10, 10, 0, 0.5);
        QVERIFY(!stateAt(op, 0.49).visible);
        QVERIFY(stateAt(op, 0.5).visible);
        QCOMPARE(stateAt(op, 0.5).alpha, 1.0);
        QCOMPARE(stateAt(op, 3.0).alpha, 1.0);
    }

    // With a fade the progress is 0 at the start, so the op does not show yet, unlike the op
    // without a fade in the test above.
    void anOpIsInvisibleAtItsStart()
    {
        const Op op = makeOp(Sk::disc, 10, 10, 0.4, 0);
        QVERIFY(!stateAt(op, 0).visible);
        QVERIFY(stateAt(op, 0.1).visible);
    }

    // out is the moment at which the fade-out begins: full at 1.0, half of the way at 1.15, gone
    // at 1.3. The 0.3 s are fixed and do not follow the fade-in, which takes 0.2 s here.
    void fadeOutLastsThreeTenths()
    {
        Op op = makeOp(Sk::disc, 10, 10, 0.2, 0);
        op.out = 1.0;
        QCOMPARE(stateAt(op, 1.0).alpha, 1.0);
        QVERIFY(stateAt(op, 1.15).alpha < 1.0);
        QVERIFY(stateAt(op, 1.15).visible);
        QVERIFY(!stateAt(op, 1.3).visible);
        QVERIFY(!stateAt(op, 5.0).visible);
    }

    // Without a fade, tone alone decides here. 0.003 is still too faint and 0.0031 is drawn, so
    // the limit itself counts as invisible.
    void aFaintOpIsNotDrawn()
    {
        Op op = makeOp(Sk::disc, 10, 10, 0, 0);
        op.tone = 0.003;
        QVERIFY(!stateAt(op, 1).visible);
        op.tone = 0.0031;
        QVERIFY(stateAt(op, 1).visible);
        op.tone = 0;
        QVERIFY(!stateAt(op, 1).visible);
    }

    // Two offsets act on the op. The entry offset shrinks with the entry progress e, x = 10 + 4(1
    // - e), and is gone when the fade-in ends at 1.0. The move starts at mt = 2, lasts md = 1 and
    // ends at 10 + 30 = 40 and 20 + 8 = 28.
    void entryAndMoveOffsetsPlaceTheOp()
    {
        Op op = makeOp(Sk::disc, 10, 20, 1.0, 0);
        op.fromDx = 4;
        op.fromDy = -6;
        op.mx = 30;
        op.my = 8;
        op.mt = 2;
        op.md = 1;
        const OpState half = stateAt(op, 0.5);
        QVERIFY(near(half.x, 10 + 4 * (1 - half.e)));
        QVERIFY(near(half.y, 20 - 6 * (1 - half.e)));
        // Between entry and move the op rests at its own place.
        QCOMPARE(stateAt(op, 1.5).x, 10.0);
        const OpState moving = stateAt(op, 2.5);
        QVERIFY(near(moving.m, easeInOutCubic(0.5)));
        QVERIFY(near(moving.x, 10 + 30 * moving.m));
        QCOMPARE(stateAt(op, 3.0).x, 40.0);
        QCOMPARE(stateAt(op, 3.0).y, 28.0);
    }

    // The radius goes from r to r2 over the span of the move, 0.2 to 1.0, and holds its end values
    // outside it. No distance is set, so the span alone is enough to drive it.
    void radiusChangesWithTheMove()
    {
        Op op = makeOp(Sk::ring, 50, 28, 0.2, 0);
        op.r = 2;
        op.r2 = 12;
        op.mt = 0.2;
        op.md = 0.8;
        QCOMPARE(stateAt(op, 0.1).r, 2.0);
        QCOMPARE(stateAt(op, 0.2).r, 2.0);
        QVERIFY(stateAt(op, 0.6).r > 2 && stateAt(op, 0.6).r < 12);
        QCOMPARE(stateAt(op, 1.0).r, 12.0);
        QCOMPARE(stateAt(op, 4.0).r, 12.0);
    }

    // The shake lives from st to st + sd, here 0.5 to 1.2. Its strength is sh times the sine of π
    // times the progress, so it is zero at both ends. At 0.85 the progress is 0.35 / 0.7 = 0.5 and
    // the strength is the full 1.3.
    void aShakeSwellsAndDiesWithinItsSpan()
    {
        Op op = makeOp(Sk::disc, 50, 28, 0, 0);
        op.sh = 1.3;
        op.st = 0.5;
        op.sd = 0.7;
        op.i = 3;
        QCOMPARE(stateAt(op, 0.4).x, 50.0);
        QCOMPARE(stateAt(op, 1.2).x, 50.0);
        const OpState mid = stateAt(op, 0.85);
        // The swing depends on the time and on i alone, with nothing random in it, so the same
        // moment gives the same picture again.
        QVERIFY(near(mid.x, 50 + std::sin(47 * 0.85 + 1.7 * 3) * 1.3 * std::sin(0.5 * kPi)));
        QVERIFY(near(mid.y, 28 + std::cos(53 * 0.85 + 2.3 * 3) * 1.3 * std::sin(0.5 * kPi)));
        // Ops with other phases shake out of step.
        op.i = 4;
        QVERIFY(!near(stateAt(op, 0.85).x, mid.x));
    }

    // The progress through the shake is a division by its length. With length 0, the moment 0.5
    // would be zero by zero, and the result would spoil the position; so a length of 0 or less has
    // to leave the op at rest.
    void aShakeWithoutLengthIsNoShake()
    {
        for (double sd : {0.0, -0.5}) {
            Op op = makeOp(Sk::disc, 50, 28, 0, 0);
            op.sh = 2;
            op.st = 0.5;
            op.sd = sd;
            for (double t : {0.0, 0.5, 0.7, 2.0}) {
                const OpState s = stateAt(op, t);
                QCOMPARE(s.x, 50.0);
                QCOMPARE(s.y, 28.0);
            }
        }
    }

    // With y pointing down, growing angles turn clockwise and 1.5π is the top. The arc peaks at 30
    // - 10 = 20, and its length is radius times sweep, 10 × 0.8π ≈ 25.13.
    void arcsTurnClockwiseOnScreen()
    {
        // From 1.1π to 1.9π: the arc over the top of its centre.
        Op op = makeOp(Sk::arc, 50, 30, 0, 0);
        op.r = 10;
        op.a0 = 1.1 * kPi;
        op.a1 = 1.9 * kPi;
        const QList<Piece> pieces = piecesOf(op, stateAt(op, 1), 0.4);
        QCOMPARE(pieces.size(), 1);
        // An arc taken the other way round would pass under the centre and have points with y
        // above 30.
        for (const QPolygonF &c : contours(pieces[0].path))
            for (QPointF p : c)
                QVERIFY2(p.y() < 30, qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
        QVERIFY(near(pieces[0].path.boundingRect().top(), 20, 0.01));
        QVERIFY(near(pathLength(pieces[0].path), 10 * 0.8 * kPi, 0.01));
        // Starts on the left: the first point at angle 1.1π.
        const QPointF first = contours(pieces[0].path).first().first();
        QVERIFY(near(first.x(), 50 + 10 * std::cos(1.1 * kPi), 1e-6));
        QVERIFY(near(first.y(), 30 + 10 * std::sin(1.1 * kPi), 1e-6));

        // A quarter from angle 0 ends at the bottom.
        QPainterPath quarter;
        addArc(quarter, QPointF(0, 0), 5, 0, kPi / 2);
        QVERIFY(near(quarter.currentPosition().x(), 0, 1e-6));
        QVERIFY(near(quarter.currentPosition().y(), 5, 1e-6));
        // A negative sweep turns the other way.
        QPainterPath back;
        addArc(back, QPointF(0, 0), 5, 0, -kPi / 2);
        QVERIFY(near(back.currentPosition().y(), -5, 1e-6));
    }

    // r = 20 is the outer radius and w = 6 the width of the ring, so the inner radius is 14.
    // Growing i must move the segment to the right, and none may reach below the centre line at y
    // = 40.
    void segmentsMakeTheUpperHalfRingFromLeftToRight()
    {
        double lastX = -1;
        for (int i = 0; i < 4; ++i) {
            Op op = makeOp(Sk::seg, 50, 40, 0, 0);
            op.r = 20;
            op.w = 6;
            op.i = i;
            op.fill = true;
            const QRectF box = boundsOf(piecesOf(op, stateAt(op, 1), 0.4));
            QVERIFY(box.bottom() <= 40.001);
            QVERIFY(box.center().x() > lastX);
            lastX = box.center().x();
            // Within the ring between radius 14 and 20.
            for (const QPolygonF &c : contours(piecesOf(op, stateAt(op, 1), 0.4)[0].path))
                for (QPointF p : c) {
                    // The margin of 0.01 on both sides allows for the approximation of the curves.
                    const double d = std::hypot(p.x() - 50, p.y() - 40);
                    QVERIFY(d > 13.99 && d < 20.01);
                }
        }
    }

    void shackleDropsAndGateLeavesFold()
    {
        Op lock = makeOp(Sk::lock, 50, 28, 0, 0);
        lock.w = 12;
        lock.h = 18;
        lock.up = true;
        lock.mt = 1;
        lock.md = 0.5;
        // The shackle is the second piece of a lock, so this depends on the order in which
        // piecesOf lists them.
        const auto shackleTop = [&](double t) { return piecesOf(lock, stateAt(lock, t), 0.4)[1].path.boundingRect().top(); };
        // With the sizes above this is 28 - 2.7 - 2.16 - 3.96 = 19.18. Raised by 0.42 × 18 = 7.56,
        // the shackle stands at 11.62.
        const double closedTop = 28 - 0.15 * 18 - 0.12 * 18 - 0.33 * 12;
        QVERIFY(near(shackleTop(0.5), closedTop - 0.42 * 18, 1e-3));
        QVERIFY(near(shackleTop(1.5), closedTop, 1e-3));
        // With up, the shackle starts raised and drops during the move from 1 to 1.5; without it,
        // the shackle is closed from the start.
        lock.up = false;
        QVERIFY(near(shackleTop(0.5), closedTop, 1e-3));

        Op gate = makeOp(Sk::gate, 50, 30, 0, 0);
        gate.w = 28;
        gate.h = 40;
        gate.mt = 1;
        gate.md = 1;
        const auto leaves = [&](double t) {
            QList<Piece> list;
            // Picks out the leaves, which are the filled pieces of a gate.
            for (const Piece &p : piecesOf(gate, stateAt(gate, t), 0.4))
                if (p.kind == Piece::Fill)
                    list << p;
            return list;
        };
        QCOMPARE(leaves(0.5).size(), 2);
        // A closed leaf covers half of the width of 28.
        QVERIFY(near(leaves(0.5)[0].path.boundingRect().width(), 14, 1e-6));
        QCOMPARE(leaves(0.5)[0].opacity, 0.5);
        QCOMPARE(leaves(2.0).size(), 0);
        // Walks through the whole opening in small steps. A leaf has to be dropped before it gets
        // as narrow as 0.2, so that no sliver is drawn.
        for (double t = 1.0; t <= 2.0; t += 0.01)
            for (const Piece &leaf : leaves(t))
                QVERIFY(leaf.path.boundingRect().width() > 0.2);
    }

    // The full box reaches from y = 22 to 38. At half of its rise it is 8 high and reaches from 30
    // to 38, so it grows upwards from a fixed bottom edge.
    void aRisingBoxKeepsItsBottomEdge()
    {
        Op box = makeOp(Sk::rect, 50, 30, 1, 0);
        box.w = 10;
        box.h = 16;
        box.up = true;
        OpState s = stateAt(box, 1);
        // Set by hand to get an exact half, which the easing curve would not give at a round time.
        s.e = 0.5;
        const QRectF half = boundsOf(piecesOf(box, s, 0.4));
        QVERIFY(near(half.height(), 8, 1e-6));
        QVERIFY(near(half.bottom(), 38, 1e-6));
    }

    // The first corner lies straight above the centre: (50, 30) with radius 20 gives (50, 10). A
    // square of radius 1 turned by π/4 lies flat with sides of √2; unturned it would stand on a
    // corner and be 2 wide.
    void polygonsStartOnTop()
    {
        const QPainterPath p = polyPath(QPointF(50, 30), 5, 20, 0);
        QVERIFY(near(p.elementAt(0).x, 50) && near(p.elementAt(0).y, 10));
        const QPainterPath square = polyPath(QPointF(0, 0), 4, 1, kPi / 4);
        QVERIFY(near(square.boundingRect().width(), std::sqrt(2.0), 1e-9));
        QVERIFY(near(square.boundingRect().height(), std::sqrt(2.0), 1e-9));
    }

    // The fraction applies to the summed length of the contours, not to each one. The two bars of
    // 10 make 20: 0.75 is 15, so the first is complete and the second ends at x = 5; 0.25 is 5, so
    // the second does not appear yet.
    void drawOnRunsOverEveryContour()
    {
        QPainterPath cross(QPointF(0, 0));
        cross.lineTo(10, 0);
        cross.moveTo(0, 5);
        cross.lineTo(10, 5);
        QVERIFY(near(pathLength(cross), 20));
        const QList<QPolygonF> threeQuarters = contours(partialPath(cross, 0.75));
        QCOMPARE(threeQuarters.size(), 2);
        QVERIFY(near(threeQuarters[0].last().x(), 10));
        QVERIFY(near(threeQuarters[1].last().x(), 5));
        QCOMPARE(contours(partialPath(cross, 0.25)).size(), 1);
        QVERIFY(near(pathLength(partialPath(cross, 0.25)), 5));
        QVERIFY(partialPath(cross, 0).isEmpty());
        QVERIFY(near(pathLength(partialPath(cross, 1)), 20));
    }

    // Dashes are 2 long with gaps of 1. The pattern starts anew on the second contour, and a dash
    // that meets the end of its contour is cut short.
    void dashesWalkEachContourFromItsStart()
    {
        QPainterPath two(QPointF(0, 0));
        two.lineTo(10, 0);
        two.moveTo(0, 5);
        two.lineTo(4, 5);
        const QList<QPolygonF> dashes = contours(dashedPath(two, 2, 1));
        // 0-2, 3-5, 6-8, 9-10 on the first; 0-2, 3-4 on the second.
        QCOMPARE(dashes.size(), 6);
        QVERIFY(near(dashes[3].first().x(), 9) && near(dashes[3].last().x(), 10));
        QVERIFY(near(dashes[4].first().x(), 0) && near(dashes[4].first().y(), 5));
        QVERIFY(near(dashes[5].last().x(), 4));
        // Drawn on after dashing: whole dashes appear in order.
        const QList<QPolygonF> shown = contours(partialPath(dashedPath(two, 2, 1), 0.5));
        // Gaps do not count towards the length: the dashes add up to 2 + 2 + 2 + 1 + 2 + 1 = 10.
        // Half of that is 2 + 2 + 1, so the third dash, from 6 to 8, stops at 7.
        QCOMPARE(shown.size(), 3);
        QVERIFY(near(shown[2].last().x(), 7));
    }

    void curvesAreMeasuredSmoothlyInSceneUnits()
    {
        QPainterPath ring;
        addArc(ring, QPointF(50, 28), 9, 0, 2 * kPi);
        QVERIFY(near(pathLength(ring), 2 * kPi * 9, 0.01));
        // Flattened finely enough for a large view: no chord far off the circle.
        for (const QPolygonF &c : contours(ring))
            for (int k = 1; k < c.size(); ++k) {
                // The middle of a chord is where it lies farthest from the circle. A gap below
                // 0.02 units is less than 0.2 pixels at ten pixels per unit.
                const QPointF mid = (c[k - 1] + c[k]) / 2;
                QVERIFY(std::abs(std::hypot(mid.x() - 50, mid.y() - 28) - 9) < 0.02);
            }
    }

    // The scale is the smaller of width / 100 and height / 56, so a width of 1000 gains nothing at
    // a height of 112. A side of 0 gives scale 0.
    void frameScaleAndLineWidth()
    {
        QCOMPARE(sceneScale(QSizeF(200, 112)), 2.0);
        QCOMPARE(sceneScale(QSizeF(1000, 112)), 2.0);
        QCOMPARE(sceneScale(QSizeF(0, 112)), 0.0);
        QCOMPARE(sceneScale(QSizeF(100, 0)), 0.0);
        // In scene units the line gets thinner as the view grows, yet on screen it still gets
        // wider: 0.65 × 2 = 1.3 pixels against 0.38 × 10 = 3.8.
        QCOMPARE(baseLineWidth(2), 0.65);
        QCOMPARE(baseLineWidth(10), 0.38);
    }

    // The size is text size times scale, but at least 11 pixels: 3.4 × 2 = 6.8 is raised to 11,
    // while 3.4 × 4.5 = 15.3 is kept with its fraction.
    void textSizesComeOutInPixelsUnrounded()
    {
        TestEnvironment env;
        QCOMPARE(textPixelSize(3.4, 2), 11.0);
        QCOMPARE(textPixelSize(3.4, 10), 34.0);
        QVERIFY(near(textPixelSize(3.4, 4.5), 15.3, 1e-9));
        QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
        // Fonts can be asked for without a list of ops, so null is passed and paint is not called.
        const ScenePainter painter = ScenePainter::styled(nullptr, 0, false);
        const QFont font = painter.textFont(QStringLiteral("Jalan tengah"), 15.3, &image);
        QVERIFY(near(QFontInfo(QFont(font, &image)).pixelSize(), 15, 1) );
        // QFont takes pixel sizes as whole numbers, so the exact size has to be carried in points.
        // Points times dpi / 72 gives the 15.3 pixels back, while QFontInfo above is just compared
        // within one pixel.
        QVERIFY(near(font.pointSizeF() * image.logicalDpiY() / 72.0, 15.3, 1e-9));
        QCOMPARE(font.weight(), QFont::DemiBold);
    }

    // One character of the block is enough: the comma between two Latin letters makes the whole
    // text Arabic. A Latin text with U+FDFA in it stays Latin, which is the case the next test
    // builds on.
    void arabicTextIsFoundByItsBlock()
    {
        QVERIFY(isArabicText(QStringLiteral("«فِي الدِّينِ»")));
        QVERIFY(isArabicText(QStringLiteral("٣")));      // Arabic-Indic digit
        QVERIFY(isArabicText(QStringLiteral("a،b")));    // Arabic comma
        QVERIFY(!isArabicText(QStringLiteral("Jalan tengah")));
        QVERIFY(!isArabicText(QStringLiteral("1")));
        QVERIFY(!isArabicText(QStringLiteral("Named by him ﷺ"))); // U+FDFA lies outside the block
    }

    void arabicTextIsSetRightToLeftInTheArabicFace()
    {
        TestEnvironment env;
        QImage image(400, 100, QImage::Format_ARGB32_Premultiplied);
        const ScenePainter painter = ScenePainter::styled(nullptr, 0, false);
        const QFont arabic = painter.textFont(QStringLiteral("الوحي"), 20, &image);
        QCOMPARE(arabic.families().first(), painter.arabicStyle.family);
        const QFont latin = painter.textFont(QStringLiteral("Wahyu"), 20, &image);
        QCOMPARE(latin.families().first(), painter.bodyStyle.family);
        // If both families were the same, the two comparisons above would not tell the faces
        // apart.
        QVERIFY(painter.arabicStyle.family != painter.bodyStyle.family);

        // The sign U+FDFA inside a Latin text comes from a face that has it.
        const QString text = QStringLiteral("Named by him ﷺ");
        QTextLayout layout(text, painter.textFont(text, 20, &image), &image);
        layout.beginLayout();
        layout.createLine().setLineWidth(1000);
        layout.endLayout();
        // Guards against an empty list of runs, with which the loop would pass without checking a
        // thing.
        bool found = false;
        for (const QGlyphRun &run : layout.glyphRuns(text.indexOf(QChar(0xFDFA)), 1)) {
            // Glyph 0 is the box for a missing character, so another index shows that the face
            // really has the sign.
            for (quint32 glyph : run.glyphIndexes())
                QVERIFY2(glyph != 0, qPrintable(run.rawFont().familyName()));
            QVERIFY(run.rawFont().supportsCharacter(0xFDFA));
            found = true;
        }
        QVERIFY(found);
    }

    void arabicTextRunsFromTheRight()
    {
        TestEnvironment env;
        // Two words: the first (in logical order) stands on the right.
        const OpList ops{[] {
            Op t = makeOp(Sk::text, 50, 28, 0, 0);
            // The two words differ so much in length that the amount of ink on either side tells
            // their order.
            t.text = QStringLiteral("ا ـــــــــــــ");
            t.size = 6;
            return t;
        }()};
        // 500 by 280 pixels means scale 5, so the text centre at x = 50 falls on pixel column 250,
        // where the sum below divides left from right.
        const QImage image = paintScene(ops, 1, QSize(500, 280));
        // The lone alef sits at the right end, the long tatweel run at the left.
        const ScenePainter painter = ScenePainter::styled(nullptr, 0, false);
        const QRectF box = painter.textBox(ops[0].text, QPointF(50, 28), 6, 5, &image);
        double inkRight = 0, inkLeft = 0;
        for (int x = int(box.left() * 5); x < int(box.right() * 5); ++x)
            for (int y = int(box.top() * 5); y < int(box.bottom() * 5); ++y)
                (x > 250 ? inkRight : inkLeft) += inkAt(image, QPoint(x, y));
        QVERIFY(inkLeft > inkRight);
    }

    void aViewWithoutAreaPaintsNothing()
    {
        TestEnvironment env;
        WarningCatcher warnings;
        OpList ops;
        // Runs through the enum by number, with scale as its last value. A kind added behind it
        // would be left out, here and in the next test.
        for (int k = 0; k <= int(Sk::scale); ++k) {
            Op op = makeOp(Sk(k), 50, 28, 0, 0);
            op.r = 5;
            op.w = 10;
            op.h = 10;
            op.text = QStringLiteral("x");
            op.draw = true;
            op.dash = true;
            ops << op;
        }
        QImage image(50, 50, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            // One side or both sides of zero, and a negative one. A scale of 0 that went on into
            // fonts or divisions could make Qt print warnings or leave marks on the white image.
            for (QSizeF size : {QSizeF(0, 0), QSizeF(0, 56), QSizeF(100, 0), QSizeF(-5, 10)})
                ScenePainter::styled(&ops, 1, false).paint(p, size);
        }
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 50; ++x)
                QCOMPARE(image.pixelColor(x, y), QColor(Qt::white));
        QVERIFY2(warnings.caught.isEmpty(), qPrintable(warnings.caught.join('\n')));
    }

    // No pixel is compared here; the point is that Qt has nothing to warn about, in either
    // appearance and at times before, during and after the entry.
    void everyKindPaintsAtThreeSizesWithoutWarnings()
    {
        TestEnvironment env;
        WarningCatcher warnings;
        // The second round sets radius, width and height to 0 and puts the end point at the
        // starting x, so shapes without extent have to be painted quietly as well.
        for (bool degenerate : {false, true}) {
            OpList ops;
            for (int k = 0; k <= int(Sk::scale); ++k) {
                Op op = makeOp(Sk(k), 10 + 4 * k, 28, 0.6, 0);
                op.r = degenerate ? 0 : 4;
                op.w = degenerate ? 0 : 8;
                op.h = degenerate ? 0 : 10;
                op.x2 = degenerate ? op.x : op.x + 10;
                op.y2 = 40;
                op.text = QStringLiteral("Teks الوحي");
                // Draw and fill alternate and never meet in one op, while dash goes by thirds and
                // so occurs together with either of them.
                op.draw = k % 2 == 0;
                op.dash = k % 3 == 0;
                op.fill = k % 2 == 1;
                op.up = k % 4 == 0;
                op.mt = 0.2;
                op.sh = 1;
                ops << op;
            }
            for (QSize size : {QSize(200, 112), QSize(400, 224), QSize(1000, 560)})
                for (double t : {0.0, 0.3, 0.7, 2.0})
                    paintScene(ops, t, size, t > 1);
        }
        QVERIFY2(warnings.caught.isEmpty(), qPrintable(warnings.caught.join('\n')));
    }

    void aBoxOfAnotherShapeIsLetterboxedAndClipped()
    {
        TestEnvironment env;
        Op disc = makeOp(Sk::disc, 50, 28, 0, 0);
        disc.r = 4;
        Op wide = makeOp(Sk::rect, 50, 28, 0, 0);
        // Four times as wide as the scene, so the bar would run past the box on both sides if it
        // were not clipped.
        wide.w = 400;
        wide.h = 2;
        wide.fill = true;
        const OpList ops{disc, wide};
        // 300 x 56: s = 1, the scene centred horizontally.
        QImage image(400, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(paperColor(false));
        {
            QPainter p(&image);
            // Moves the box away from the image's edge, so that there are pixels outside it in
            // which missing clipping would show.
            p.translate(50, 20);
            ScenePainter::styled(&ops, 1, false).paint(p, QSizeF(300, 56));
        }
        // The scene is 100 wide in a box of 300, so 100 pixels are free on either side and its
        // centre lies at 150. The row is 25, not 28: within the disc of radius 4, but clear of the
        // bar, which covers 27 to 29.
        QVERIFY(inkAt(image, QPoint(50 + 150, 20 + 25)) > 0.8);  // the disc at the box's centre
        QVERIFY(inkAt(image, QPoint(50 + 100, 20 + 25)) < 0.05); // nothing where the scene's centre would be unshifted
        QVERIFY(inkAt(image, QPoint(55, 20 + 28)) > 0.5);        // the wide bar reaches the box's edge
        QVERIFY(inkAt(image, QPoint(45, 20 + 28)) < 0.05);       // and is clipped there
        // The right edge of the box lies at 50 + 300 = 350, so 355 is just outside.
        QVERIFY(inkAt(image, QPoint(355, 20 + 28)) < 0.05);
    }

    // The box comes in scene units and is multiplied by the scale to get pixels. Its height is
    // 1.15 times the text size: 12.65 pixels for the raised 11 at scale 2, and 39.1 for 34 at
    // scale 10.
    void textIsAtLeastElevenPixelsOnScreen()
    {
        TestEnvironment env;
        const ScenePainter painter = ScenePainter::styled(nullptr, 0, false);
        QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
        const QRectF small = painter.textBox(QStringLiteral("Iman"), QPointF(50, 28), 3.4, 2, &image);
        QVERIFY(near(small.height() * 2, 11 * 1.15, 1e-6));
        const QRectF large = painter.textBox(QStringLiteral("Iman"), QPointF(50, 28), 3.4, 10, &image);
        QVERIFY(near(large.height() * 10, 34 * 1.15, 1e-6));
        QVERIFY(near(large.center().x(), 50, 1e-6) && near(large.center().y(), 28, 1e-6));
    }

    void paintingUsesTheAppearanceColours()
    {
        QCOMPARE(inkColor(true), QColor(0xF5F5F5));
        QCOMPARE(paperColor(true), QColor(0x151515));
        QCOMPARE(inkColor(false), QColor(0x171717));
        QCOMPARE(paperColor(false), QColor(0xF6F6F6));
        TestEnvironment env;
        Op disc = makeOp(Sk::disc, 50, 28, 0, 0);
        disc.r = 10;
        const QImage dark = paintScene({disc}, 1, QSize(200, 112), true);
        // At scale 2 the centre of the scene falls on pixel (100, 56), well inside the disc, so
        // the pure ink colour is expected.
        QCOMPARE(dark.pixelColor(100, 56), inkColor(true));
        QCOMPARE(dark.pixelColor(5, 5), paperColor(true));
    }

    void theViewPlaysWhenItBecomesActive()
    {
        TestEnvironment env;
        ScenePlayerView view(oneDisc());
        view.resize(200, 112);
        // The ops are built along with the view, but time stands still until the view becomes
        // active.
        QCOMPARE(view.ops().size(), 1);
        QCOMPARE(view.sceneTime(), 0.0);
        QVERIFY(!view.isRunning());
        // The 1.0 s of the scene become 1000 ms on the clock.
        QCOMPARE(view.clock()->durationMs(), 1000);
        view.setActive(true);
        QVERIFY(view.isRunning());
        QSignalSpy done(view.clock(), &MotionClock::completed);
        QVERIFY(done.wait(3000));
        QCOMPARE(view.sceneTime(), 1.0);
        QVERIFY(!view.isRunning());
        // Finished: no more frames scheduled.
        QSignalSpy ticks(view.clock(), &MotionClock::ticked);
        QTest::qWait(150);
        QCOMPARE(ticks.count(), 0);
    }

    // A scene of 3 s is still far from its end after 100 ms, so the stop really interrupts it. The
    // time must then stay where it was instead of jumping to the start or the end.
    void anInactiveViewStopsItsClock()
    {
        TestEnvironment env;
        ScenePlayerView view(oneDisc(3.0));
        view.setActive(true);
        QTest::qWait(100);
        view.setActive(false);
        QVERIFY(!view.isRunning());
        const double held = view.sceneTime();
        QVERIFY(held > 0 && held < 3.0);
        QSignalSpy ticks(view.clock(), &MotionClock::ticked);
        QTest::qWait(120);
        QCOMPARE(ticks.count(), 0);
        QCOMPARE(view.sceneTime(), held);
        // Active again: from the start.
        view.setActive(true);
        QVERIFY(view.sceneTime() < held);
        QVERIFY(view.isRunning());
    }

    void reducedMotionShowsTheFinalFrameAtOnce()
    {
        TestEnvironment env;
        env.display->reduce = true;
        ScenePlayerView view(oneDisc());
        QVERIFY(view.reducesMotion());
        view.setActive(true);
        QCOMPARE(view.sceneTime(), 1.0);
        QVERIFY(!view.isRunning());
        // Moves the time away from the end, so that the jump made by play can be seen.
        view.previewAt(0.1);
        view.play();
        QCOMPARE(view.sceneTime(), 1.0);
        QVERIFY(!view.isRunning());
    }

    void changedDisplaySettingsRebuildAndReplayTheActiveView()
    {
        TestEnvironment env;
        int builds = 0;
        SceneDef def{2.0, [&builds] {
                         ++builds;
                         return OpList{makeOp(Sk::disc, 50, 28, 0.5, 0)};
                     },
                     QStringLiteral("x")};
        ScenePlayerView active(def), idle(def);
        // Each of the two views calls the builder once. After a change of settings both build
        // again, the idle one too, which gives 4.
        QCOMPARE(builds, 2);
        active.setActive(true);
        active.previewAt(1.5);
        env.display->reduce = true;
        // reduce is a plain field that tells no one about its change, so the signal is sent by
        // hand.
        emit env.display->changed();
        QCOMPARE(builds, 4);
        QVERIFY(active.reducesMotion());
        QCOMPARE(active.sceneTime(), 2.0); // replayed, straight to the end
        QCOMPARE(idle.sceneTime(), 0.0);   // not started
        env.display->reduce = false;
        emit env.display->changed();
        // With full motion back, the active view plays again while the idle one still waits to be
        // activated.
        QVERIFY(active.isRunning());
        QVERIFY(!idle.isRunning());
    }

    void aResizedCurrentSceneStartsAgainOnceTheSizeSettles()
    {
        TestEnvironment env;
        ScenePlayerView current(oneDisc(5.0)), other(oneDisc(5.0));
        // Both views get the same sizes, so the difference between them comes from being active
        // alone.
        for (ScenePlayerView *view : {&current, &other}) {
            view->resize(200, 112);
            view->show();
        }
        QVERIFY(QTest::qWaitForWindowExposed(&current));
        current.setActive(true);
        // Lets the scene get well away from its start, so that a restart shows as a drop in time.
        QTRY_VERIFY(current.sceneTime() > 0.4);
        // A drag-resize: the scene goes on while the sizes keep coming.
        for (int w = 210; w <= 260; w += 10) {
            current.resize(w, w * 56 / 100);
            other.resize(w, w * 56 / 100);
            // A short pause between sizes, so that the restart is put off again by the next one.
            QTest::qWait(20);
        }
        const double during = current.sceneTime();
        // A restart at every new size would have kept the time close to 0.
        QVERIFY(during > 0.4);
        QTRY_VERIFY_WITH_TIMEOUT(current.sceneTime() < during, 2000);
        QVERIFY(current.isRunning());
        QVERIFY(!other.isRunning());
        QCOMPARE(other.sceneTime(), 0.0);
    }

    void aTapReplaysAndADragIsLeftToTheParent()
    {
        TestEnvironment env;
        RecordingParent parent;
        parent.resize(400, 300);
        auto *layout = new QVBoxLayout(&parent);
        auto *view = new ScenePlayerView(oneDisc(2.0), &parent);
        layout->addWidget(view);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        QSignalSpy taps(view, &ScenePlayerView::tapped);

        // Puts the scene at its end, so that a replay shows as a time below 1.
        view->previewAt(2.0);
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(50, 50));
        QCOMPARE(taps.count(), 1);
        QVERIFY(view->isRunning());
        QVERIFY(view->sceneTime() < 1.0);
        QCOMPARE(parent.presses, 1); // the parent saw the press too

        // A drag: the parent gets the moves; no replay.
        view->previewAt(2.0);
        // The pointer travels 90 pixels in steps of 20, far more than a shaky click, so this must
        // not count as a tap.
        QTest::mousePress(view, Qt::LeftButton, {}, QPoint(150, 60));
        for (int x = 140; x >= 60; x -= 20)
            QTest::mouseMove(view, QPoint(x, 60));
        QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(60, 60));
        QCOMPARE(taps.count(), 1);
        QCOMPARE(view->sceneTime(), 2.0);
        QVERIFY(!view->isRunning());
        QCOMPARE(parent.presses, 2);
        QVERIFY(parent.moves > 0);
        // The parent gets press, moves and release, which it needs to follow a drag that starts on
        // the view.
        QCOMPARE(parent.releases, 2);
    }

    // Reduced motion turns the replay into a jump to the end, so the result can be read without
    // waiting. An untouched inactive view would still be at 0.
    void aTapOnAnInactiveViewPlaysItToo()
    {
        TestEnvironment env;
        env.display->reduce = true;
        QWidget parent;
        parent.resize(200, 112);
        auto *view = new ScenePlayerView(oneDisc(), &parent);
        view->resize(200, 112);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        QVERIFY(!view->isActive());
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(view->sceneTime(), 1.0);
    }

    void twoViewsOfOneSceneRunApart()
    {
        TestEnvironment env;
        ScenePlayerView a(oneDisc(2.0)), b(oneDisc(2.0));
        a.setActive(true);
        QTest::qWait(60);
        QVERIFY(a.isRunning());
        QVERIFY(!b.isRunning());
        QCOMPARE(b.sceneTime(), 0.0);
        // Compares addresses: the lists hold the same ops, but each view has its own.
        QVERIFY(&a.ops() != &b.ops());
    }

    void theViewIsAnImageNamedByItsLabel()
    {
        TestEnvironment env;
        ScenePlayerView view(oneDisc());
        // Qt keeps and deletes this interface itself, so it is not deleted here.
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(&view);
        QVERIFY(node);
        QCOMPARE(node->role(), QAccessible::Graphic);
        QCOMPARE(node->text(QAccessible::Name), QStringLiteral("Satu titik"));
    }

    // A view can also be made from a scene id. An unknown one gives no ops instead of an error,
    // and activating and rendering such a view still has to work.
    void anUnknownSceneGivesAnEmptyView()
    {
        TestEnvironment env;
        ScenePlayerView view(QStringLiteral("m99"));
        QVERIFY(!view.hasScene());
        QVERIFY(view.ops().isEmpty());
        view.resize(200, 112);
        view.setActive(true);
        QImage image(200, 112, QImage::Format_ARGB32_Premultiplied);
        // White differs from the paper colour, so a painted background would show as well.
        image.fill(Qt::white);
        view.render(&image);
        QCOMPARE(image.pixelColor(100, 56), QColor(Qt::white));
        ScenePlayerView known(QStringLiteral("m01"));
        QVERIFY(known.hasScene());
        QCOMPARE(known.clock()->durationMs(), 2200);
    }

    // A value given to setDark holds against the theme set on the parent; nullopt takes it back,
    // and the theme decides again.
    void theViewFollowsTheThemeUnlessTold()
    {
        TestEnvironment env;
        QWidget root;
        AppTheme::applyTo(&root, true);
        auto *view = new ScenePlayerView(oneDisc(), &root);
        QVERIFY(view->isDark());
        view->setDark(false);
        QVERIFY(!view->isDark());
        view->setDark(std::nullopt);
        QVERIFY(view->isDark());
    }
};

QTEST_MAIN(SceneEngineTest)
#include "scene_engine_test.moc"
