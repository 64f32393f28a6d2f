#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// A Google account the sign-in client knows.
struct GoogleAccount {
    QString id;
    QString email;
    QString displayName;
    QString photoUrl;
};

// What the cloud needs to turn a Google sign-in into a credential.
struct GoogleAuthTokens {
    QString accessToken;
    QString idToken;
};

// The Google Sign-In client, set up with the build's client identifier.
class GoogleSignIn {
public:
    virtual ~GoogleSignIn() = default;

    // The account of an earlier sign-in, without showing anything; absent
    // when none is remembered.
    virtual QCoro::Task<std::optional<GoogleAccount>> signInSilently() = 0;
    // Asks the user to sign in; absent when the user cancels.
    virtual QCoro::Task<std::optional<GoogleAccount>> signIn() = 0;
    // The account's current tokens.
    virtual QCoro::Task<GoogleAuthTokens> authentication(GoogleAccount account) = 0;
    virtual QCoro::Task<void> signOut() = 0;
    // Signs out and withdraws the application's access to the account.
    virtual QCoro::Task<void> disconnect() = 0;
};
