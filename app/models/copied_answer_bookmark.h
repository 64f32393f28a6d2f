#pragma once

#include "models/agent_model.h"

#include <QDateTime>
#include <QString>

// The research note made from an answer copied in the assistant room, as the
// note's plain fields. The notes service stores it as an AI-answer note; its
// title is the notes subsystem's AI-answer title of `fullAnswer` and
// `agentTitle`.
struct CopiedAnswerNote {
    QString id; // SHA-256 of agentId + ":" + the answer: the same answer saved twice replaces the first
    QString agentId;
    QString agentTitle; // the display title in the interface language of the moment
    QString fieldName;  // the assistant's category
    QString fieldId;
    QString arabicExcerpt;
    QString fullAnswer; // trimmed
    QString bookReference;
    QString pageNumber;
    QDateTime createdAt; // local time
    QString documentKind = QStringLiteral("aiAnswer");
    QString verificationStatus = QStringLiteral("unverified");
    // author, updatedAt and deletedAt are absent; citations are empty.
};

constexpr int kMaxCopiedAnswerLength = 200000;

// Throws std::invalid_argument("Invalid answer length") when the trimmed
// answer is empty or longer than kMaxCopiedAnswerLength characters.
CopiedAnswerNote copiedAnswerBookmark(const QString &answer, const AgentModel &agent);
