#pragma once

#include "models/book_model.h"
#include "models/corpus_kind.h"
#include "models/sub_agent_model.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

// One built-in assistant. Immutable in use: changes make a new record
// (copyWith). Nothing of it is stored or sent.
struct AgentModel {
    QString agentId;     // lower-case snake case; the key everywhere
    QString storedTitle; // Latin script (Indonesian), as written; shown through title()
    QString titleArabic;
    QString description; // one sentence, Indonesian
    QString icon;        // one emoji
    QString category;    // display group label, also a saved note's field name
    QString status = QStringLiteral("active"); // "active" or "coming_soon"
    int order = 0;
    QString storedSubtitleAcademic; // shown through subtitleAcademic()
    QString fieldId;
    QStringList sampleQuestions; // Indonesian
    std::optional<QList<SubAgentModel>> subAgents;
    std::optional<QList<BookModel>> referenceBooks;
    CorpusKind corpusKind = CorpusKind::discipline;
    std::optional<QString> catalogKey; // "canonical_..."

    static constexpr const char *kActive = "active";
    static constexpr const char *kComingSoon = "coming_soon";

    // The eighteen built-in assistants in table order: a new list of new
    // records on every call.
    static QList<AgentModel> defaultAgents();

    // The display title: the Arabic title in the Arabic interface (when it has
    // one), else the stored title translated; "AI " in front unless it already
    // starts with "AI " or names "semua ai" / "all ai".
    QString title() const;
    // The stored academic subtitle, translated.
    QString subtitleAcademic() const;

    struct Changes {
        std::optional<QString> status;
        std::optional<QString> title;
        std::optional<QString> titleArabic;
    };
    // A new record with the given fields replaced and every other one kept.
    AgentModel copyWith(const Changes &changes) const;

    // The record a tab uses for one sub-assistant of this assistant, in the
    // interface language of the moment.
    AgentModel forSubAgent(const SubAgentModel &sub) const;
};
Q_DECLARE_METATYPE(AgentModel)
