#pragma once

#include <QString>

#include <optional>
#include <stdexcept>

// The error of the notebook-address service: a code the tab chooses its text
// by, a message shown to the user as it stands, and the service's machine
// reason when it gave one.
class AgentAccessException : public std::runtime_error {
public:
    AgentAccessException(QString code, QString message, std::optional<QString> reason = std::nullopt);

    const QString &code() const { return m_code; }
    const QString &message() const { return m_message; }
    const std::optional<QString> &reason() const { return m_reason; }

    // "AgentAccessException(<code>): <message>"
    QString toString() const;

    static constexpr const char *kUnauthenticated = "unauthenticated";
    static constexpr const char *kFailedPrecondition = "failed-precondition";
    static constexpr const char *kInvalidResponse = "invalid-response";
    static constexpr const char *kResourceExhausted = "resource-exhausted";
    static constexpr const char *kUnavailable = "unavailable";

    static constexpr const char *kReasonUnauthenticated = "unauthenticated";
    static constexpr const char *kReasonProvisioning = "access_provisioning";
    static constexpr const char *kReasonRateLimited = "request_rate_limited";

    static AgentAccessException noAccount();
    static AgentAccessException sessionExpired();
    static AgentAccessException provisioning();
    static AgentAccessException invalidResponse();
    static AgentAccessException rateLimited();
    static AgentAccessException unavailable();

private:
    QString m_code;
    QString m_message;
    std::optional<QString> m_reason;
};
