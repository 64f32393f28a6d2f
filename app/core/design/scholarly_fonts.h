#pragma once

#include "core/design/zq_text_style.h"

// The styles screens and themes use: the typeface styles, switched to the
// Arabic interface face while the interface language is Arabic.
class ScholarlyFonts {
public:
    struct Args {
        std::optional<QColor> color;
        std::optional<double> fontSize;
        std::optional<int> fontWeight;
        std::optional<double> height;
        std::optional<double> letterSpacing;
    };

    static ZQTextStyle outfit(const Args &args = {});
    static ZQTextStyle newsreader(std::optional<QColor> color, std::optional<int> weight, std::optional<double> size,
                                  std::optional<double> height = {}, std::optional<double> letterSpacing = {});
    // Arabic script in every language: line height at least 1.85.
    static ZQTextStyle scheherazadeNew(const Args &args = {});
};
