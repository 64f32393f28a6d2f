#include "widgets/learning/scene_kit.h"
#include "widgets/learning/scene_op.h"

#include <QTest>
#include <cmath>

Q_DECLARE_METATYPE(scene::Op)

using namespace scene;
using namespace scene::kit;

namespace {
constexpr double kPi = std::numbers::pi;
bool near(double a, double b, double eps = 1e-9) { return std::abs(a - b) <= eps; }

// The fields a test row names, as text, for readable failures.
QString describe(const Op &o)
{
    return QStringLiteral("kind %1 at (%2, %3) w %4 h %5 r %6 r2 %7 x2 %8 y2 %9 at %10 dur %11 tone %12 fill %13 draw %14 dash %15 up %16 "
                          "fromDy %17 mt %18 md %19 mx %20 my %21 out %22 i %23")
        .arg(int(o.kind)).arg(o.x).arg(o.y).arg(o.w).arg(o.h).arg(o.r).arg(o.r2).arg(o.x2).arg(o.y2).arg(o.at).arg(o.dur)
        .arg(o.tone).arg(o.fill).arg(o.draw).arg(o.dash).arg(o.up).arg(o.fromDy).arg(o.mt).arg(o.md).arg(o.mx).arg(o.my)
        .arg(o.out).arg(o.i);
}

bool sameOp(const Op &a, const Op &b)
{
    return a.kind == b.kind && near(a.x, b.x) && near(a.y, b.y) && near(a.w, b.w) && near(a.h, b.h) && near(a.r, b.r)
        && near(a.r2, b.r2) && near(a.x2, b.x2) && near(a.y2, b.y2) && near(a.at, b.at) && near(a.dur, b.dur)
        && near(a.tone, b.tone) && a.fill == b.fill && a.draw == b.draw && a.dash == b.dash && a.up == b.up
        && a.sharp == b.sharp && near(a.fromDx, b.fromDx) && near(a.fromDy, b.fromDy) && near(a.mx, b.mx)
        && near(a.my, b.my) && near(a.mt, b.mt) && near(a.md, b.md) && near(a.out, b.out) && near(a.sh, b.sh)
        && near(a.st, b.st) && near(a.sd, b.sd) && a.text == b.text && near(a.a0, b.a0) && near(a.a1, b.a1)
        && a.n == b.n && a.i == b.i && near(a.size, b.size);
}

// An op with the default fields and the given changes.
Op expected(Sk kind, double x, double y, double dur, double at, const std::function<void(Op &)> &change = {})
{
    Op o;
    o.kind = kind;
    o.x = x;
    o.y = y;
    o.dur = dur;
    o.at = at;
    if (change)
        change(o);
    return o;
}
} // namespace

class SceneKitTest : public QObject {
    Q_OBJECT
private slots:
    void opDefaults()
    {
        const Op o;
        QCOMPARE(o.r2, -1.0);
        QCOMPARE(o.tone, 1.0);
        QCOMPARE(o.md, 0.6);
        QCOMPARE(o.out, -1.0);
        QCOMPARE(o.sd, 0.6);
        QCOMPARE(o.text, QString());
        QCOMPARE(o.a0, 0.0);
        QCOMPARE(o.a1, 2 * kPi);
        QCOMPARE(o.n, 5);
        QCOMPARE(o.size, 3.4);
        QVERIFY(!o.fill && !o.draw && !o.dash && !o.up && !o.sharp);
    }

