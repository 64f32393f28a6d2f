/*
 * Builds the display form of a book from either of two catalogue shapes: a card with Arabic or
 * Latin keys, or an already parsed CanonicalEntry. The catalogue parser looks for a list of cards
 * first and falls back to the canonical import when the root object has none. Both paths fill a
 * Fields value and end in the same constructor, which derives the normalised and lower-case copies
 * of the names. Missing or unusable values become nullopt or a default text rather than an error.
 */
#include "models/canonical_book_presentation.h"

#include "core/arabic_utils.h"
#include "models/canonical_entry.h"
#include "models/catalog_json.h"

#include <QHash>
#include <QRegularExpression>

namespace {

using Json = nlohmann::ordered_json;
using catalog_json::firstPresent;
using catalog_json::textForm;

// Absent or null: none; else the trimmed text form, with "" and "-" as none.
std::optional<QString> clean(const Json *value)
{
    if (!value)
        return std::nullopt;
    QString text = textForm(*value).trimmed();
    if (text.isEmpty() || text == QLatin1String("-"))
        return std::nullopt;
    return text;
}

// A whole decimal integer with an optional sign, surrounding spaces allowed;
// ASCII digits only.
std::optional<qint64> parseDecimal(const QString &text)
{
    static const QRegularExpression whole(QStringLiteral("^\\s*[+-]?[0-9]+\\s*$"));
    if (!whole.match(text).hasMatch())
        return std::nullopt;
    // The pattern does not limit the length, so overflow shows up here: 9223372036854775808
    // matches but gives none.
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// Takes a JSON integer or a string holding nothing but one: "505" gives 505, while "505 H" and the
// number 505.0 give none.
std::optional<qint64> deathYear(const Json *value)
{
    if (!value)
        return std::nullopt;
    if (value->is_number_integer()) {
        // A larger unsigned value would turn negative in the signed conversion below.
        if (value->is_number_unsigned() && value->get<std::uint64_t>() > std::uint64_t(INT64_MAX))
            return std::nullopt;
        return value->get<std::int64_t>();
    }
    if (value->is_string())
        return parseDecimal(QString::fromStdString(value->get_ref<const std::string &>()));
    return std::nullopt;
}

// Reads the digits a text starts with and ignores the rest: "4 jilid" gives 4, "jilid 4" none. The
// text must come trimmed, as clean() leaves it, since a leading space would prevent the match.
std::optional<qint64> leadingCount(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    static const QRegularExpression leading(QStringLiteral("^[0-9]+"));
    const auto match = leading.match(*text);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 n = match.captured(0).toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

QString underscoresToSpaces(QString text) { return text.replace(QLatin1Char('_'), QLatin1Char(' ')); }

std::optional<QString> textTypeLabelOf(const std::optional<QString> &textType)
{
    if (!textType)
        return std::nullopt;
    static const QHash<QString, QString> labels = {
        {QStringLiteral("asl_al_madhhab"), QStringLiteral("Asal Mazhab")},
        {QStringLiteral("matn"), QStringLiteral("Matan")},
        {QStringLiteral("sharh"), QStringLiteral("Syarah")},
        {QStringLiteral("hashiyah"), QStringLiteral("Hasyiyah")},
        {QStringLiteral("khilafiyyat"), QStringLiteral("Khilafiyyah")},
        {QStringLiteral("fatawa"), QStringLiteral("Fatwa")},
        {QStringLiteral("ajwibah"), QStringLiteral("Ajwibah")},
        {QStringLiteral("qawaid"), QStringLiteral("Qawa'id")},
    };
    // A type not in the table is shown as its own key with spaces, so "usul_fiqh" becomes "usul
    // fiqh".
    return labels.value(*textType, underscoresToSpaces(*textType));
}

// Authors who died after 505 H count among the later scholars.
constexpr qint64 kLastEarlyYear = 505;

// A given era always wins; the death year is consulted only without one. Year 505 itself still
// counts as early, 506 as late. With neither there is no label.
std::optional<QString> eraLabelOf(const std::optional<QString> &era, const std::optional<qint64> &deathYear)
{
    if (!era) {
        if (!deathYear)
            return std::nullopt;
        return *deathYear > kLastEarlyYear ? QStringLiteral("Muta'akhkhirin") : QStringLiteral("Mutaqaddimin");
    }
    static const QHash<QString, QString> labels = {
        {QStringLiteral("mutaqaddimin"), QStringLiteral("Mutaqaddimin")},
        {QStringLiteral("ashab_al_wujuh"), QStringLiteral("Ashab Al-Wujuh")},
        {QStringLiteral("mutaakhkhirin"), QStringLiteral("Muta'akhkhirin")},
    };
    return labels.value(*era, underscoresToSpaces(*era));
}

} // namespace

CanonicalBookPresentation::CanonicalBookPresentation(Fields fields) : m_fields(std::move(fields))
{
    // The two lists grow together, so the same index in both stands for the same text.
    const auto add = [this](const QString &text) {
        m_normalized.append(ArabicUtils::normalize(text));
        m_lowered.append(text.toLower());
    };
    // Absent texts leave no gap, so a position does not identify a field: without a short title
    // the author is at index 1 instead of 2.
    const auto addPresent = [&add](const std::optional<QString> &text) {
        if (text)
            add(*text);
    };
    add(m_fields.title);
    addPresent(m_fields.shortTitle);
    add(m_fields.author);
    addPresent(m_fields.publisher);
    addPresent(m_fields.muhaqqiq);
    addPresent(m_fields.section);
}

// The braces fill the first three members of Fields in their declared order, so reordering those
// would mix up the arguments. Delegating makes sure the derived lists are built here too.
CanonicalBookPresentation::CanonicalBookPresentation(QString id, QString title, QString author)
    : CanonicalBookPresentation(Fields{std::move(id), std::move(title), std::move(author)})
{
}

CanonicalBookPresentation CanonicalBookPresentation::fromDuruzuriCard(const nlohmann::ordered_json &card)
{
    Fields f;
    if (const Json *id = firstPresent(card, {"id", "edition_id"}))
        f.id = textForm(*id);
    else
        f.id = QStringLiteral("1");

    // Read before the title, which falls back on it.
    f.shortTitle = clean(firstPresent(card, {"الاسم_المختصر", "canonical_short_title"}));
    if (const Json *title = firstPresent(card, {"الكتاب", "full_title"}))
        f.title = textForm(*title).trimmed();
    // Covers a missing title and one made only of spaces; with no short title either, a fixed text
    // is used.
    if (f.title.isEmpty())
        f.title = f.shortTitle.value_or(QStringLiteral("بدون عنوان"));

    if (const Json *author = firstPresent(card, {"المؤلف", "author_canonical", "author_full"}))
        f.author = textForm(*author).trimmed();
    if (f.author.isEmpty())
        f.author = QStringLiteral("غير معروف");

    f.section = clean(catalog_json::present(card, "القسم"));
    f.deathYearHijri = deathYear(catalog_json::present(card, "tahun_wafat"));
    f.publisher = clean(firstPresent(card, {"الناشر", "publisher"}));
    f.muhaqqiq = clean(firstPresent(card, {"المحقق_أو_المعتني", "muhaqqiq"}));
    f.printYearEdition = clean(firstPresent(card, {"سنة_الطبع_والطبعة", "سنة_الطبع"}));
    f.volumesText = clean(catalog_json::present(card, "عدد_الأجزاء"));
    // Derived from the text just cleaned, which is kept as well because it may say more than the
    // number.
    f.volumesCount = leadingCount(f.volumesText);
    f.pagesText = clean(catalog_json::present(card, "عدد_الصفحات"));
    return CanonicalBookPresentation(std::move(f));
}

// Sets the type and era labels, which a card does not, and leaves the short title, section, print
// year and the volume and page texts unset.
CanonicalBookPresentation CanonicalBookPresentation::fromEntry(const CanonicalEntry &entry)
{
    Fields f;
    f.id = entry.key;
    f.title = entry.fullTitle;
    f.author = entry.authorCanonical;
    f.deathYearHijri = entry.deathYearHijri;
    f.textTypeLabel = textTypeLabelOf(entry.textType);
    f.eraLabel = eraLabelOf(entry.era, entry.deathYearHijri);
    f.publisher = entry.publisher;
    f.muhaqqiq = entry.muhaqqiq;
    f.volumesCount = entry.volumesCount;
    return CanonicalBookPresentation(std::move(f));
}

QList<CanonicalBookPresentation> parseDuruzuriCatalog(const QByteArray &jsonText)
{
    // `list` will point into this value, so it has to live until the cards are made.
    const Json root = catalog_json::decode(jsonText);
    const Json *list = nullptr;
    if (root.is_array()) {
        list = &root;
    } else if (root.is_object()) {
        const Json *held = firstPresent(root, {"kitab", "books"});
        // A member that is not an array leaves `list` null, and the root is then tried as a
        // canonical catalogue.
        if (held && held->is_array())
            list = held;
    }

    QList<CanonicalBookPresentation> cards;
    // A list that was found settles the format even when empty: the canonical import is not tried
    // after it.
    if (list) {
        cards.reserve(qsizetype(list->size()));
        for (const Json &element : *list) {
            // Other elements are skipped, so the reserved size is an upper bound.
            if (element.is_object())
                cards.append(CanonicalBookPresentation::fromDuruzuriCard(element));
        }
        return cards;
    }
    // A root that is neither array nor object gives an empty list.
    if (!root.is_object())
        return cards;
    const CanonicalImport imported = parseCanonicalCatalog(root);
    cards.reserve(imported.entries.size());
    for (const CanonicalEntry &entry : imported.entries)
        cards.append(CanonicalBookPresentation::fromEntry(entry));
    return cards;
}
