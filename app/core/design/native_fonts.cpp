/*
 * Builds text styles per typeface, each with fallback families for characters its main face lacks.
 * The two Latin faces share latinStyle(), which reads the interface language at the time of the
 * call; the Arabic face applies its own limits in every language.
 */
#include "core/design/native_fonts.h"

#include "core/design/app_fonts.h"
#include "core/loc.h"

namespace {
ZQTextStyle latinStyle(const char *family, std::optional<QColor> color, std::optional<double> size,
                       std::optional<int> weight, std::optional<double> height, std::optional<double> letterSpacing)
{
    // Spacing would break the joins between Arabic letters, so it goes to 0 even when the caller
    // asked for some. An unset height or one of 1.2 becomes 1.5, while 1.45 stays.
    if (Loc::isArabic()) {
        letterSpacing = 0.0;
        if (!height || *height < 1.4)
            height = 1.5;
    }
    ZQTextStyle s;
    s.family = QLatin1String(family);
    s.fallbackFamilies = NativeFonts::latinFallbacks();
    s.color = color;
    s.size = size;
    s.weight = weight;
    s.height = height;
    s.letterSpacing = letterSpacing;
    return s;
}
} // namespace

QStringList NativeFonts::latinFallbacks()
{
    // Order counts: the Arabic face is tried before Inter.
    return {QLatin1String(AppFonts::kArabicUI), QLatin1String(AppFonts::kInter)};
}

QStringList NativeFonts::arabicFallbacks() { return {QLatin1String(AppFonts::kInter)}; }

ZQTextStyle NativeFonts::outfit(std::optional<QColor> color, std::optional<double> size, std::optional<int> fontWeight,
                                std::optional<double> height, std::optional<double> letterSpacing)
{
    return latinStyle(AppFonts::kOutfit, color, size, fontWeight, height, letterSpacing);
}

ZQTextStyle NativeFonts::newsreader(std::optional<QColor> color, std::optional<int> weight, std::optional<double> height,
                                    std::optional<double> size, std::optional<double> letterSpacing)
{
    return latinStyle(AppFonts::kNewsreader, color, size, weight, height, letterSpacing);
}

ZQTextStyle NativeFonts::scheherazadeNew(std::optional<QColor> color, std::optional<double> size, double height,
                                         std::optional<int> fontWeight)
{
    ZQTextStyle s;
    s.family = QLatin1String(AppFonts::kArabic);
    s.fallbackFamilies = arabicFallbacks();
    s.color = color;
    s.size = size;
    s.weight = fontWeight;
    // 1.84 becomes 1.9, but 1.85 is kept as it is.
    s.height = height < 1.85 ? 1.9 : height;
    s.letterSpacing = 0.0;
    return s;
}
