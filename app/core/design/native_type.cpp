/*
 * Builds the text styles from brightness and, except for the fixed 14 of meta(), a size snapped to
 * the scale.
 */
#include "core/design/native_type.h"

#include "core/design/native_fonts.h"

#include <cmath>

namespace {
QColor ink(bool isDark) { return isDark ? QColor(0xF5F5F5) : QColor(0x171717); }
} // namespace

double NativeType::snap(double size)
{
    static constexpr double kScale[] = {11, 12, 14, 16, 18, 20, 22, 26, 36};
    double best = kScale[0];
    // The strict comparison keeps the earlier value on a tie: 24 is 2 away from both 22 and 26 and
    // gives 22. Sizes past the ends clamp, so 50 gives 36.
    for (double v : kScale)
        if (std::abs(v - size) < std::abs(best - size))
            best = v;
    return best;
}

ZQTextStyle NativeType::meta(bool isDark)
{
    return NativeFonts::outfit(isDark ? QColor(0xB8B8B8) : QColor(0x606060), 14, {}, 1.45);
}

ZQTextStyle NativeType::body(bool isDark, double size) { return NativeFonts::outfit(ink(isDark), snap(size), {}, 1.5); }

ZQTextStyle NativeType::arabic(bool isDark, double size)
{
    return NativeFonts::scheherazadeNew(ink(isDark), snap(size), 1.9, 600);
}

ZQTextStyle NativeType::title(bool isDark, double size)
{
    // In the Arabic interface latinStyle() turns this 1.2 into 1.5 and the -0.35 into 0.
    return NativeFonts::outfit(ink(isDark), snap(size), 600, 1.2, -0.35);
}
