#pragma once

#include <QString>

// Arabic-aware search: letters that readers treat as the same letter compare
// equal, and diacritics and tatweel are ignored.
class ArabicUtils {
public:
    static QString normalize(const QString &text);
    // True when the query, trimmed, is empty, or the haystack contains it
    // after normalising both, or (as a last resort) ignoring letter case.
    static bool matches(const QString &haystack, const QString &query);
};
