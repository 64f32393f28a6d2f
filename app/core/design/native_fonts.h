#pragma once

#include "core/design/zq_text_style.h"

// One style per shipped typeface. In the Arabic interface the Latin faces keep
// their face but drop letter spacing and get a taller minimum line height.
class NativeFonts {
public:
    static ZQTextStyle outfit(std::optional<QColor> color, std::optional<double> size,
                              std::optional<int> fontWeight = {}, std::optional<double> height = {},
                              std::optional<double> letterSpacing = {});
    static ZQTextStyle newsreader(std::optional<QColor> color, std::optional<int> weight, std::optional<double> height,
                                  std::optional<double> size, std::optional<double> letterSpacing = {});
    // Letter spacing always 0; a line height below 1.85 becomes 1.9.
    static ZQTextStyle scheherazadeNew(std::optional<QColor> color, std::optional<double> size, double height,
                                       std::optional<int> fontWeight = {});

    static QStringList latinFallbacks();
    static QStringList arabicFallbacks();
};
