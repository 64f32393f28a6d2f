#pragma once

#include "fake_step.h"
#include "platform/google_sign_in.h"

#include <QStringList>

// A Google Sign-In client with a remembered account for the silent sign-in and
// the account the user would pick interactively (absent: the user cancels).
// Every operation can be slow, fail or hang; every call is recorded in order
// ("signInSilently", "signIn", "authentication", "signOut", "disconnect"),
// also into a log shared with other fakes as "google:<call>".
class FakeGoogleSignIn : public GoogleSignIn {
public:
    std::optional<GoogleAccount> rememberedAccount;
    std::optional<GoogleAccount> chosenAccount;
    GoogleAuthTokens tokens{QStringLiteral("google-access-token"), QStringLiteral("google-id-token")};

    FakeStep silentStep;
    FakeStep interactiveStep;
    FakeStep tokensStep;
    FakeStep signOutStep;
    FakeStep disconnectStep;
    QStringList calls;
    QStringList *eventLog = nullptr;

    QCoro::Task<std::optional<GoogleAccount>> signInSilently() override;
    QCoro::Task<std::optional<GoogleAccount>> signIn() override;
    QCoro::Task<GoogleAuthTokens> authentication(GoogleAccount account) override;
    QCoro::Task<void> signOut() override;
    QCoro::Task<void> disconnect() override;

    static GoogleAccount account(const QString &email)
    {
        return GoogleAccount{QStringLiteral("google-") + email, email, QStringLiteral("Google User"), QString()};
    }

private:
    void record(const QString &call);
};