    void buildersMakeTheirOps_data()
    {
        QTest::addColumn<Op>("built");
        QTest::addColumn<Op>("wanted");
        QTest::newRow("T") << T(QStringLiteral("Iman"), 20, 36, 0.4, 4.2, 1.0)
                           << expected(Sk::text, 20, 36, 0.4, 1.0, [](Op &o) {
                                  o.text = QStringLiteral("Iman");
                                  o.size = 4.2;
                              });
        QTest::newRow("T named") << T(QStringLiteral("a"), 1, 2, 0.3, 3, 0.5, {.dy = 4, .out = 2, .tone = 0.7})
                                 << expected(Sk::text, 1, 2, 0.3, 0.5, [](Op &o) {
                                        o.text = QStringLiteral("a");
                                        o.size = 3;
                                        o.fromDy = 4;
                                        o.out = 2;
                                        o.tone = 0.7;
                                    });
        QTest::newRow("D") << D(2, 28, 0.2, 1.6, 1.2) << expected(Sk::disc, 2, 28, 0.2, 1.2, [](Op &o) { o.r = 1.6; });
        QTest::newRow("D named") << D(2, 28, 0.2, 1.6, 1.2,
                                      {.i = 3, .md = 0.7, .mt = 1.2, .mx = 42, .my = -1, .out = 3, .sd = 0.9, .sh = 1.3, .st = 0.5, .tone = 0.5})
                                 << expected(Sk::disc, 2, 28, 0.2, 1.2, [](Op &o) {
                                        o.r = 1.6;
                                        o.i = 3;
                                        o.md = 0.7;
                                        o.mt = 1.2;
                                        o.mx = 42;
                                        o.my = -1;
                                        o.out = 3;
                                        o.sd = 0.9;
                                        o.sh = 1.3;
                                        o.st = 0.5;
                                        o.tone = 0.5;
                                    });
        QTest::newRow("L") << L(0, 28, 44, 28, 0.6, 1.2, {.tone = 0.7}) << expected(Sk::line, 0, 28, 0.6, 1.2, [](Op &o) {
            o.x2 = 44;
            o.y2 = 28;
            o.draw = true;
            o.tone = 0.7;
        });
        QTest::newRow("L dashed") << L(50, 6, 50, 50, 0.5, 0, {.dash = true, .out = 1})
                                  << expected(Sk::line, 50, 6, 0.5, 0, [](Op &o) {
                                         o.x2 = 50;
                                         o.y2 = 50;
                                         o.draw = true;
                                         o.dash = true;
                                         o.out = 1;
                                     });
        QTest::newRow("G") << G(46, 28, 8, 0.4, 1.5) << expected(Sk::glow, 46, 28, 0.4, 1.5, [](Op &o) {
            o.r = 8;
            o.tone = 0.9;
        });
        QTest::newRow("B") << B(50, 46, 24, 7, 0.4, 1.6) << expected(Sk::rect, 50, 46, 0.4, 1.6, [](Op &o) {
            o.w = 24;
            o.h = 7;
            o.r = 1.2;
        });
        QTest::newRow("B named")
            << B(50, 46, 24, 7, 0.4, 1.6,
                 {.dash = true, .draw = true, .dy = 4, .fill = true, .md = 1, .mt = 2, .mx = 3, .my = 5, .out = 2.5, .r = 3, .tone = 0.2, .up = true})
            << expected(Sk::rect, 50, 46, 0.4, 1.6, [](Op &o) {
                   o.w = 24;
                   o.h = 7;
                   o.dash = o.draw = o.fill = o.up = true;
                   o.fromDy = 4;
                   o.md = 1;
                   o.mt = 2;
                   o.mx = 3;
                   o.my = 5;
                   o.out = 2.5;
                   o.r = 3;
                   o.tone = 0.2;
               });
        QTest::newRow("R") << R(50, 28, 9, 0.5, 2.0, {.tone = 0.7}) << expected(Sk::ring, 50, 28, 0.5, 2.0, [](Op &o) {
            o.r = 9;
            o.draw = true;
            o.tone = 0.7;
        });
        QTest::newRow("R named") << R(38, 46, 2, 0.3, 0.2, {.dash = true, .draw = false, .fill = true, .md = 0.8, .mt = 0.2, .my = 4, .out = 1.4, .r2 = 12})
                                 << expected(Sk::ring, 38, 46, 0.3, 0.2, [](Op &o) {
                                        o.r = 2;
                                        o.dash = true;
                                        o.fill = true;
                                        o.md = 0.8;
                                        o.mt = 0.2;
                                        o.my = 4;
                                        o.out = 1.4;
                                        o.r2 = 12;
                                    });
        QTest::newRow("Pg") << Pg(4, 50, 26, 8, 0.5, 0.5, {.rot = kPi / 4}) << expected(Sk::poly, 50, 26, 0.5, 0.5, [](Op &o) {
            o.n = 4;
            o.r = 8;
            o.a0 = kPi / 4;
            o.draw = true;
        });
        QTest::newRow("W") << W(3, 20, 80, 28, 5, 0.6, 0.5, {.out = 1.2, .sharp = true, .tone = 0.4})
                           << expected(Sk::wave, 20, 28, 0.6, 0.5, [](Op &o) {
                                  o.n = 3;
                                  o.x2 = 80;
                                  o.h = 5;
                                  o.out = 1.2;
                                  o.sharp = true;
                                  o.tone = 0.4;
                                  o.draw = true;
                              });
        QTest::newRow("X") << X(25, 16, 6, 0.6) << expected(Sk::cross, 25, 16, 0.3, 0.6, [](Op &o) {
            o.r = 6;
            o.draw = true;
        });
        QTest::newRow("Ck") << Ck(14, 45, 2.4, 0.8) << expected(Sk::tick, 14, 45, 0.3, 0.8, [](Op &o) {
            o.r = 2.4;
            o.draw = true;
        });
    }
    void buildersMakeTheirOps()
    {
        QFETCH(Op, built);
        QFETCH(Op, wanted);
        QVERIFY2(sameOp(built, wanted), qPrintable(describe(built) + QStringLiteral("\nwanted ") + describe(wanted)));
    }

