// Session restore of the account service: brings back the signed-in user after
// a start, silently. An explicit sign-out stays in force across restarts; a
// web-session user recorded in the preferences store wins over a cloud user; a
// cloud user comes from the cloud SDK or from Google's silent sign-in.

#include "services/auth_service.h"

#include "base/async.h"
#include "base/completion.h"
#include "platform/google_sign_in.h"
#include "platform/preferences_store.h"
#include "services/auth_state.h"
#include "services/auth_state_error.h"
#include "services/persistent_google_session.h"

#include <QDebug>

using namespace auth_state;

namespace {

using IsCurrent = std::function<bool()>;

// Anonymous users count as nobody throughout the restore, so an anonymous cloud session never
// stops the search for a real one.
bool usable(const std::optional<CloudUser> &user) { return user && !user->isAnonymous; }

// The first user the cloud SDK reports that is present and not anonymous, or
// absent after `limitMs` or an error of the state stream.
QCoro::Task<std::optional<CloudUser>> firstSignedInUser(std::shared_ptr<CloudAuth> auth, int limitMs)
{
    // Both objects are shared with the listener and the waiter, since a waiter that the limit
    // leaves behind can outlive this coroutine's frame.
    auto found = std::make_shared<std::optional<CloudUser>>();
    auto done = std::make_shared<zq::Completion>();
    zq::Subscription subscription = auth->authStateChanges().listen(
        [found, done](const std::optional<CloudUser> &user) {
            // The first match wins: once the wait is over, by a user, an error or the limit, a
            // later report cannot change the result.
            if (!done->isDone() && usable(user)) {
                *found = user;
                done->complete();
            }
        },
        [done](std::exception_ptr) { done->complete(); });
    co_await zq::withTimeout(zq::Completion::wait(done), limitMs);
    done->complete(); // lets a waiter left behind by the limit finish
    co_await subscription.cancel();
    co_return *found;
}

// A coroutine with its own parameter instead of a coroutine lambda: the parameter lives in the
// coroutine frame, while a lambda's captures would die with the function object that holds them.
QCoro::Task<void> signOutOfCloud(std::shared_ptr<CloudAuth> auth) { co_await auth->signOut(); }

QCoro::Task<CloudUser> signInToCloud(std::shared_ptr<CloudAuth> auth, GoogleCredential credential)
{
    co_return co_await auth->signInWithCredential(std::move(credential));
}

// Google's silent sign-in turned into a cloud sign-in on the chain. Any
// failure or passed limit gives no user.
QCoro::Task<std::optional<CloudUser>> silentSignIn(IsCurrent isCurrent)
{
    const AuthTimings timings = state().timings;
    const std::shared_ptr<CloudAuth> auth = cloudAuth();
    const std::shared_ptr<GoogleSignIn> google = googleSignIn();
    if (!google)
        co_return std::nullopt;
    try {
        // Earlier changes of the sign-in state get time to finish first. Running past this limit
        // is no failure and the sign-in goes on, unlike the throwing limits below, which end in
        // the catch.
        co_await zq::withTimeout(state().chain.settled(), timings.chainWaitMs);
        if (!isCurrent())
            co_return std::nullopt;
        const auto account = co_await zq::withTimeoutOrThrow(google->signInSilently(), timings.silentSignInMs);
        if (!isCurrent() || !account)
            co_return std::nullopt;
        const GoogleAuthTokens tokens =
            co_await zq::withTimeoutOrThrow(google->authentication(*account), timings.tokenReadMs);
        if (!isCurrent())
            co_return std::nullopt;
        const GoogleCredential credential{tokens.accessToken, tokens.idToken};
        std::function<QCoro::Task<CloudUser>()> action = [auth, credential] { return signInToCloud(auth, credential); };
        // The guard travels with the action because the state can change while the action waits
        // its turn behind others.
        co_return co_await zq::withTimeoutOrThrow(state().chain.queue<CloudUser>(std::move(action), isCurrent),
                                                  timings.credentialSignInMs);
    } catch (...) {
        qDebug().noquote() << "[AuthService] Silent sign-in gave no user";
        co_return std::nullopt;
    }
}

// The order of the sources decides who wins: stored sign-out, web session, cloud SDK, silent
// sign-in. The guard is asked again after the awaits, so a restore that was overtaken returns
// nobody and does not write its user into the shared state.
QCoro::Task<std::optional<UserModel>> restoreAuthenticatedSession(IsCurrent isCurrent)
{
    const bool cloud = hasCloudApp();
    const AuthTimings timings = state().timings;

    PreferencesStore *store = co_await openStore();
    if (!store)
        throw AuthStateError(QString::fromLatin1(AuthStateError::kStoreUnavailable));
    if (!isCurrent())
        co_return std::nullopt;

    // A sign-out stays in force until the next verified web-session sign-in.
    if (auth_state::logoutRequested() || store->getBool(QString::fromLatin1(kExplicitLogout)).value_or(false)) {
        // After a restart only the store knows of the sign-out; copying it into memory makes
        // logoutRequested() answer true without the store.
        setLogoutRequested(true);
        if (cloud) {
            const std::shared_ptr<CloudAuth> auth = cloudAuth();
            std::function<QCoro::Task<void>()> action = [auth] { return signOutOfCloud(auth); };
            // The constant guard keeps this sign-out valid even when the restore itself is
            // overtaken. Its error leaves through restoreSession(), whereas a passed limit is
            // ignored.
            co_await zq::withTimeout(state().chain.queueVoid(std::move(action), [] { return true; }),
                                     timings.explicitSignOutMs);
        }
        co_return std::nullopt;
    }

    std::optional<CloudUser> cloudUser = cloud ? rawCloudUser() : std::nullopt;
    if (!usable(cloudUser))
        cloudUser.reset();
    // The SDK may still be loading its saved user just after a start, so an absent or anonymous
    // user is given time to be replaced.
    if (!cloudUser && cloud)
        cloudUser = co_await firstSignedInUser(cloudAuth(), timings.cloudUserWaitMs);
    if (!isCurrent())
        co_return std::nullopt;

    const QString e = normalizeEmail(
        store->getString(QString::fromLatin1(PersistentGoogleSession::kVerifiedOwnerKey)).value_or(QString()));
    // Both the flag and the owner are needed. With the flag set but an empty owner, the restore
    // falls through to the cloud user.
    if (store->getBool(QString::fromLatin1(kWebSessionActive)).value_or(false) && !e.isEmpty()) {
        const QString uid = QStringLiteral("web_") + e;
        std::optional<UserModel> record = co_await getCachedUser(uid);
        if (!isCurrent())
            co_return std::nullopt;
        if (!record)
            record = UserModel::forWebSession(e);
        // No await lies between the last guard check and these writes, so no sign-out can slip in
        // halfway. The uid is announced last, when the user and the cache entry are already in
        // place for listeners.
        State &s = state();
        s.webSessionUser = record;
        s.webSessionEmail = e;
        s.userCache.insert(uid, *record);
        s.sessionUidController.add(uid);
        co_return record;
    }

    if (!cloudUser && cloud) {
        cloudUser = co_await silentSignIn(isCurrent);
        if (!usable(cloudUser))
            cloudUser.reset();
    }

    if (!isCurrent())
        co_return std::nullopt;
    // Silent sign-in can fail or run out of time while the SDK gains a user by another way, so the
    // SDK is asked once more.
    if (!cloudUser)
        cloudUser = rawCloudUser();
    if (!usable(cloudUser))
        co_return std::nullopt;
    const QString u = cloudUser->uid;
    std::optional<UserModel> cached;
    // Two layers of optional: the outer one is empty when the limit passed, the inner one when no
    // record exists. Either way `cached` stays absent and the profile is used below.
    if (const auto read = co_await zq::withTimeout(getCachedUser(u), timings.cachedUserReadMs))
        cached = *read;
    // The cloud user may have been swapped during the read; a record of the old uid must not be
    // returned for the new one.
    if (!isCurrent() || rawCloudUid() != u)
        co_return std::nullopt;
    co_return cached ? cached : AuthService().cachedCurrentUser();
}

} // namespace

