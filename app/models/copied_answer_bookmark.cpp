/*
 * Builds an unverified AI-answer note from copied text, deriving its id from the content so that
 * equal input gives an equal id.
 */
#include "models/copied_answer_bookmark.h"

#include "core/date_time.h"
#include "core/local_clock.h"
#include "models/answer_shaping.h"

#include <QCryptographicHash>

#include <stdexcept>

BookmarkModel copiedAnswerBookmark(const QString &answer, const AgentModel &agent)
{
    const QString text = answer.trimmed();
    // Measured after trimming, so surrounding blanks neither rescue an empty answer nor push a
    // long one over the limit; size counts UTF-16 units.
    if (text.isEmpty() || text.size() > kMaxCopiedAnswerLength)
        throw std::invalid_argument("Invalid answer length");

    BookmarkModel::Fields f;
    f.id = QString::fromLatin1(
        QCryptographicHash::hash((agent.agentId + QLatin1Char(':') + text).toUtf8(), QCryptographicHash::Sha256)
            .toHex());
    f.agentId = agent.agentId;
    f.agentTitle = agent.title();
    // Uses the agent title stored just above, so that assignment has to stay first.
    f.title = aiAnswerTitle(text, f.agentTitle);
    f.fieldName = agent.category;
    f.fieldId = agent.fieldId;
    f.fullAnswer = text;
    f.createdAt = zq::DateTime::fromQDateTime(zq::localNow());
    f.documentKind = BookmarkDocumentKind::aiAnswer;
    f.verificationStatus = BookmarkVerificationStatus::unverified;
    return BookmarkModel(std::move(f));
}
