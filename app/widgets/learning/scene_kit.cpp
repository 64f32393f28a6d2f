#include "widgets/learning/scene_kit.h"

#include "core/onboarding_copy.h"

#include <cmath>

namespace scene::kit {
namespace {
constexpr double kPi = std::numbers::pi;

Op op(Sk kind, double x, double y, double dur, double at) { return O(kind, x, y, dur, at); }
} // namespace

Op O(Sk kind, double x, double y, double dur, double at)
{
    Op o;
    o.kind = kind;
    o.x = x;
    o.y = y;
    o.dur = dur;
    o.at = at;
    return o;
}

Op T(const QString &text, double x, double y, double dur, double size, double at, TOpt o)
{
    Op t = op(Sk::text, x, y, dur, at);
    t.text = text;
    t.size = size;
    t.fromDy = o.dy;
    t.out = o.out;
    t.tone = o.tone;
    return t;
}

Op D(double x, double y, double dur, double r, double at, DOpt o)
{
    Op d = op(Sk::disc, x, y, dur, at);
    d.r = r;
    d.i = o.i;
    d.md = o.md;
    d.mt = o.mt;
    d.mx = o.mx;
    d.my = o.my;
    d.out = o.out;
    d.sd = o.sd;
    d.sh = o.sh;
    d.st = o.st;
    d.tone = o.tone;
    return d;
}

Op L(double x, double y, double x2, double y2, double dur, double at, LOpt o)
{
    Op l = op(Sk::line, x, y, dur, at);
    l.x2 = x2;
    l.y2 = y2;
    l.draw = true;
    l.dash = o.dash;
    l.out = o.out;
    l.tone = o.tone;
    return l;
}

Op G(double x, double y, double r, double dur, double at, GOpt o)
{
    Op g = op(Sk::glow, x, y, dur, at);
    g.r = r;
    g.tone = o.tone;
    return g;
}

Op B(double x, double y, double w, double h, double dur, double at, BOpt o)
{
    Op b = op(Sk::rect, x, y, dur, at);
    b.w = w;
    b.h = h;
    b.dash = o.dash;
    b.draw = o.draw;
    b.fromDy = o.dy;
    b.fill = o.fill;
    b.md = o.md;
    b.mt = o.mt;
    b.mx = o.mx;
    b.my = o.my;
    b.out = o.out;
    b.r = o.r;
    b.tone = o.tone;
    b.up = o.up;
    return b;
}

Op R(double x, double y, double r, double dur, double at, ROpt o)
{
    Op ring = op(Sk::ring, x, y, dur, at);
    ring.r = r;
    ring.dash = o.dash;
    ring.draw = o.draw;
    ring.fill = o.fill;
    ring.md = o.md;
    ring.mt = o.mt;
    ring.my = o.my;
    ring.out = o.out;
    ring.r2 = o.r2;
    ring.tone = o.tone;
    return ring;
}

Op Pg(int n, double x, double y, double r, double dur, double at, PgOpt o)
{
    Op p = op(Sk::poly, x, y, dur, at);
    p.n = n;
    p.r = r;
    p.a0 = o.rot;
    p.tone = o.tone;
    p.draw = true;
    return p;
}

Op W(int n, double x, double x2, double y, double h, double dur, double at, WOpt o)
{
    Op w = op(Sk::wave, x, y, dur, at);
    w.n = n;
    w.x2 = x2;
    w.h = h;
    w.out = o.out;
    w.sharp = o.sharp;
    w.tone = o.tone;
    w.draw = true;
    return w;
}

Op X(double x, double y, double r, double at)
{
    Op c = op(Sk::cross, x, y, 0.3, at);
    c.r = r;
    c.draw = true;
    return c;
}

Op Ck(double x, double y, double r, double at)
{
    Op c = op(Sk::tick, x, y, 0.3, at);
    c.r = r;
    c.draw = true;
    return c;
}

OpList arch(double dur, double r, double step, double at, double w, double x, double y, ArchOpt o)
{
    OpList ops;
    for (int k = 0; k < 4; ++k) {
        Op s = op(Sk::seg, x, y, dur, at + k * step);
        s.r = r;
        s.w = w;
        s.i = k;
        s.fill = o.fill;
        s.draw = !o.fill;
        s.tone = o.tone;
        ops << s;
    }
    return ops;
}

OpList compass(double y, double r, double step, double at)
{
    OpList ops;
    ops << G(50, y, 1.5 * r, 0.5, at + 3 * step, {.tone = 0.7});
    ops << R(50, y, r, 0.4, at);
    ops << R(50, y, 0.55 * r, 0.4, at + step, {.tone = 0.7});
    for (int k = 0; k < 4; ++k) {
        const double a = k * kPi / 2;
        ops << L(50 + 0.55 * r * std::cos(a), y + 0.55 * r * std::sin(a), 50 + 0.85 * r * std::cos(a),
                 y + 0.85 * r * std::sin(a), 0.25, at + 2 * step);
    }
    ops << D(50, y, 0.3, 0.12 * r, at + 2 * step);
    return ops;
}

OpList petak4(int count, double step, PetakOpt o)
{
    OpList ops;
    const double xs[4] = {17, 39, 61, 83};
    for (int k = 0; k < 4; ++k) {
        if (k < count)
            ops << B(xs[k], o.y, 18, o.h, o.d, k * step, {.fill = true, .tone = 0.16});
        const bool empty = k >= count;
        ops << B(xs[k], o.y, 18, o.h, o.d, k * step, {.dash = empty, .draw = empty});
    }
    return ops;
}

OpList majlis()
{
    OpList ops;
    ops << G(50, 38, 12, 0.7, 0, {.tone = 0.8});
    ops << R(50, 38, 7.5, 0.4, 0, {.draw = false, .tone = 0.6});
    for (int j = 0; j < 9; ++j) {
        const double a = kPi + j * kPi / 8;
        ops << D(50 + 21 * std::cos(a), 44 + 21 * 0.85 * std::sin(a), 0.4, 1.1, 0.06 * j, {.i = j});
    }
    return ops;
}

QPointF pentaPt(int k, double r)
{
    const double a = 2 * kPi * k / 5 - kPi / 2;
    return {50 + r * std::cos(a), 30 + r * std::sin(a)};
}

double scatter(int k, double c)
{
    const double v = std::abs(std::sin(12.9898 * k + c) * 43758.5453);
    return v - std::floor(v);
}

QString tr3(const char *id, const char *en, const char *ar)
{
    return OnboardingCopy::_l(QString::fromUtf8(id), QString::fromUtf8(en), QString::fromUtf8(ar));
}

} // namespace scene::kit
