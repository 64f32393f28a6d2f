#include "widgets/catalog/book_card_texts.h"

#include "core/arabic_catalog.h"
#include "core/catalog_section_label.h"
#include "core/loc.h"
#include "widgets/catalog/book_figures.h"
#include "widgets/catalog/library_book_texts.h"

namespace {
QString notStated() { return QString::fromUtf16(LibraryBookTexts::kNotStated); }

// Present, trimmed, and not the "-" the sources write for nothing.
std::optional<QString> given(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString t = text->trimmed();
    if (t.isEmpty() || t == QLatin1String("-"))
        return std::nullopt;
    return t;
}

QString deathPart(const CanonicalBookPresentation &book)
{
    if (!book.deathYearHijri())
        return {};
    return QStringLiteral(" (ت: ") + QString::number(*book.deathYearHijri()) + QStringLiteral(" هـ)");
}

struct Fragment {
    std::initializer_list<const char *> fragments;
    const char *key;
};

QString translate(const QString &label, std::initializer_list<Fragment> table)
{
    const QString lower = label.toLower();
    for (const Fragment &row : table)
        for (const char *fragment : row.fragments)
            if (lower.contains(QString::fromUtf8(fragment)))
                return Loc::trAr(QString::fromLatin1(row.key));
    return Loc::textAr(label);
}
} // namespace

namespace BookCardTexts {

QList<BookStat> stats(const CanonicalBookPresentation &book)
{
    QList<BookStat> out;
    if (const auto v = BookFigures::volumes(book))
        out.append({QStringLiteral("layers_outlined"), QStringLiteral("المجلدات"), v->value});
    if (const auto p = BookFigures::pages(book))
        out.append({QStringLiteral("description_outlined"), QStringLiteral("الصفحات"), p->value});
    if (auto death = ArabicCatalog::death(book.deathYearHijri())) {
        if (death->startsWith(QStringLiteral("ت ")))
            death->remove(0, 2);
        out.append({QStringLiteral("history_edu_rounded"), QStringLiteral("الوفاة"), *death});
    }
    return out;
}

QList<BookFact> classification(const CanonicalBookPresentation &book)
{
    QList<BookFact> out;
    if (book.section())
        out.append({QStringLiteral("category_outlined"), Loc::trAr(QStringLiteral("bookScienceSection")),
                    CatalogSectionLabel::of(*book.section())});
    if (book.textTypeLabel() && !book.textTypeLabel()->isEmpty())
        out.append({QStringLiteral("menu_book_outlined"), Loc::trAr(QStringLiteral("bookTextType")),
                    translateType(*book.textTypeLabel())});
    if (book.eraLabel() && !book.eraLabel()->isEmpty())
        out.append({QStringLiteral("history_edu_rounded"), Loc::trAr(QStringLiteral("bookAuthorEra")),
                    translateEra(*book.eraLabel())});
    return out;
}

QList<BookFact> edition(const CanonicalBookPresentation &book)
{
    QList<BookFact> out;
    out.append({QStringLiteral("edit_outlined"), QStringLiteral("المحقق"), given(book.muhaqqiq()).value_or(notStated())});
    out.append({QStringLiteral("business_outlined"), QStringLiteral("الناشر"), given(book.publisher()).value_or(notStated())});
    if (const auto printing = given(book.printYearEdition()))
        out.append({QStringLiteral("bookmark_border_outlined"), Loc::trAr(QStringLiteral("bookPrintYear")),
                    ArabicCatalog::digits(*printing)});
    return out;
}

QString translateType(const QString &label)
{
    return translate(label, {{{"matn", "matan"}, "bookTypeMatn"},
                             {{"syarah", "sharh"}, "bookTypeSharh"},
                             {{"hasyiyah", "hashiyah"}, "bookTypeHashiyah"},
                             {{"mukhtasar", "ringkasan"}, "bookTypeSummary"},
                             {{"ensiklopedia", "mausuah"}, "bookTypeEncyclopedia"},
                             {{"manzhumah", "nazham"}, "bookTypePoem"}});
}

QString translateEra(const QString &label)
{
    return translate(label, {{{"mutaqaddim", "awal"}, "bookEraEarly"},
                             {{"mutawassith", "pertengahan"}, "bookEraMiddle"},
                             {{"muta'akhkhir", "mutaakhir", "lanjut"}, "bookEraLate"},
                             {{"mu'ashir", "kontemporer", "modern"}, "bookEraModern"}});
}

QString noteSentence(const CanonicalBookPresentation &book)
{
    QString text = QStringLiteral("كتاب ") + book.title() + QStringLiteral("، للمؤلف ") + book.author() + deathPart(book);
    if (book.publisher())
        text += QStringLiteral("، دار النشر: ") + *book.publisher();
    if (book.muhaqqiq())
        text += QStringLiteral("، تحقيق: ") + *book.muhaqqiq();
    return text + QLatin1Char('.');
}

QString citation(const CanonicalBookPresentation &book)
{
    QString text = book.author() + deathPart(book) + QStringLiteral("، ") + book.title();
    if (book.muhaqqiq())
        text += QStringLiteral("، تحقيق: ") + *book.muhaqqiq();
    if (book.publisher())
        text += QStringLiteral("، دار النشر: ") + *book.publisher();
    if (const auto printing = given(book.printYearEdition()))
        text += QStringLiteral("، سنة الطبع: ") + *printing;
    if (const auto volumes = given(book.volumesText()))
        text += QStringLiteral("، ") + *volumes;
    else if (book.volumesCount() && *book.volumesCount() >= 1) // "0 أجزاء" would count nothing
        text += QStringLiteral("، ") + QString::number(*book.volumesCount()) + QStringLiteral(" أجزاء");
    return text + QLatin1Char('.');
}

} // namespace BookCardTexts
