#pragma once

#include "models/zarqelin_book.h"
#include "widgets/catalog/book_identity_card.h"

#include <QString>

#include <optional>

// The research library's texts of one book, in Arabic whatever the
// interface language.
namespace LibraryBookTexts {

// Written where the source says nothing.
inline constexpr const char16_t *kNotStated = u"غير مذكور في المصدر";

// The death date as written, else "ت <year> هـ"; none without either.
std::optional<QString> deathLabel(const ZarqelinBook &book);
// The trimmed text, or "غير مذكور في المصدر" when it is empty or marked missing.
QString orNotStated(const QString &text);
// Not empty, "-" or marked missing once trimmed.
bool has(const QString &text);

// The citation, one labelled line per field, the section last.
QString citation(const ZarqelinBook &book);
// What the copy button puts on the clipboard.
QString clipboardText(const ZarqelinBook &book);

// The list card of a book at its 1-based place in the shown list.
BookIdentityCard card(const ZarqelinBook &book, int index);

} // namespace LibraryBookTexts
