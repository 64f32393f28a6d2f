#pragma once

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>

#include <array>

// The application's own documents, in this order. The names ("terms",
// "privacy", "guideline", "contact") key the translation tables.
enum class LegalDocumentId { terms, privacy, guideline, contact };
Q_DECLARE_METATYPE(LegalDocumentId)

// One section of a document. The body's paragraphs are separated by a blank
// line; list items begin with "• ".
struct LegalSection {
    QString id;
    QString title;
    QString body;
    bool operator==(const LegalSection &) const = default;
};

// A document resolved for one language.
struct LegalDocumentContent {
    QString title;
    QString versionLine;
    QList<LegalSection> sections;
};

// The built-in texts: the Indonesian base sections with their ids, and per
// translation one (title, body) pair per base section, in the same order; a
// translated section takes its id from the base section at its position.
struct LegalTables {
    struct Pair {
        QString title;
        QString body;
    };
    QHash<QString, QList<LegalSection>> base;
    QHash<QString, QList<Pair>> english;
    QHash<QString, QList<Pair>> arabic;
    QHash<QString, std::array<QString, 3>> titles; // id, en, ar
    std::array<QString, 3> versionLine;

    // The shipped texts (built once).
    static const LegalTables &shipped();
};

// Picks a document's text for the interface language.
class LocalizedLegal {
public:
    static constexpr std::array<LegalDocumentId, 4> kAll{LegalDocumentId::terms, LegalDocumentId::privacy,
                                                         LegalDocumentId::guideline, LegalDocumentId::contact};

    // "terms", "privacy", "guideline", "contact".
    static QString name(LegalDocumentId id);

    // The document in the current language ("ar", "en", anything else reads
    // as Indonesian). A translation that lacks a section, or the whole
    // document, shows the Indonesian text of what is missing and logs it.
    static LegalDocumentContent resolve(LegalDocumentId id);
    static LegalDocumentContent resolve(LegalDocumentId id, const QString &language,
                                        const LegalTables &tables = LegalTables::shipped());
    // The positions (section ids) a translation lacks; empty when complete.
    static QStringList missingSections(LegalDocumentId id, const QString &language,
                                       const LegalTables &tables = LegalTables::shipped());

    // The body as shown: in Arabic, web and e-mail addresses and number pairs
    // such as 2/3 are isolated left to right; elsewhere unchanged.
    static QString displayBody(const QString &body);
    static QString displayBody(const QString &body, const QString &language);

    // Replaces the operator placeholders of a text in `language` with the
    // build's values.
    static QString fillPlaceholders(QString text, const QString &language);
};
