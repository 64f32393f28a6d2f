#pragma once

#include <QRectF>
#include <QSizeF>
#include <array>
#include <vector>

// The splash intro's 2.7 s time line and its logo geometry. Logo geometry is
// in units of the mark's artwork, 674 of which make 92 px.
namespace SplashTimeline {

constexpr int kDurationMs = 2700;
constexpr int kLetterCount = 8; // "Zarqelin"
constexpr double kUnit = 92.0 / 674.0;
constexpr double kLogoWidthUnits = 1786.4;
constexpr double kLogoHeightUnits = 674;
constexpr double kPartsLeftUnits = 585.2;
constexpr double kPartsWidthUnits = 616;
constexpr double kPartsHeightUnits = 674;
constexpr double kArchHeightUnits = 658;
constexpr double kPartImageUnits = 1024;
constexpr double kPartImageOffsetXUnits = -204;
constexpr double kPartImageOffsetYUnits = -175;
constexpr int kLightImpactAtMs = 1700;

// curve(clamp((t - start) / (end - start), 0, 1))
double phase(double start, double end, double (*curve)(double), double t);

struct Frame {
    double spineFade = 1;                 // b
    std::array<double, 7> spineGrowth{};  // e_i
    double outlineDrawn = 0;              // p: fraction of the outline drawn
    double outlineOpacity = 0;            // 1 - q
    double archOpacity = 0;
    double domeOpacity = 0, domeShiftUnits = 0;             // shifted down
    double sideOpacity = 0, sideShiftUnits = 0;             // left right, right left
    std::array<double, kLetterCount> letterOpacity{}, letterShiftPx{};
    double taglineOpacity = 0, taglineShiftPx = 0;
};

Frame at(double tMs);

struct Spine {
    QRectF rect;
    double fillAlpha = 0;
    double strokeAlpha = 0;
};
// The book spines drawn in the arch rectangle at time t (none once faded).
std::vector<Spine> spines(const QRectF &archRect, double tMs);

// The logo box, parts box and arch rectangle in px.
QRectF logoBox();
QRectF partsBox();
QRectF archRect();
// Where a part's 1024-unit square goes, in px, relative to the logo box.
QRectF partImageRect();

// The whole intro's scale in a window whose shortest side is S.
double scaleFor(const QSizeF &window);

} // namespace SplashTimeline
