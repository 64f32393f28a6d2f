#pragma once

#include "models/canonical_book_presentation.h"

#include <QString>

#include <optional>

// The volume and page counts of a catalogue book card as the book screens
// show them: a plain count gets grouped Arabic-Indic digits, free text only
// has its digits converted.
namespace BookFigures {

struct Figure {
    QString value;
    bool numeric = false; // a plain count, not free text
    bool operator==(const Figure &) const = default;
};

// From the volumes text, else a count of at least one; none without either.
std::optional<Figure> volumes(const CanonicalBookPresentation &book);
// From the pages text; none without one.
std::optional<Figure> pages(const CanonicalBookPresentation &book);

// The same figures as list facts: "المجلدات: n" / "الصفحات: n" for a count,
// the free text alone otherwise.
std::optional<QString> volumesFact(const CanonicalBookPresentation &book);
std::optional<QString> pagesFact(const CanonicalBookPresentation &book);

} // namespace BookFigures
