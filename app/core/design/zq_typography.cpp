#include "core/design/zq_typography.h"

#include "core/design/scholarly_fonts.h"
#include "core/loc.h"

ZQTextStyle ZQTypography::outfitToken(Color color, int weight, double size, std::optional<double> height,
                                      std::optional<double> letterSpacing)
{
    if (Loc::isArabic() && (!height || *height < 1.4))
        height = 1.5;
    return ScholarlyFonts::outfit(
        {.color = color, .fontSize = size, .fontWeight = weight, .height = height, .letterSpacing = letterSpacing});
}

ZQTextStyle ZQTypography::newsreaderToken(Color color, int weight, double size, double height, double letterSpacing)
{
    if (Loc::isArabic() && height < 1.4)
        height = 1.5;
    return ScholarlyFonts::newsreader(color, weight, size, height, letterSpacing);
}

ZQTextStyle ZQTypography::scheherazadeToken(Color color, int weight, double size)
{
    return ScholarlyFonts::scheherazadeNew({.color = color, .fontSize = size, .fontWeight = weight, .height = 1.85});
}

ZQTextStyle ZQTypography::body(Color c) { return outfitToken(c, 400, 14, 1.45); }
ZQTextStyle ZQTypography::bodyMedium(Color c) { return outfitToken(c, 600, 14, 1.4); }
ZQTextStyle ZQTypography::caption(Color c) { return outfitToken(c, 400, 12, 1.35); }
ZQTextStyle ZQTypography::captionMedium(Color c) { return outfitToken(c, 600, 12); }
ZQTextStyle ZQTypography::button(Color c) { return outfitToken(c, 600, 14, {}, 0.1); }
ZQTextStyle ZQTypography::cardTitle(Color c) { return outfitToken(c, 600, 16, {}, -0.1); }
ZQTextStyle ZQTypography::screenTitle(Color c) { return outfitToken(c, 600, 20, {}, -0.3); }
ZQTextStyle ZQTypography::pageTitle(Color c) { return outfitToken(c, 600, 26, {}, -0.6); }
ZQTextStyle ZQTypography::metadataTag(Color c) { return outfitToken(c, 600, 11, {}, 0.8); }
ZQTextStyle ZQTypography::editorialHero(Color c) { return newsreaderToken(c, 600, 26, 1.25, -0.4); }
ZQTextStyle ZQTypography::tagline(Color c) { return newsreaderToken(c, 400, 14, 1.4, 0.2); }
ZQTextStyle ZQTypography::brandLogo(Color c) { return ScholarlyFonts::newsreader(c, 600, 22, {}, -0.4); }
ZQTextStyle ZQTypography::arabicDisplay(Color c) { return scheherazadeToken(c, 700, 26); }
ZQTextStyle ZQTypography::arabicReading(Color c) { return scheherazadeToken(c, 400, 18); }
