/*
 * Turns an entry-form catalogue into validated entries. The parser walks the members of the root
 * object and hands each key and value to fromLegacy, which pulls the fields through a short-lived
 * EntryReader. Every check that fails there throws FormatError, and the loop catches it per entry,
 * so one damaged entry costs only itself. A root that is not an object, or malformed JSON, still
 * rejects the whole text.
 */
#include "models/canonical_entry.h"

#include "core/data_errors.h"
#include "models/catalog_json.h"

#include <limits>

namespace {

using Json = nlohmann::ordered_json;

class EntryReader {
public:
    EntryReader(const QString &key, const Json &object) : m_key(key), m_object(object) {}

    std::optional<QString> text(const char *field, bool required) const
    {
        std::optional<QString> result;
        // A wrong type fails even for an optional field, while a blank string counts as missing: "
        // " trims to nothing and leaves the result unset.
        if (const Json *value = catalog_json::present(m_object, field)) {
            if (!value->is_string())
                fail(field, QStringLiteral("harus berupa teks"));
            const QString trimmed = QString::fromStdString(value->get_ref<const std::string &>()).trimmed();
            if (!trimmed.isEmpty())
                result = trimmed;
        }
        if (required && !result)
            fail(field, QStringLiteral("kosong"));
        return result;
    }

    std::optional<qint64> nonNegativeInteger(const char *field) const
    {
        const Json *value = catalog_json::present(m_object, field);
        // Only a string of length zero reads as missing here; " " or "12" is still a string and
        // falls through to the failure below.
        if (!value || (value->is_string() && value->get_ref<const std::string &>().empty()))
            return std::nullopt;
        // The unsigned test must come first, because is_number_integer is also true for unsigned
        // values. A number above the qint64 maximum leaves this branch without returning and
        // fails, as do -1 and 2.0.
        if (value->is_number_unsigned()) {
            const auto n = value->get<std::uint64_t>();
            if (n <= std::uint64_t(std::numeric_limits<qint64>::max()))
                return qint64(n);
        } else if (value->is_number_integer()) {
            const auto n = value->get<std::int64_t>();
            if (n >= 0)
                return n;
        }
        fail(field, QStringLiteral("harus integer nonnegatif"));
    }

private:
    [[noreturn]] void fail(const char *field, const QString &what) const
    {
        throw FormatError(QStringLiteral("%1: %2 %3").arg(m_key, QLatin1String(field), what));
    }

    // References, not copies: the key and the JSON object must outlive the reader, which holds
    // while it stays a local of fromLegacy.
    const QString &m_key;
    const Json &m_object;
};

} // namespace

CanonicalEntry CanonicalEntry::fromLegacy(const QString &key, const nlohmann::ordered_json &value)
{
    if (!value.is_object())
        throw FormatError(QStringLiteral("%1: entri bukan object").arg(key));
    const EntryReader read(key, value);
    CanonicalEntry entry;
    entry.key = key;
    // Read in this order: the first failing field names the rejection.
    entry.fullTitle = *read.text("full_title", true);
    // The result is dropped on purpose of the check alone: an entry without this field is rejected
    // although nothing stores it. The same goes for author_full, and for an authority_rank such as
    // -1.
    read.text("canonical_short_title", true);
    // The dereference needs no test, since a required read either returns a value or throws.
    entry.authorCanonical = *read.text("author_canonical", true);
    read.text("author_full", true);
    entry.deathYearHijri = read.nonNegativeInteger("death_year_hijri");
    entry.era = read.text("era", false);
    entry.textType = read.text("text_type", false);
    read.nonNegativeInteger("authority_rank");
    entry.volumesCount = read.nonNegativeInteger("volumes_count");
    entry.publisher = read.text("publisher", false);
    entry.muhaqqiq = read.text("muhaqqiq", false);
    return entry;
}

CanonicalImport parseCanonicalCatalog(const QByteArray &jsonText)
{
    return parseCanonicalCatalog(catalog_json::decode(jsonText));
}

CanonicalImport parseCanonicalCatalog(const nlohmann::ordered_json &root)
{
    if (!root.is_object())
        throw FormatError(QStringLiteral("Root katalog harus object JSON"));
    CanonicalImport result;
    for (const auto &[name, value] : root.items()) {
        // The try sits inside the loop so that the walk goes on with the next member after a
        // rejection.
        try {
            result.entries.append(CanonicalEntry::fromLegacy(QString::fromStdString(name), value));
        } catch (const FormatError &) {
            // A damaged entry is skipped; the rest of the file still counts.
        }
    }
    return result;
}