QCoro::Task<std::optional<UserModel>> AuthService::restoreSession()
{
    {
        State &s = state();
        // A web-session user already in memory needs no store or cloud access; the uid is only
        // announced again.
        if (s.webSessionUser && !auth_state::logoutRequested()) {
            s.sessionUidController.add(s.webSessionUser->uid());
            // A copy: QCoro moves from a non-const lvalue given to co_return.
            const std::optional<UserModel> user = s.webSessionUser;
            co_return user;
        }
    }
    const std::shared_ptr<State> owner = current();
    const int g = owner->authGeneration;
    auto active = std::make_shared<bool>(true);
    // Three ways to become stale: the time ran out, the state was replaced, or the generation
    // moved on. If the restore starts at generation 3 and signOut() raises it to 4, every later
    // check is false.
    IsCurrent isCurrent = [owner, g, active] { return *active && owner == current() && owner->authGeneration == g; };

    try {
        // The limit does not stop the inner coroutine, so clearing `active` makes it give up at
        // its next check. An answer that holds no user is a valid result, distinct from no answer
        // at all.
        const auto answer = co_await zq::withTimeout(restoreAuthenticatedSession(isCurrent), owner->timings.restoreMs);
        *active = false;
        if (answer)
            co_return *answer;
        qDebug().noquote() << "[AuthService] Session restore ran out of time";
        // After a timeout memory may still know the user, but it is asked only if no sign-in
        // change happened meanwhile.
        if (owner == current() && owner->authGeneration == g)
            co_return cachedCurrentUser();
        co_return std::nullopt;
    } catch (...) {
        *active = false;
        throw;
    }
}
