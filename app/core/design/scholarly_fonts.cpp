/*
 * Picks the face by the interface language at each call. In Arabic both Latin styles become one
 * Arabic interface style; otherwise the request goes on to NativeFonts.
 */
#include "core/design/scholarly_fonts.h"

#include "core/design/app_fonts.h"
#include "core/design/native_fonts.h"
#include "core/loc.h"

namespace {
ZQTextStyle arabicInterface(std::optional<QColor> color, std::optional<double> size, std::optional<int> weight,
                            std::optional<double> height)
{
    ZQTextStyle s;
    s.family = QLatin1String(AppFonts::kArabicUI);
    s.fallbackFamilies = NativeFonts::arabicFallbacks();
    s.color = color;
    s.size = size;
    s.weight = weight;
    s.letterSpacing = 0.0;
    s.height = height && *height >= 1.4 ? *height : 1.5;
    return s;
}
} // namespace

ZQTextStyle ScholarlyFonts::outfit(const Args &a)
{
    // The requested letter spacing is not passed on, since the Arabic style fixes it at 0.
    if (Loc::isArabic())
        return arabicInterface(a.color, a.fontSize, a.fontWeight, a.height);
    return NativeFonts::outfit(a.color, a.fontSize, a.fontWeight, a.height, a.letterSpacing);
}

ZQTextStyle ScholarlyFonts::newsreader(std::optional<QColor> color, std::optional<int> weight, std::optional<double> size,
                                       std::optional<double> height, std::optional<double> letterSpacing)
{
    if (Loc::isArabic())
        return arabicInterface(color, size, weight, height);
    // Height comes before size here, the reverse of this method's own order. Both are optional
    // doubles, so the compiler would accept a swap.
    return NativeFonts::newsreader(color, weight, height, size, letterSpacing);
}

ZQTextStyle ScholarlyFonts::scheherazadeNew(const Args &a)
{
    // Raising the height here decides the result: 1.6 becomes 1.85, which NativeFonts keeps,
    // whereas 1.6 passed directly would become 1.9.
    const double height = a.height && *a.height >= 1.85 ? *a.height : 1.85;
    return NativeFonts::scheherazadeNew(a.color, a.fontSize, height, a.fontWeight);
}
