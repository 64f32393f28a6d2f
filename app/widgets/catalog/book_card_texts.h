#pragma once

#include "models/canonical_book_presentation.h"
#include "widgets/catalog/book_facts_card.h"
#include "widgets/catalog/book_stat_strip.h"

#include <QList>
#include <QString>

// What the canonical book card shows, copies and saves, in Arabic whatever
// the interface language.
namespace BookCardTexts {

// The counts strip: volumes, pages and the death year (without "ت "), each
// only when the book has it.
QList<BookStat> stats(const CanonicalBookPresentation &book);
// The classification rows: section label, text type and era, each when present.
QList<BookFact> classification(const CanonicalBookPresentation &book);
// The edition rows: editor and publisher (or "not stated"), and the printing
// when it is given.
QList<BookFact> edition(const CanonicalBookPresentation &book);

// The Arabic name of a text-type or era label.
QString translateType(const QString &label);
QString translateEra(const QString &label);

// "كتاب <title>، للمؤلف <author> (ت: <year> هـ)، دار النشر: …، تحقيق: …."
QString noteSentence(const CanonicalBookPresentation &book);
// "<author> (ت: <year> هـ)، <title>، تحقيق: …، دار النشر: …، سنة الطبع: …، <volumes>."
QString citation(const CanonicalBookPresentation &book);

} // namespace BookCardTexts
