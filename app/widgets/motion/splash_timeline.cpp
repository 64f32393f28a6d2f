/*
 * Maps a time in milliseconds to the state of the intro, and converts the logo's artwork units to
 * px rectangles. at() reads its values through phase() over overlapping time windows, and spines()
 * takes growth and fade from at(). Nothing is stored between calls, so times may be asked for in
 * any order.
 */
#include "widgets/motion/splash_timeline.h"

#include "core/motion/motion_math.h"

#include <algorithm>

namespace SplashTimeline {

double phase(double start, double end, double (*curve)(double), double t)
{
    // start and end must differ, as their distance is the divisor. The clamp holds a value at its
    // first or last state outside its window.
    return curve(MotionMath::clamp01((t - start) / (end - start)));
}

Frame at(double t)
{
    using namespace MotionMath;
    Frame f;
    f.spineFade = 1 - phase(850, 1150, easeIn, t);
    // Each bar starts 80 ms after the previous one; the last grows from 480 to 1000 ms, while the
    // common fade has already begun at 850.
    for (int i = 0; i < 7; ++i)
        f.spineGrowth[i] = phase(80.0 * i, 80.0 * i + 520, easeOutCubic, t);
    f.outlineDrawn = phase(450, 1050, easeOutCubic, t);
    f.outlineOpacity = 1 - phase(950, 1300, easeIn, t);
    // Shares the outline's fade-out window, so the filled arch replaces the line drawing as it
    // goes.
    f.archOpacity = phase(950, 1300, easeInOutCubic, t);
    const double dome = phase(1100, 1500, easeOutCubic, t);
    f.domeOpacity = dome;
    f.domeShiftUnits = (1 - dome) * 22;
    const double side = phase(1300, 1700, easeOutCubic, t);
    f.sideOpacity = side;
    f.sideShiftUnits = (1 - side) * 38;
    for (int i = 0; i < kLetterCount; ++i) {
        // The eighth letter runs from 1815 to 2175 ms, so the tagline starts at 2100 before it has
        // settled.
        const double p = phase(1500 + 45.0 * i, 1860 + 45.0 * i, easeOutCubic, t);
        f.letterOpacity[i] = p;
        f.letterShiftPx[i] = (1 - p) * 8;
    }
    const double tag = phase(2100, 2700, easeOutCubic, t);
    f.taglineOpacity = tag;
    f.taglineShiftPx = (1 - tag) * 8;
    return f;
}

std::vector<Spine> spines(const QRectF &rect, double t)
{
    static constexpr double k[7] = {0.5, 0.72, 0.6, 0.84, 0.64, 0.76, 0.54};
    std::vector<Spine> out;
    const Frame f = at(t);
    const double b = f.spineFade;
    if (b <= 0)
        return out;
    const double w = rect.width(), h = rect.height(), cx = rect.center().x(), y1 = rect.bottom();
    // Seven bars and six gaps fill 0.62 of the width exactly: for w = 100, r is 62, g is 2.17 and
    // s is about 7.
    const double r = 0.62 * w, g = 0.035 * r, s = (r - 6 * g) / 7;
    for (int i = 0; i < 7; ++i) {
        const double e = f.spineGrowth[i];
        if (e <= 0)
            continue;
        const double height = 0.62 * h * k[i] * e;
        Spine spine;
        // The top is measured up from the bottom edge, so a growing bar keeps its foot in place.
        spine.rect = QRectF(cx - r / 2 + i * (s + g), y1 - height, s, height);
        spine.fillAlpha = (0.14 + 0.06 * (i % 3)) * b;
        spine.strokeAlpha = 0.6 * b;
        out.push_back(spine);
    }
    return out;
}

QRectF logoBox() { return QRectF(0, 0, kLogoWidthUnits * kUnit, kLogoHeightUnits * kUnit); }

QRectF partsBox() { return QRectF(kPartsLeftUnits * kUnit, 0, kPartsWidthUnits * kUnit, kPartsHeightUnits * kUnit); }

QRectF archRect() { return QRectF(kPartsLeftUnits * kUnit, 0, kPartsWidthUnits * kUnit, kArchHeightUnits * kUnit); }

QRectF partImageRect()
{
    // The offsets are negative: the square starts at 585.2 - 204 = 381.2 units and reaches 175
    // units above the logo box.
    return QRectF((kPartsLeftUnits + kPartImageOffsetXUnits) * kUnit, kPartImageOffsetYUnits * kUnit,
                  kPartImageUnits * kUnit, kPartImageUnits * kUnit);
}

double scaleFor(const QSizeF &window)
{
    // A shortest side of 390 gives scale 1; 320 would give 0.82 and is raised to 0.85.
    return std::clamp(std::min(window.width(), window.height()) / 390.0, 0.85, 1.15);
}

} // namespace SplashTimeline
