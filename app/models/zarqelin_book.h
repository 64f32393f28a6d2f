#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>
#include <nlohmann/json.hpp>

#include <optional>

// One book of a research-library catalogue, as that library reads the
// shipped catalogue files. Every text is trimmed and "" when the file has none.
struct ZarqelinBook {
    QString supervision;    // academic supervision of the edition
    QString bookKind;
    QString editionWarning;
    QString deathYearText;  // the death date as written
    qint64 id = 0;          // the book's number in its catalogue
    std::optional<qint64> deathYearHijri;
    QString section;        // usually an Arabic heading
    QString shortName;
    QString title;
    QString author;         // may carry a death note in brackets
    QString editor;         // the muhaqqiq, or a remark on the edition
    QString publisher;
    QString edition;        // year and number of the printing
    QString volumes;        // as written
    QString pages;          // as written

    bool operator==(const ZarqelinBook &) const = default;

    // The editor text that marks an approved original printing, not a person.
    static constexpr const char16_t *kOriginalEditionMark = u"طبعة أصلية معتمدة";
    // Page counts above this are not believed without a check.
    static constexpr qint64 kMaxPlausiblePages = 50000;

    // The section heading in the interface language.
    QString localizedSection() const;
    // The editor text when it is the original-printing mark, else "".
    QString editionNote() const;
    // The editor, unless the editor text is that mark.
    QString editorName() const;
    // True when the record looks doubtful: an edition note, a Hijri printing
    // year from 1600 on, or more than 50,000 pages.
    bool needsMetadataReview() const;

    static ZarqelinBook fromJson(const nlohmann::ordered_json &book);
    // The books of a whole catalogue text, in file order: a root array, or an
    // object's "kitab" (else "books") array, of objects only; anything else
    // throws FormatError "Catalog must contain a list of book records".
    static QList<ZarqelinBook> decodeList(const QByteArray &jsonText);
};
Q_DECLARE_METATYPE(ZarqelinBook)
