/*
 * Turns one book record into Arabic display text: a citation of labelled lines, its clipboard form
 * and the facts of a list card. The citation and the card take the author, the death label and the
 * volume and page figures from the same helpers, so both word them alike. A missing editor,
 * publisher or edition gets a placeholder, while a missing death date, supervision or figure is
 * left out.
 */
#include "widgets/catalog/library_book_texts.h"

#include "core/arabic_catalog.h"

namespace LibraryBookTexts {

std::optional<QString> deathLabel(const ZarqelinBook &book)
{
    return ArabicCatalog::death(book.deathYearHijri, book.deathYearText);
}

QString orNotStated(const QString &text)
{
    // Trimming comes first, so a text of spaces counts as empty and a padded missing marker is
    // still recognised.
    const QString t = text.trimmed();
    if (t.isEmpty() || t == QString::fromUtf16(ArabicCatalog::kNotAvailable))
        return QString::fromUtf16(kNotStated);
    return t;
}

bool has(const QString &text) { return ArabicCatalog::isPresent(text); }

QString citation(const ZarqelinBook &book)
{
    QStringList lines;
    const auto line = [&lines](const QString &label, const QString &value) {
        lines << label + QStringLiteral(": ") + value;
    };
    line(QStringLiteral("الكتاب"), book.title);
    QString author = ArabicCatalog::authorName(book.author);
    if (const auto death = deathLabel(book))
        author += QStringLiteral(" (") + *death + QStringLiteral(")");
    line(QStringLiteral("المؤلف"), author);
    line(QStringLiteral("المحقق"), orNotStated(book.editorName()));
    if (!book.supervision.isEmpty())
        line(QStringLiteral("الإشراف"), book.supervision);
    line(QStringLiteral("الناشر"), orNotStated(book.publisher));
    line(QStringLiteral("الطبعة"), orNotStated(book.edition));
    // Volumes and pages share one line without a label; with neither, no line is added.
    QStringList figures;
    if (const auto v = ArabicCatalog::volumes(book.volumes))
        figures << *v;
    if (const auto p = ArabicCatalog::pages(book.pages))
        figures << *p;
    if (!figures.isEmpty())
        lines << figures.join(QStringLiteral(" · "));
    // Written even when the section is empty, unlike the supervision line.
    line(QStringLiteral("العلم"), book.section);
    return lines.join(QLatin1Char('\n'));
}

QString clipboardText(const ZarqelinBook &book) { return citation(book) + QStringLiteral("\n[Zarqelin]"); }

BookIdentityCard card(const ZarqelinBook &book, int index)
{
    BookIdentityCard card;
    card.title = book.title;
    card.author = ArabicCatalog::authorName(book.author);
    if (const auto v = ArabicCatalog::volumes(book.volumes))
        card.facts << *v;
    if (const auto p = ArabicCatalog::pages(book.pages))
        card.facts << *p;
    card.deathLabel = deathLabel(book);
    card.index = index;
    return card;
}

} // namespace LibraryBookTexts
