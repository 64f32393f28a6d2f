#pragma once

#include <QString>

#include <stdexcept>

// A state error of the account service that a screen may name, such as
// "explicit-logout-not-persisted". The text starts with the code.
class AuthStateError : public std::runtime_error {
public:
    AuthStateError(const QString &code, const QString &detail = QString())
        : std::runtime_error((detail.isEmpty() ? code : code + QStringLiteral(": ") + detail).toStdString()), m_code(code)
    {
    }
    const QString &code() const { return m_code; }

    // The sign-out could not store that the user signed out.
    static constexpr const char *kExplicitLogoutNotPersisted = "explicit-logout-not-persisted";
    // Some of a deleted user's stored data could not be removed.
    static constexpr const char *kUserDataNotRemoved = "user-data-not-removed";
    // The preferences store could not be opened in time.
    static constexpr const char *kStoreUnavailable = "preferences-unavailable";

private:
    QString m_code;
};
