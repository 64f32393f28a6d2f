/*
 * Builds the errors of the notebook-address lookup, pairing fixed codes with a user-facing text
 * and, for three of the factories, a machine reason. The code and the reason also steer control:
 * agentUrl tests them to decide whether a cached or built-in address may stand in. Changing either
 * one therefore changes the fallback too.
 */
#include "services/agent_access_exception.h"

#include "core/loc.h"
#include "core/text_keys.h"

// The base class is initialised before the members, so the text is built from code and message
// before they are moved from.
AgentAccessException::AgentAccessException(QString code, QString message, std::optional<QString> reason)
    : std::runtime_error(QStringLiteral("AgentAccessException(%1): %2").arg(code, message).toStdString()),
      m_code(std::move(code)), m_message(std::move(message)), m_reason(std::move(reason))
{
}

QString AgentAccessException::toString() const
{
    return QStringLiteral("AgentAccessException(%1): %2").arg(m_code, m_message);
}

AgentAccessException AgentAccessException::noAccount()
{
    return {QString::fromLatin1(kUnauthenticated), QStringLiteral("Sesi akun belum ditemukan. Silakan masuk ulang.")};
}

AgentAccessException AgentAccessException::sessionExpired()
{
    return {QString::fromLatin1(kUnauthenticated),
            QStringLiteral("Sesi autentikasi perlu diperbarui. Silakan masuk kembali untuk membuka AI."),
            QString::fromLatin1(kReasonUnauthenticated)};
}

AgentAccessException AgentAccessException::provisioning()
{
    // This reason makes agentUrl rethrow at once instead of serving a built-in or cached address.
    return {QString::fromLatin1(kFailedPrecondition),
            QStringLiteral("Akses AI sedang disiapkan oleh server. Mohon tunggu beberapa detik lalu coba lagi."),
            QString::fromLatin1(kReasonProvisioning)};
}

AgentAccessException AgentAccessException::invalidResponse()
{
    return {QString::fromLatin1(kInvalidResponse), QStringLiteral("Respons alamat AI dari server tidak valid.")};
}

AgentAccessException AgentAccessException::rateLimited()
{
    return {QString::fromLatin1(kResourceExhausted),
            QStringLiteral("Permintaan sedang padat. Mohon tunggu beberapa detik lalu coba lagi."),
            QString::fromLatin1(kReasonRateLimited)};
}

AgentAccessException AgentAccessException::unavailable()
{
    return {QString::fromLatin1(kUnavailable), Loc::tr(TextKeys::errServiceUnavailable)};
}
