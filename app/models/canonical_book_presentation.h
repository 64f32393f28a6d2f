#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>
#include <nlohmann/json.hpp>

#include <optional>

struct CanonicalEntry;

// One book card of the canonical catalogue. Made once by a reader and never
// changed; the catalogue screen lists it, the book card shows it and the
// "/book_detail" route carries it.
class CanonicalBookPresentation {
public:
    struct Fields {
        QString id;     // the note saved from the card is "book_" + id
        QString title;  // full title as the catalogue writes it
        QString author; // possibly with a parenthesised death note
        std::optional<QString> shortTitle;
        std::optional<QString> section; // Arabic name of the science section
        std::optional<qint64> deathYearHijri;
        std::optional<QString> textTypeLabel; // "Matan", "Syarah", ...
        std::optional<QString> eraLabel;      // "Mutaqaddimin", ...
        std::optional<QString> publisher;
        std::optional<QString> muhaqqiq;
        std::optional<QString> printYearEdition;
        std::optional<QString> volumesText;
        std::optional<qint64> volumesCount;
        std::optional<QString> pagesText;

        bool operator==(const Fields &) const = default;
    };

    CanonicalBookPresentation() : CanonicalBookPresentation(Fields{}) {}
    explicit CanonicalBookPresentation(Fields fields);
    // A card that knows only its identity (a saved book note).
    CanonicalBookPresentation(QString id, QString title, QString author);

    // A card of the card form: one object with Arabic keys and Latin alternatives.
    static CanonicalBookPresentation fromDuruzuriCard(const nlohmann::ordered_json &card);
    // A card of the entry form, with its text-type and era labels.
    static CanonicalBookPresentation fromEntry(const CanonicalEntry &entry);

    const Fields &fields() const { return m_fields; }
    const QString &id() const { return m_fields.id; }
    const QString &title() const { return m_fields.title; }
    const QString &author() const { return m_fields.author; }
    const std::optional<QString> &shortTitle() const { return m_fields.shortTitle; }
    const std::optional<QString> &section() const { return m_fields.section; }
    const std::optional<qint64> &deathYearHijri() const { return m_fields.deathYearHijri; }
    const std::optional<QString> &textTypeLabel() const { return m_fields.textTypeLabel; }
    const std::optional<QString> &eraLabel() const { return m_fields.eraLabel; }
    const std::optional<QString> &publisher() const { return m_fields.publisher; }
    const std::optional<QString> &muhaqqiq() const { return m_fields.muhaqqiq; }
    const std::optional<QString> &printYearEdition() const { return m_fields.printYearEdition; }
    const std::optional<QString> &volumesText() const { return m_fields.volumesText; }
    const std::optional<qint64> &volumesCount() const { return m_fields.volumesCount; }
    const std::optional<QString> &pagesText() const { return m_fields.pagesText; }

    // The searchable texts (title, short title, author, publisher, editor,
    // section; none skipped), normalised for Arabic search and lower-cased,
    // worked out once so that filtering while typing stays cheap.
    const QStringList &normalizedSearchTexts() const { return m_normalized; }
    const QStringList &loweredSearchTexts() const { return m_lowered; }

    bool operator==(const CanonicalBookPresentation &other) const { return m_fields == other.m_fields; }

private:
    Fields m_fields;
    QStringList m_normalized;
    QStringList m_lowered;
};
Q_DECLARE_METATYPE(CanonicalBookPresentation)

// The cards of a catalogue text in either form: a card list (a root array,
// or an object's "kitab", else "books", array) or else the entry form.
// Malformed JSON throws the decoder's error.
QList<CanonicalBookPresentation> parseDuruzuriCatalog(const QByteArray &jsonText);
