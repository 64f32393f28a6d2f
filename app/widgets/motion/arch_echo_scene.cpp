#include "widgets/motion/arch_echo_scene.h"

#include "core/motion/motion_math.h"
#include "widgets/motion/path_measure.h"
#include "widgets/motion/zq_arch_path.h"

#include <cmath>

namespace ArchEchoScene {

// Clamping first makes (I - start) / duration usable at any time: 0 before the start, 1 after the
// end.
double ease(double x) { return MotionMath::easeOutCubic(MotionMath::clamp01(x)); }

// Repeats each time x grows by 1, starting from 0.5 at x = 0.
double wave(double x) { return MotionMath::smoothstep(0.5 + 0.5 * std::sin(2 * M_PI * x)); }

// Gives scattered but repeatable values, so a mote keeps its own numbers from frame to frame.
double hash(double n) { return MotionMath::frac(43758.5453 * std::sin(12.9898 * n)); }

namespace {
bool usable(double v) { return std::isfinite(v) && v > 0; }
} // namespace

Frame frame(QSizeF size, double t, double I, bool compact)
{
    Frame f;
    const double W = size.width(), H = size.height();
    if (!usable(W) || !usable(H))
        return f;
    const double yb = compact ? 0.93 * H : 0.88 * H;
    const double A = compact ? yb - 0.11 * H : yb - 0.10 * H;
    // The width is also capped by the height. At 400 by 400, not compact, A is 312 and V is the
    // smaller of 280 and 230.88.
    const double V = std::min(compact ? 0.64 * W : 0.70 * W, 0.74 * A);
    const double cx = W / 2;
    if (!usable(A) || !usable(V))
        return f;
    f.empty = false;
    f.baseline = yb;
    f.archHeight = A;
    f.archWidth = V;
    f.cx = cx;
    const double beta = wave(t / 13);
    f.breath = beta;

    const double e1 = ease((I - 900) / 1400);
    f.haloCentre = QPointF(cx, yb - 0.3 * A);
    f.haloRadius = 0.62 * V;
    f.haloAlpha = MotionMath::clamp01((0.07 + 0.07 * beta) * e1);

    const double e2 = ease((I - 500) / 900);
    f.floorOval = QRectF(cx - 0.75 * V, yb - 0.045 * A, 1.5 * V, 0.09 * A);
    f.floorAlpha = MotionMath::clamp01((0.14 + 0.06 * beta) * e2);
    f.horizon = QLineF(cx - 0.78 * V, yb, cx + 0.78 * V, yb);
    f.horizonAlpha = MotionMath::clamp01(0.3 * e2);

    for (int i = 0; i < 6; ++i) {
        // The smallest arch, index 5, starts at 0 and the largest, index 0, at 850.
        const double start = (5 - i) * 170.0;
        const double p = ease((I - start) / 900);
        // Arches not yet started are left out, so a position in echoes can differ from the arch's
        // index.
        if (p <= 0)
            continue;
        Echo e;
        e.index = i;
        e.progress = p;
        // Larger arches lag behind smaller ones, so the breathing spreads outwards.
        e.breath = wave(t / 13 - 0.085 * (5 - i));
        e.scale = (1 - 0.144 * i) * (1 + 0.01 * (e.breath - 0.5));
        const double bottom = yb - 0.02 * i * A;
        e.rect = QRectF(QPointF(cx - e.scale * V / 2, bottom - e.scale * A), QPointF(cx + e.scale * V / 2, bottom));
        e.closed = zqArchPath(e.rect);
        e.open = zqArchPath(e.rect, true);
        e.fill = ease((p - 0.55) / 0.45);
        e.fillBottomAlpha = MotionMath::clamp01((0.02 + 0.022 * e.breath) * e.fill);
        const double q = 0.22 + 0.02 * i + 0.16 * e.breath;
        e.outlineTopAlpha = MotionMath::clamp01(q + 0.12);
        e.outlineBottomAlpha = MotionMath::clamp01(0.55 * q);
        e.strokeWidth = i == 0 ? 1.4 : 1.1;
        const PathMeasure measure(e.open);
        const double L = measure.length();
        // The outline grows from both feet and meets at the middle: at p = 0.5 the pieces cover 0
        // to 25% and 75 to 100% of its length.
        const double D = p / 2;
        e.pieces.push_back(measure.segment(0, D * L));
        e.pieces.push_back(measure.segment((1 - D) * L, L));
        if (p < 1) {
            e.heads = {measure.pointAt(D * L), measure.pointAt((1 - D) * L)};
            e.headAlpha = MotionMath::clamp01((1 - D) * 0.85);
            e.headGlowAlpha = MotionMath::clamp01((1 - p) * 0.35);
        }
        // The ping starts once this arch's outline is complete; for index 0 it runs from 1750 to
        // 2400.
        const double k = MotionMath::clamp01((I - start - 900) / 650);
        e.apex = QPointF(cx, e.rect.top());
        if (k > 0 && k < 1) {
            e.ping = true;
            e.pingRadius = 3 + 18 * MotionMath::easeOutCubic(k);
            e.pingAlpha = MotionMath::clamp01(0.55 * (1 - k));
        }
        f.echoes.push_back(std::move(e));
    }

    if (I >= 2999) {
        for (const Echo &e : f.echoes) {
            if (e.index % 2 != 0)
                continue;
            const int j = e.index;
            Light light;
            light.echo = j;
            light.position = MotionMath::frac(t / (7 + 1.3 * j) + 0.31 * j);
            // Brightness is zero at both ends of the path, which hides the jump when the position
            // wraps from 1 to 0.
            light.brightness = std::sin(M_PI * light.position);
            const PathMeasure measure(e.open);
            const double L = measure.length();
            // The trail is four pieces that fade away from the head. Near the start they are cut
            // at 0: position 0.05 gives 0.02 to 0.05 and 0 to 0.02, and the other two are skipped.
            for (int k = 0; k < 4; ++k) {
                const double a = std::max(0.0, light.position - 0.03 * (k + 1));
                const double b = std::max(0.0, light.position - 0.03 * k);
                if (b <= a)
                    continue;
                light.trail.push_back({measure.segment(a * L, b * L),
                                       MotionMath::clamp01((1 - k / 4.0) * 0.5 * light.brightness)});
            }
            light.head = measure.pointAt(light.position * L);
            light.headAlpha = MotionMath::clamp01(0.8 * light.brightness);
            f.lights.push_back(std::move(light));
        }
    }

    const double e3 = ease((I - 1500) / 1200);
    if (e3 > 0) {
        for (int j = 0; j < 22; ++j) {
            const double a = hash(3 * j + 1), b = hash(3 * j + 2), c = hash(3 * j + 3);
            // m is the fraction of the climb. The sine of it in the alpha fades a mote out at both
            // ends, so its return to the floor does not show.
            const double m = MotionMath::frac(b + (0.012 + 0.02 * c) * t);
            Mote mote;
            mote.centre = QPointF(cx + (a - 0.5) * 0.84 * V * (1 - 0.55 * m) + 5 * std::sin(0.6 * t + j),
                                  yb - 0.86 * A * m);
            mote.alpha = MotionMath::clamp01((0.1 + 0.34 * (0.5 + 0.5 * std::sin((c + 0.8) * t + 2.1 * j)))
                                             * std::sin(M_PI * m) * e3);
            mote.radius = 0.8 + 0.9 * c;
            f.motes.push_back(mote);
        }
    }
    return f;
}

} // namespace ArchEchoScene
