/*
 * Turns one Input into a flat list of dots. dots() checks the size, takes the values shared by the
 * whole frame from layout(), has rings() build the circles, then places, shades and culls the dots
 * of each circle. No state is kept between calls, so equal inputs give equal frames. rings() needs
 * the Layout made from the same Input, because spacing, phase and reach decide how many rings
 * there are and how they look.
 */
#include "widgets/motion/dot_field.h"

#include "core/motion/motion_math.h"

#include <algorithm>
#include <cmath>

namespace DotField {

Layout layout(const Input &in)
{
    Layout l;
    const double W = in.size.width(), H = in.size.height();
    l.narrow = W < 760;
    l.spacing = l.narrow ? 26 : 32;
    l.sizeFactor = l.narrow ? 0.85 : 1.0;
    const double cx = W / 2, cy = in.hasText ? H / 2 - 52 : H / 2;
    l.centre = QPointF(cx, cy);
    // Reaches the corner farthest from the centre, plus one spacing. An 800 by 600 area with text
    // has cy = 248, so the larger vertical distance is 352 and the radius is about 533 + 32 = 565.
    l.fullRadius = std::sqrt(std::pow(W / 2, 2) + std::pow(std::max(cy, H - cy), 2)) + l.spacing;
    if (in.reduceMotion) {
        l.phase = 0;
        l.reach = l.fullRadius;
    } else {
        l.phase = 2 * M_PI * in.wave;
        l.reach = (0.08 + 0.92 * MotionMath::easeOutCubic(in.entrance)) * l.fullRadius;
        if (in.pointer) {
            // The minus sign moves the field away from the pointer: at the right edge kx is -9,
            // which dots() multiplies by each ring's depth, so outer rings shift more.
            l.kx = -18 * (in.pointer->x() - W / 2) / W;
            l.ky = -18 * (in.pointer->y() - H / 2) / H;
            l.glowRadius = l.narrow ? 150 : 220;
        }
    }
    if (in.hasText) {
        const double tw = std::min(W - 48, 340.0), th = 118;
        l.textArea = QRectF(cx - tw / 2, cy + 104 - th / 2, tw, th);
    }
    return l;
}

std::vector<Ring> rings(const Input &in, const Layout &l)
{
    std::vector<Ring> out;
    const double W = in.size.width(), H = in.size.height();
    const double s = l.spacing;
    for (int n = 3;; ++n) {
        const double r = n * s;
        // Negated so that a NaN limit also ends this otherwise unbounded loop.
        if (!(r < l.fullRadius && r <= l.reach))
            break;
        Ring ring;
        ring.n = n;
        ring.radius = r;
        // r / s equals n, so ring 3 gets lround(9.42) = 9 and thus 18 dots, about one spacing
        // apart along the circle.
        const int k = int(std::lround(M_PI * r / s));
        ring.count = std::max(12, 2 * k);
        // Odd rings turn by half a step (10 degrees for 18 dots), so their first dot does not line
        // up with that of the even rings.
        ring.turn = (n % 2 == 1) ? M_PI / ring.count : 0.0;
        ring.wave = std::sin(0.021 * r - l.phase);
        ring.displaced = in.reduceMotion ? r : r + 3.2 * ring.wave;
        ring.innerFade = MotionMath::clamp01(r / 135);
        ring.edgeFade = MotionMath::clamp01((l.reach - r) / 90);
        ring.baseDot = (0.9 + r / 900 + 0.45 * (1 + ring.wave)) * l.sizeFactor;
        ring.depth = r / (0.5 * std::sqrt(W * W + H * H)) + 0.35;
        out.push_back(ring);
    }
    return out;
}

std::vector<Dot> dots(const Input &in)
{
    std::vector<Dot> out;
    const double W = in.size.width(), H = in.size.height();
    // An infinite size could keep rings() looping without end, and a zero width or height would be
    // a divisor in layout().
    if (!(W > 0) || !(H > 0) || !std::isfinite(W) || !std::isfinite(H))
        return out;
    const Layout l = layout(in);
    const bool hover = l.glowRadius > 0 && in.pointer;
    const double G2 = l.glowRadius * l.glowRadius;
    for (const Ring &ring : rings(in, l)) {
        for (int i = 0; i < ring.count; ++i) {
            const double theta = 2 * M_PI * i / ring.count + ring.turn;
            const double x = l.centre.x() + ring.displaced * std::cos(theta) + l.kx * ring.depth;
            const double y = l.centre.y() + ring.displaced * std::sin(theta) + l.ky * ring.depth;
            if (x < -6 || y < -6 || x > W + 6 || y > H + 6)
                continue;
            double glow = 0;
            if (hover) {
                const double q = std::pow(x - in.pointer->x(), 2) + std::pow(y - in.pointer->y(), 2);
                // Past about 1.73 glow radii the exponential is below 0.05, so it is cut to zero.
                glow = q < 3 * G2 ? std::exp(-q / G2) : 0.0;
            }
            const bool inText = l.textArea && x >= l.textArea->left() && x < l.textArea->right()
                && y >= l.textArea->top() && y < l.textArea->bottom();
            // Without glow the ripple moves the first factor between 0.18 and 0.66; full glow on a
            // crest makes it 1.12, which is why the clamp follows.
            double a = (0.18 + 0.24 * (1 + ring.wave) + 0.46 * glow) * ring.innerFade * ring.edgeFade
                * (inText ? 0.14 : 1.0) * (in.dark ? 0.88 : 1.0);
            a = std::clamp(a, 0.0, 0.92);
            if (a <= 0.008)
                continue;
            out.push_back({QPointF(x, y), (1 + 0.75 * glow) * ring.baseDot, a});
        }
    }
    return out;
}

} // namespace DotField