    void archMakesFourSegments()
    {
        const OpList ops = arch(0.4, 30, 0.15, 0.8, 10, 50, 42);
        QCOMPARE(ops.size(), 4);
        for (int k = 0; k < 4; ++k)
            QVERIFY2(sameOp(ops[k], expected(Sk::seg, 50, 42, 0.4, 0.8 + 0.15 * k, [k](Op &o) {
                         o.r = 30;
                         o.w = 10;
                         o.i = k;
                         o.fill = true;
                     })),
                     qPrintable(describe(ops[k])));
        const OpList outlined = arch(0, 26, 0, 0, 9, 50, 34, {.fill = false, .tone = 0.35});
        for (const Op &o : outlined) {
            QVERIFY(!o.fill && o.draw);
            QCOMPARE(o.tone, 0.35);
            QCOMPARE(o.at, 0.0); // step 0: all together
        }
    }

    void compassIsCentredOnFifty_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("x2");
        QTest::addColumn<double>("y2");
        QTest::addColumn<double>("r");
        QTest::addColumn<double>("at");
        QTest::addColumn<double>("dur");
        QTest::addColumn<double>("tone");
        // compass(26, 10, 0.1, 1): y 26, r 10.
        QTest::newRow("glow") << 0 << int(Sk::glow) << 50.0 << 26.0 << 0.0 << 0.0 << 15.0 << 1.3 << 0.5 << 0.7;
        QTest::newRow("ring") << 1 << int(Sk::ring) << 50.0 << 26.0 << 0.0 << 0.0 << 10.0 << 1.0 << 0.4 << 1.0;
        QTest::newRow("inner") << 2 << int(Sk::ring) << 50.0 << 26.0 << 0.0 << 0.0 << 5.5 << 1.1 << 0.4 << 0.7;
        QTest::newRow("tick 0") << 3 << int(Sk::line) << 55.5 << 26.0 << 58.5 << 26.0 << 0.0 << 1.2 << 0.25 << 1.0;
        QTest::newRow("tick 1") << 4 << int(Sk::line) << 50.0 << 31.5 << 50.0 << 34.5 << 0.0 << 1.2 << 0.25 << 1.0;
        QTest::newRow("tick 2") << 5 << int(Sk::line) << 44.5 << 26.0 << 41.5 << 26.0 << 0.0 << 1.2 << 0.25 << 1.0;
        QTest::newRow("tick 3") << 6 << int(Sk::line) << 50.0 << 20.5 << 50.0 << 17.5 << 0.0 << 1.2 << 0.25 << 1.0;
        QTest::newRow("pivot") << 7 << int(Sk::disc) << 50.0 << 26.0 << 0.0 << 0.0 << 1.2 << 1.2 << 0.3 << 1.0;
    }
    void compassIsCentredOnFifty()
    {
        QFETCH(int, index);
        QFETCH(int, kind);
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(double, x2);
        QFETCH(double, y2);
        QFETCH(double, r);
        QFETCH(double, at);
        QFETCH(double, dur);
        QFETCH(double, tone);
        const OpList ops = compass(26, 10, 0.1, 1);
        QCOMPARE(ops.size(), 8);
        const Op &o = ops[index];
        QCOMPARE(int(o.kind), kind);
        QVERIFY2(near(o.x, x, 1e-9) && near(o.y, y, 1e-9), qPrintable(describe(o)));
        if (o.kind == Sk::line) {
            QVERIFY2(near(o.x2, x2, 1e-9) && near(o.y2, y2, 1e-9), qPrintable(describe(o)));
            QVERIFY(o.draw);
        }
        QVERIFY(near(o.r, r));
        QVERIFY(near(o.at, at));
        QVERIFY(near(o.dur, dur));
        QVERIFY(near(o.tone, tone));
        if (o.kind == Sk::ring)
            QVERIFY(o.draw);
    }

    void petakFillsCountPlots_data()
    {
        QTest::addColumn<int>("count");
        for (int c = 0; c <= 4; ++c)
            QTest::addRow("%d", c) << c;
    }
    void petakFillsCountPlots()
    {
        QFETCH(int, count);
        const OpList ops = petak4(count, 0.15);
        QCOMPARE(ops.size(), 4 + count);
        const double xs[4] = {17, 39, 61, 83};
        int index = 0;
        for (int k = 0; k < 4; ++k) {
            if (k < count) {
                const Op &filled = ops[index++];
                QVERIFY(filled.fill);
                QCOMPARE(filled.tone, 0.16);
                QCOMPARE(filled.x, xs[k]);
            }
            const Op &outline = ops[index++];
            QCOMPARE(outline.kind, Sk::rect);
            QVERIFY(!outline.fill);
            QCOMPARE(outline.tone, 1.0);
            QCOMPARE(outline.dash, k >= count);
            QCOMPARE(outline.draw, k >= count);
            QCOMPARE(outline.x, xs[k]);
            QCOMPARE(outline.y, 30.0);
            QCOMPARE(outline.w, 18.0);
            QCOMPARE(outline.h, 26.0);
            QCOMPARE(outline.r, 1.2);
            QVERIFY(near(outline.at, k * 0.15));
            QCOMPARE(outline.dur, 0.35);
        }
        const OpList custom = petak4(3, 0.04, {.d = 0.2, .h = 22, .y = 34});
        QCOMPARE(custom.last().h, 22.0);
        QCOMPARE(custom.last().y, 34.0);
        QCOMPARE(custom.last().dur, 0.2);
        QVERIFY(custom.last().dash);
    }

    void majlisSeatsNinePeople()
    {
        const OpList ops = majlis();
        QCOMPARE(ops.size(), 11);
        QVERIFY(sameOp(ops[0], expected(Sk::glow, 50, 38, 0.7, 0, [](Op &o) {
            o.r = 12;
            o.tone = 0.8;
        })));
        QVERIFY(sameOp(ops[1], expected(Sk::ring, 50, 38, 0.4, 0, [](Op &o) {
            o.r = 7.5;
            o.tone = 0.6;
        })));
        const double seats[3][3] = {{2, 29, 44}, {6, 50, 26.15}, {10, 71, 44}};
        for (const auto &seat : seats) {
            const Op &o = ops[int(seat[0])];
            QVERIFY2(near(o.x, seat[1], 1e-9) && near(o.y, seat[2], 1e-9), qPrintable(describe(o)));
        }
        for (int j = 0; j < 9; ++j) {
            const Op &o = ops[2 + j];
            QCOMPARE(o.kind, Sk::disc);
            QCOMPARE(o.r, 1.1);
            QVERIFY(near(o.at, 0.06 * j));
            QCOMPARE(o.dur, 0.4);
            QCOMPARE(o.i, j);
        }
    }

    void pentagonPoints_data()
    {
        QTest::addColumn<int>("k");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::newRow("0") << 0 << 50.0 << 10.0;
        QTest::newRow("1") << 1 << 69.02 << 23.82;
        QTest::newRow("2") << 2 << 61.76 << 46.18;
        QTest::newRow("3") << 3 << 38.24 << 46.18;
        QTest::newRow("4") << 4 << 30.98 << 23.82;
    }
    void pentagonPoints()
    {
        QFETCH(int, k);
        QFETCH(double, x);
        QFETCH(double, y);
        const QPointF p = pentaPt(k, 20);
        QVERIFY2(near(p.x(), x, 0.005) && near(p.y(), y, 0.005), qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
    }

    void aTextWithDyRisesIntoPlace()
    {
        const Op t = T(QStringLiteral("x"), 50, 46, 0.4, 3.4, 1.0, {.dy = 4});
        QCOMPARE(stateAt(t, 1.0).y, 50.0);
        QVERIFY(stateAt(t, 1.2).y > 46 && stateAt(t, 1.2).y < 50);
        QCOMPARE(stateAt(t, 1.4).y, 46.0);
    }

    void scatterIsFixed_data()
    {
        QTest::addColumn<int>("k");
        QTest::addColumn<double>("c");
        for (int k : {0, 1, 7, 15})
            for (double c : {78.233, 156.466, 234.699})
                QTest::addRow("%d,%.3f", k, c) << k << c;
    }
    void scatterIsFixed()
    {
        QFETCH(int, k);
        QFETCH(double, c);
        const double v = std::abs(std::sin(12.9898 * k + c) * 43758.5453);
        QCOMPARE(scatter(k, c), v - std::floor(v));
        QVERIFY(scatter(k, c) >= 0 && scatter(k, c) < 1);
    }
};

QTEST_MAIN(SceneKitTest)
#include "scene_kit_test.moc"
