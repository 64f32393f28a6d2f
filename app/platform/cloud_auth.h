#pragma once

#include "base/stream.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

// The signed-in account of the cloud authentication service, as it reports it.
struct CloudUser {
    QString uid;
    QString email;
    QString displayName;
    QString photoUrl;
    bool isAnonymous = false;
};

// A Google sign-in turned into a credential the cloud accepts.
struct GoogleCredential {
    QString accessToken;
    QString idToken;
};

// An error of the cloud authentication service with its code, such as
// "requires-recent-login". The text carries the code, so callers that only
// see the text can still tell it.
class CloudAuthError : public std::runtime_error {
public:
    CloudAuthError(const QString &code, const QString &message);
    const QString &code() const { return m_code; }

    static CloudAuthError requiresRecentLogin();

private:
    QString m_code;
};

// Cloud authentication (Firebase Authentication).
class CloudAuth : public std::enable_shared_from_this<CloudAuth> {
public:
    virtual ~CloudAuth() = default;

    // The user the authentication service holds now, anonymous ones included.
    virtual std::optional<CloudUser> currentUser() const = 0;

    // The current user's ID token as the service hands it out; nullopt
    // without a user. Throws when the service fails.
    virtual QCoro::Task<std::optional<QString>> idToken(bool forceRefresh = false) = 0;

    // Signs in with a Google credential and answers the signed-in user.
    virtual QCoro::Task<CloudUser> signInWithCredential(GoogleCredential credential) = 0;
    virtual QCoro::Task<void> signOut() = 0;
    // Deletes the current user's account; throws CloudAuthError
    // "requires-recent-login" when the last sign-in is too old.
    virtual QCoro::Task<void> deleteCurrentUser() = 0;
    // Renews the current user's sign-in with a fresh credential.
    virtual QCoro::Task<void> reauthenticateCurrentUser(GoogleCredential credential) = 0;

    // Each new listener first gets the current user, then the user after every
    // sign-in and sign-out. The service must be owned by a shared pointer.
    zq::Stream<std::optional<CloudUser>> authStateChanges();

protected:
    // Implementations call this after the signed-in user changed.
    void notifyAuthStateChanged();

private:
    std::shared_ptr<zq::StreamController<std::optional<CloudUser>>> m_changes =
        std::make_shared<zq::StreamController<std::optional<CloudUser>>>();
};
