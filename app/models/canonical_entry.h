#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <nlohmann/json.hpp>

#include <optional>

// One validated entry of the entry form of a catalogue: an object of entries,
// each named by its key.
struct CanonicalEntry {
    QString key;
    QString fullTitle;
    QString authorCanonical;
    std::optional<qint64> deathYearHijri;
    std::optional<QString> era;
    std::optional<QString> textType;
    std::optional<qint64> volumesCount;
    std::optional<QString> publisher;
    std::optional<QString> muhaqqiq;

    bool operator==(const CanonicalEntry &) const = default;

    // Validates one entry; throws FormatError naming the key and the field
    // ("<key>: full_title kosong").
    static CanonicalEntry fromLegacy(const QString &key, const nlohmann::ordered_json &value);
};

// The entries of an entry-form text, in member order; rejected entries leave
// no trace.
struct CanonicalImport {
    QList<CanonicalEntry> entries;
};

// Reads an entry-form text. A root that is not an object throws FormatError
// "Root katalog harus object JSON"; malformed JSON throws the decoder's error.
CanonicalImport parseCanonicalCatalog(const QByteArray &jsonText);
// The same for a text already decoded.
CanonicalImport parseCanonicalCatalog(const nlohmann::ordered_json &root);
