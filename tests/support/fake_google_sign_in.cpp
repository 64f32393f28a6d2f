#include "fake_google_sign_in.h"

void FakeGoogleSignIn::record(const QString &call)
{
    calls << call;
    if (eventLog)
        *eventLog << QStringLiteral("google:") + call;
}

QCoro::Task<std::optional<GoogleAccount>> FakeGoogleSignIn::signInSilently()
{
    record(QStringLiteral("signInSilently"));
    co_await playFakeStep(silentStep, QStringLiteral("signInSilently"));
    co_return std::optional<GoogleAccount>(rememberedAccount); // a copy: QCoro moves from a non-const lvalue
}

QCoro::Task<std::optional<GoogleAccount>> FakeGoogleSignIn::signIn()
{
    record(QStringLiteral("signIn"));
    co_await playFakeStep(interactiveStep, QStringLiteral("signIn"));
    co_return std::optional<GoogleAccount>(chosenAccount);
}

QCoro::Task<GoogleAuthTokens> FakeGoogleSignIn::authentication(GoogleAccount)
{
    record(QStringLiteral("authentication"));
    co_await playFakeStep(tokensStep, QStringLiteral("authentication"));
    co_return GoogleAuthTokens(tokens);
}

QCoro::Task<void> FakeGoogleSignIn::signOut()
{
    record(QStringLiteral("signOut"));
    co_await playFakeStep(signOutStep, QStringLiteral("signOut"));
}

QCoro::Task<void> FakeGoogleSignIn::disconnect()
{
    record(QStringLiteral("disconnect"));
    co_await playFakeStep(disconnectStep, QStringLiteral("disconnect"));
}
