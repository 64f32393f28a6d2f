/*
 * Turns catalogue JSON into book records and answers questions about a finished record. decodeList
 * finds the array and checks its elements before fromJson builds the first record, so one wrong
 * element rejects the whole catalogue. The questions are worked out from the stored texts on each
 * call and change nothing.
 */
#include "models/zarqelin_book.h"

#include "core/catalog_section_label.h"
#include "core/data_errors.h"
#include "core/loc.h"
#include "models/catalog_json.h"

#include <QRegularExpression>

QString ZarqelinBook::localizedSection() const { return CatalogSectionLabel::of(section); }

// A substring test: the mark with other words around it still counts, and the whole text is
// returned.
QString ZarqelinBook::editionNote() const
{
    return editor.contains(QString::fromUtf16(kOriginalEditionMark)) ? editor : QString();
}

// The same test with the results swapped, so at most one of the two is non-empty.
QString ZarqelinBook::editorName() const
{
    return editor.contains(QString::fromUtf16(kOriginalEditionMark)) ? QString() : editor;
}

bool ZarqelinBook::needsMetadataReview() const
{
    if (!editionNote().isEmpty())
        return true;
    // A Hijri year from 1600 on cannot be a printing year yet.
    static const QRegularExpression lateHijriYear(QStringLiteral("(?:1[6-9][0-9]{2}|2[0-9]{3})\\s*هـ"));
    // "1445 هـ" does not match, "1620 هـ" does; a year without the sign is not judged.
    if (lateHijriYear.match(edition).hasMatch())
        return true;
    // Only a bare number is compared: "50001" is doubtful, "50000" is not, and "2 x 300" leaves ok
    // false.
    static const QRegularExpression whole(QStringLiteral("^\\s*[+-]?[0-9]+\\s*$"));
    bool ok = false;
    const qint64 pageCount = whole.match(pages).hasMatch() ? pages.trimmed().toLongLong(&ok) : 0;
    return ok && pageCount > kMaxPlausiblePages;
}

ZarqelinBook ZarqelinBook::fromJson(const nlohmann::ordered_json &book)
{
    using namespace catalog_json;
    ZarqelinBook b;
    b.id = integer(present(book, "id"));
    b.deathYearHijri = optionalInteger(present(book, "tahun_wafat"));
    // Alternative keys are listed in order of preference, the Arabic one first.
    b.section = trimmedText(firstPresent(book, {"القسم", "section", "kategori"}));
    b.shortName = trimmedText(firstPresent(book, {"الاسم_المختصر", "short_name"}));
    b.title = Loc::cleanTitle(trimmedText(firstPresent(book, {"الكتاب", "title", "nama_kitab"})));
    b.author = trimmedText(firstPresent(book, {"المؤلف", "author", "pengarang"}));
    b.editor = trimmedText(firstPresent(book, {"المحقق_أو_المعتني", "editor", "tahqiq"}));
    b.publisher = trimmedText(firstPresent(book, {"الناشر", "publisher", "penerbit"}));
    b.edition = trimmedText(firstPresent(book, {"سنة_الطبع_والطبعة", "edition", "cetakan"}));
    b.volumes = trimmedText(firstPresent(book, {"عدد_الأجزاء", "volumes", "jilid"}));
    b.pages = trimmedText(firstPresent(book, {"عدد_الصفحات", "pages", "halaman"}));
    b.supervision = trimmedText(present(book, "الإشراف"));
    b.bookKind = trimmedText(present(book, "نوع_الكتاب"));
    b.editionWarning = trimmedText(present(book, "تنبيه_الطبعة"));
    b.deathYearText = trimmedText(present(book, "سنة_الوفاة"));
    return b;
}

QList<ZarqelinBook> ZarqelinBook::decodeList(const QByteArray &jsonText)
{
    using namespace catalog_json;
    const Json root = decode(jsonText);
    const Json *list = nullptr;
    if (root.is_array())
        list = &root;
    else if (root.is_object())
        list = firstPresent(root, {"kitab", "books"});
    const auto isObject = [](const Json &element) { return element.is_object(); };
    // The null test comes first because a scalar root leaves list unset. An empty array passes
    // all_of and gives an empty list.
    if (!list || !list->is_array() || !std::all_of(list->begin(), list->end(), isObject))
        throw FormatError(QStringLiteral("Catalog must contain a list of book records"));
    QList<ZarqelinBook> books;
    books.reserve(qsizetype(list->size()));
    for (const Json &element : *list)
        books.append(fromJson(element));
    return books;
}
