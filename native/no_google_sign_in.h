#pragma once

#include "platform/cloud_app.h"
#include "platform/google_sign_in.h"

// Google Sign-In of a build with no cloud project: no account is ever
// remembered and none can be chosen; signing out has nothing to do.
class NoGoogleSignIn : public GoogleSignIn {
public:
    QCoro::Task<std::optional<GoogleAccount>> signInSilently() override { co_return std::nullopt; }
    QCoro::Task<std::optional<GoogleAccount>> signIn() override { co_return std::nullopt; }
    QCoro::Task<GoogleAuthTokens> authentication(GoogleAccount) override
    {
        throw UnsupportedOperationError("Google Sign-In is not available in this build");
        co_return GoogleAuthTokens{};
    }
    QCoro::Task<void> signOut() override { co_return; }
    QCoro::Task<void> disconnect() override { co_return; }
};
