#pragma once

#include "core/design/zq_text_style.h"

// The named text tokens. Each takes an optional colour (unset: inherited) and
// is evaluated against the interface language of the moment.
class ZQTypography {
public:
    using Color = std::optional<QColor>;
    static ZQTextStyle body(Color color = {});
    static ZQTextStyle bodyMedium(Color color = {});
    static ZQTextStyle caption(Color color = {});
    static ZQTextStyle captionMedium(Color color = {});
    static ZQTextStyle button(Color color = {});
    static ZQTextStyle cardTitle(Color color = {});
    static ZQTextStyle screenTitle(Color color = {});
    static ZQTextStyle pageTitle(Color color = {});
    static ZQTextStyle metadataTag(Color color = {});
    static ZQTextStyle editorialHero(Color color = {});
    static ZQTextStyle tagline(Color color = {});
    static ZQTextStyle brandLogo(Color color = {});
    static ZQTextStyle arabicDisplay(Color color = {});
    static ZQTextStyle arabicReading(Color color = {});

private:
    static ZQTextStyle outfitToken(Color color, int weight, double size, std::optional<double> height = {},
                                   std::optional<double> letterSpacing = {});
    static ZQTextStyle newsreaderToken(Color color, int weight, double size, double height, double letterSpacing);
    static ZQTextStyle scheherazadeToken(Color color, int weight, double size);
};
