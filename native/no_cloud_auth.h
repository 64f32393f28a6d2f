#pragma once

#include "platform/cloud_auth.h"

// Authentication of a build with no cloud project: there is never a cloud
// user, so sign-out has nothing to do and nothing can be signed in or deleted.
class NoCloudAuth : public CloudAuth {
public:
    std::optional<CloudUser> currentUser() const override { return std::nullopt; }
    QCoro::Task<std::optional<QString>> idToken(bool) override { co_return std::nullopt; }
    QCoro::Task<CloudUser> signInWithCredential(GoogleCredential) override
    {
        throw CloudAuthError(QStringLiteral("operation-not-allowed"), QStringLiteral("No cloud project is configured."));
        co_return CloudUser{};
    }
    QCoro::Task<void> signOut() override { co_return; }
    QCoro::Task<void> deleteCurrentUser() override
    {
        throw CloudAuthError(QStringLiteral("no-current-user"), QStringLiteral("No user is signed in."));
        co_return;
    }
    QCoro::Task<void> reauthenticateCurrentUser(GoogleCredential) override
    {
        throw CloudAuthError(QStringLiteral("no-current-user"), QStringLiteral("No user is signed in."));
        co_return;
    }
};
