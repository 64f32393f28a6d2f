#include "fake_cloud_auth.h"

#include "base/async.h"
#include "fake_hang.h"

#include <stdexcept>

QCoro::Task<std::optional<QString>> FakeCloudAuth::idToken(bool forceRefresh)
{
    tokenCalls << forceRefresh;
    if (hangToken)
        co_await hangUntilTeardown();
    if (tokenDelayMs > 0)
        co_await zq::delay(tokenDelayMs);
    if (failToken)
        throw std::runtime_error("token service unavailable");
    if (!user)
        co_return std::nullopt;
    if (forceRefresh && !refreshedToken.isEmpty())
        co_return QString(refreshedToken); // a copy: QCoro moves from a non-const lvalue
    co_return QString(token);
}

void FakeCloudAuth::record(const QString &call)
{
    calls << call;
    if (eventLog)
        *eventLog << QStringLiteral("cloud:") + call;
}

void FakeCloudAuth::setUser(std::optional<CloudUser> newUser)
{
    user = std::move(newUser);
    notifyAuthStateChanged();
}

QCoro::Task<CloudUser> FakeCloudAuth::signInWithCredential(GoogleCredential credential)
{
    record(QStringLiteral("signInWithCredential"));
    credentials << credential;
    co_await playFakeStep(signInStep, QStringLiteral("signInWithCredential"));
    const CloudUser signedIn = credentialUser.value_or(
        CloudUser{QStringLiteral("cloud-user"), QStringLiteral("cloud@example.com"), QStringLiteral("Cloud User"),
                  QString(), false});
    setUser(signedIn);
    co_return signedIn;
}

QCoro::Task<void> FakeCloudAuth::signOut()
{
    record(QStringLiteral("signOut"));
    co_await playFakeStep(signOutStep, QStringLiteral("signOut"));
    if (user)
        setUser(std::nullopt);
}

QCoro::Task<void> FakeCloudAuth::deleteCurrentUser()
{
    record(QStringLiteral("deleteCurrentUser"));
    co_await playFakeStep(deleteStep, QStringLiteral("deleteCurrentUser"));
    if (requiresRecentLogin && !m_recentlySignedIn)
        throw CloudAuthError::requiresRecentLogin();
    if (!user)
        throw CloudAuthError(QStringLiteral("no-current-user"), QStringLiteral("No user is signed in."));
    setUser(std::nullopt);
}

QCoro::Task<void> FakeCloudAuth::reauthenticateCurrentUser(GoogleCredential credential)
{
    record(QStringLiteral("reauthenticate"));
    credentials << credential;
    co_await playFakeStep(reauthenticateStep, QStringLiteral("reauthenticate"));
    m_recentlySignedIn = true;
}
