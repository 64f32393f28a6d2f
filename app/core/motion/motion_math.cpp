/*
 * Evaluates timing curves and small colour and delay formulas. Each easing function keeps its
 * curve in a local static, built on first use, and passes it to eval(), which clamps the input and
 * pins both ends. smoothstep() and frac() take their argument unclamped.
 */
#include "core/motion/motion_math.h"

#include "core/easing.h"

#include <algorithm>
#include <cmath>

namespace MotionMath {
namespace {
double eval(const QEasingCurve &curve, double x)
{
    x = clamp01(x);
    // The end points are exact, whatever the spline's numerics give.
    if (x <= 0.0)
        return 0.0;
    if (x >= 1.0)
        return 1.0;
    return curve.valueForProgress(x);
}
} // namespace

// NaN needs its own case, because std::clamp would hand it back unchanged.
double clamp01(double x) { return std::isnan(x) ? 0.0 : std::clamp(x, 0.0, 1.0); }

double easeIn(double x)
{
    static const QEasingCurve c = Easing::easeIn();
    return eval(c, x);
}

double easeOut(double x)
{
    static const QEasingCurve c = Easing::easeOut();
    return eval(c, x);
}

double easeInCubic(double x)
{
    static const QEasingCurve c = Easing::easeInCubic();
    return eval(c, x);
}

double easeOutCubic(double x)
{
    static const QEasingCurve c = Easing::easeOutCubic();
    return eval(c, x);
}

double easeInOutCubic(double x)
{
    static const QEasingCurve c = Easing::easeInOutCubic();
    return eval(c, x);
}

double easeInOut(double x)
{
    static const QEasingCurve c = Easing::easeInOut();
    return eval(c, x);
}

double easeOutBack(double x)
{
    static const QEasingCurve c = Easing::easeOutBack();
    return eval(c, x);
}

double smoothstep(double y) { return y * y * (3.0 - 2.0 * y); }

double frac(double x) { return x - std::floor(x); }

QColor atOpacity(QColor color, double a)
{
    color.setAlphaF(float(clamp01(a)));
    return color;
}

double delayedEaseOut(double clock, double delayMs, double totalMs)
{
    if (totalMs <= 0)
        return 1.0;
    const double start = std::clamp(delayMs / totalMs, 0.0, 1.0);
    if (clock < start)
        return 0.0;
    // A delay that fills the whole time would make the division below divide by zero.
    if (start >= 1.0)
        return 1.0;
    // With a delay of 100 in 400 ms, start is 0.25, so a clock of 0.625 gives easeOutCubic(0.5).
    return easeOutCubic((clock - start) / (1.0 - start));
}
} // namespace MotionMath
