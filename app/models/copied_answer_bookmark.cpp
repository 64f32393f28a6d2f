#include "models/copied_answer_bookmark.h"

#include "core/local_clock.h"

#include <QCryptographicHash>

#include <stdexcept>

CopiedAnswerNote copiedAnswerBookmark(const QString &answer, const AgentModel &agent)
{
    const QString text = answer.trimmed();
    if (text.isEmpty() || text.size() > kMaxCopiedAnswerLength)
        throw std::invalid_argument("Invalid answer length");

    CopiedAnswerNote note;
    note.id = QString::fromLatin1(
        QCryptographicHash::hash((agent.agentId + QLatin1Char(':') + text).toUtf8(), QCryptographicHash::Sha256)
            .toHex());
    note.agentId = agent.agentId;
    note.agentTitle = agent.title();
    note.fieldName = agent.category;
    note.fieldId = agent.fieldId;
    note.fullAnswer = text;
    note.createdAt = zq::localNow();
    return note;
}
