#pragma once

#include "models/agent_model.h"
#include "models/bookmark_model.h"

#include <QString>

constexpr int kMaxCopiedAnswerLength = 200000;

// The research note made from an answer (or a whole conversation) copied in
// the assistant room: an unverified AI-answer note whose id is the SHA-256 of
// agentId + ":" + the trimmed answer, so the same answer saved twice replaces
// the first. Its title is the AI-answer title of the answer and the
// assistant's display title in the interface language of the moment; the
// field name is the assistant's category. Made now, in local time.
// Throws std::invalid_argument("Invalid answer length") when the trimmed
// answer is empty or longer than kMaxCopiedAnswerLength characters.
BookmarkModel copiedAnswerBookmark(const QString &answer, const AgentModel &agent);
