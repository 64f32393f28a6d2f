#pragma once

#include "fake_step.h"
#include "platform/cloud_auth.h"

#include <QStringList>

// A cloud authentication service with a settable user. Every operation can be
// slow, fail or hang, deletion can ask for a recent sign-in, and every call is
// recorded in order ("signInWithCredential", "signOut", "deleteCurrentUser",
// "reauthenticate"), also into a log shared with other fakes as "cloud:<call>".
class FakeCloudAuth : public CloudAuth {
public:
    std::optional<CloudUser> user;
    QString token = QStringLiteral("test-id-token");
    // What a forced refresh hands out; empty: the same token.
    QString refreshedToken;
    int tokenDelayMs = 0;
    bool failToken = false;
    bool hangToken = false;
    QList<bool> tokenCalls; // forceRefresh of each call

    FakeStep signInStep;
    FakeStep signOutStep;
    FakeStep deleteStep;
    FakeStep reauthenticateStep;
    // Deletion fails with "requires-recent-login" until a re-authentication.
    bool requiresRecentLogin = false;
    // The user a credential sign-in gives; by default uid "cloud-user".
    std::optional<CloudUser> credentialUser;
    QList<GoogleCredential> credentials; // of sign-ins and re-authentications, in order
    QStringList calls;
    QStringList *eventLog = nullptr;

    std::optional<CloudUser> currentUser() const override { return user; }
    QCoro::Task<std::optional<QString>> idToken(bool forceRefresh = false) override;
    QCoro::Task<CloudUser> signInWithCredential(GoogleCredential credential) override;
    QCoro::Task<void> signOut() override;
    QCoro::Task<void> deleteCurrentUser() override;
    QCoro::Task<void> reauthenticateCurrentUser(GoogleCredential credential) override;

    // Sets the user and tells the state stream's listeners.
    void setUser(std::optional<CloudUser> newUser);
    void signIn(QString uid, QString email)
    {
        setUser(CloudUser{std::move(uid), std::move(email), QStringLiteral("Test User"), QString(), false});
    }

private:
    void record(const QString &call);
    bool m_recentlySignedIn = false;
};
