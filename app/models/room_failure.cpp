#include "models/room_failure.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

std::string safe(const QString &value, const QRegularExpression &pattern)
{
    return (pattern.match(value).hasMatch() ? value : QStringLiteral("unknown")).toStdString();
}

} // namespace

nlohmann::ordered_json RoomFailure::metadata() const
{
    static const QRegularExpression id(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-f0-9]{32}")));
    static const QRegularExpression agent(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-zA-Z0-9_-]{1,80}")));
    static const QRegularExpression reasonPattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-z][a-z0-9_]{0,59}")));
    static const QRegularExpression scheme(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-z][a-z0-9+-]{0,31}")));

    nlohmann::ordered_json m = nlohmann::ordered_json::object();
    m["attempt_id"] = safe(attemptId, id);
    m["event_id"] = safe(eventId, id);
    m["agent_id"] = safe(agentId, agent);
    if (reason)
        m["reason"] = safe(*reason, reasonPattern);
    if (pageScheme)
        m["page_scheme"] = safe(*pageScheme, scheme);
    return m;
}

QString newDiagnosticId()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    const QByteArray bytes(reinterpret_cast<const char *>(words), sizeof(words));
    return QString::fromLatin1(bytes.toHex());
}
