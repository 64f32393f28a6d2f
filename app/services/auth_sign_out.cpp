// Sign-out and account deletion of the account service. Both clear the shared
// Google web session, close the assistant tabs and drop the cached notebook
// addresses, so the next user starts clean. Neither touches the user's notes in
// the cloud.

#include "services/auth_service.h"

#include "base/async.h"
#include "base/completion.h"
#include "platform/google_sign_in.h"
#include "platform/preferences_store.h"
#include "services/agent_service.h"
#include "services/agent_session_manager.h"
#include "services/auth_state.h"
#include "services/auth_state_error.h"
#include "services/browser_companion.h"
#include "services/persistent_google_session.h"

#include <QDebug>

using namespace auth_state;

namespace {

using IsCurrent = std::function<bool()>;

// No co_await inside a condition in this file: GCC 12 mishandles the awaited
// task there once it has suspended (a crash seen with a slow clean-up step).

// Runs one clean-up step within the clean-up limit; its failure is ignored.
QCoro::Task<void> ignoringFailure(QCoro::Task<void> step, const char *what)
{
    try {
        const bool finished = co_await zq::withTimeout(std::move(step), state().timings.cleanupStepMs);
        if (!finished)
            qDebug().noquote() << "[AuthService]" << what << "ran out of time";
    } catch (...) {
        qDebug().noquote() << "[AuthService]" << what << "failed";
    }
}

QCoro::Task<void> googleSignOut()
{
    if (const std::shared_ptr<GoogleSignIn> google = googleSignIn())
        co_await ignoringFailure(google->signOut(), "Google sign-out");
}

// Removes every key in `keys` that the store holds, each on its own so that one
// failure leaves the others to go.
QCoro::Task<void> removeKeys(PreferencesStore *store, QStringList keys)
{
    for (const QString &key : keys) {
        try {
            if (!store->contains(key))
                continue;
            const bool removed = co_await store->remove(key);
            if (!removed)
                qDebug().noquote() << "[AuthService] A stored key could not be removed";
        } catch (...) {
            qDebug().noquote() << "[AuthService] A stored key could not be removed";
        }
    }
}

// What the removed keys leave in the store's file is overwritten now, not
// when the application quits.
QCoro::Task<void> clearRemovedData(PreferencesStore *store)
{
    const bool cleared = co_await store->clearRemovedData();
    if (!cleared)
        qDebug().noquote() << "[AuthService] Removed data is cleared when the store closes";
}

QStringList keysWithPrefix(const PreferencesStore *store, const QString &prefix)
{
    QStringList found;
    for (const QString &key : store->keys()) {
        if (key.startsWith(prefix))
            found << key;
    }
    return found;
}

// The keys of one user: the scoped ones ("zarqelin_<uid>_...") and the cached
// record.
QStringList userKeys(const PreferencesStore *store, const QString &uid)
{
    QStringList found = keysWithPrefix(store, scopedPrefix(uid));
    if (store->contains(cachedUserKey(uid)))
        found << cachedUserKey(uid);
    return found;
}

// The local part of sign-out, shared with the deletion of a web-session user.
// `uid` is the cloud uid being signed out, or absent. Never fails outwards.
QCoro::Task<void> prepareLocalSignOut(std::optional<QString> uid)
{
    const std::shared_ptr<State> owner = current();
    co_await BrowserCompanionChatService::instance().stop();
    try {
        AgentSessionManager::instance().closeAll();
    } catch (...) {
        qDebug().noquote() << "[AuthService] Closing the assistant tabs failed";
    }
    try {
        co_await PersistentGoogleSession::instance().clearOnSignOut();
    } catch (...) {
        qDebug().noquote() << "[AuthService] Clearing the web session failed";
    }
    try {
        co_await AgentService::clearAssignedUrlCache();
    } catch (...) {
        qDebug().noquote() << "[AuthService] Dropping the notebook addresses failed";
    }
    co_await googleSignOut();
    if (owner != current())
        co_return;

    State &s = *owner;
    const std::optional<QString> email = s.webSessionEmail;
    const std::optional<QString> webUid =
        s.webSessionUser ? std::optional<QString>(s.webSessionUser->uid()) : std::nullopt;
    s.webSessionEmail.reset();
    s.webSessionUser.reset();

    try {
        s.sessionUidController.add(std::nullopt);
        PreferencesStore *store = co_await openStore();
        if (!store)
            co_return;
        QStringList keys{QString::fromLatin1(kCurrentUserUid),
                         QString::fromLatin1(kWebSessionActive),
                         QString::fromLatin1(PersistentGoogleSession::kReadyKey),
                         QString::fromLatin1(PersistentGoogleSession::kSessionEmailKey),
                         QString::fromLatin1(PersistentGoogleSession::kNotebookEmailKey),
                         QString::fromLatin1(kLastOpenedNotebook)};
        keys << keysWithPrefix(store, QString::fromLatin1(kAssignedNotebookPrefix));
        if (email && !email->isEmpty()) {
            owner->userCache.remove(QStringLiteral("web_") + *email);
            keys << cachedUserKey(QStringLiteral("web_") + *email);
        }
        if (webUid && !webUid->isEmpty()) {
            owner->userCache.remove(*webUid);
            keys << cachedUserKey(*webUid);
        }
        if (!uid) {
            owner->userCache.clear();
        } else {
            owner->userCache.remove(*uid);
            keys << cachedUserKey(*uid);
        }
        keys.removeDuplicates();
        co_await removeKeys(store, keys);
        co_await ignoringFailure(clearRemovedData(store), "Clearing removed data");
    } catch (...) {
        qDebug().noquote() << "[AuthService] Session keys not all removed";
    }
}

QCoro::Task<void> firstCloudSignOut(std::shared_ptr<CloudAuth> auth, std::shared_ptr<zq::Completion> done)
{
    if (auth)
        co_await ignoringFailure(auth->signOut(), "Cloud sign-out");
    done->complete();
}

// Stores the sign-out, runs the local clean-up and waits for the first cloud
// sign-out; `done` carries the storing error, if any.
QCoro::Task<void> localSignOut(std::optional<QString> uid, std::shared_ptr<zq::Completion> firstSignOut,
                               std::shared_ptr<zq::Completion> done)
{
    std::exception_ptr failure;
    try {
        PreferencesStore *store = co_await openStore();
        bool stored = false;
        if (store)
            stored = co_await store->setBool(QString::fromLatin1(kExplicitLogout), true);
        if (!stored)
            throw AuthStateError(QString::fromLatin1(AuthStateError::kExplicitLogoutNotPersisted));
    } catch (...) {
        failure = std::current_exception();
        qDebug().noquote() << "[AuthService] The sign-out could not be stored";
    }
    co_await prepareLocalSignOut(uid);
    co_await zq::Completion::wait(firstSignOut);
    done->complete(failure);
}

// The last step of a sign-out, on the chain: after the local work, the cloud
// sign-out once more; then the local work's error, if any.
QCoro::Task<void> finalSignOut(std::shared_ptr<zq::Completion> local, std::shared_ptr<CloudAuth> auth)
{
    co_await zq::Completion::wait(local);
    if (auth)
        co_await auth->signOut();
    if (local->error())
        std::rethrow_exception(local->error());
}

// Deletes the cloud account, renewing the sign-in with Google once when the
// cloud asks for a recent one, then clears everything of the user.
QCoro::Task<bool> deleteAccountData(CloudUser user, IsCurrent isCurrent)
{
    const QString u = user.uid;
    const std::shared_ptr<CloudAuth> auth = cloudAuth();
    co_await BrowserCompanionChatService::instance().stop();

    std::exception_ptr failure;
    try {
        if (!isCurrent())
            throw CloudAuthError::requiresRecentLogin();
        co_await auth->deleteCurrentUser();
    } catch (const CloudAuthError &error) {
        if (error.code() != QLatin1String("requires-recent-login"))
            throw;
        failure = std::current_exception();
    }

    if (failure) {
        // A deletion that was overtaken asks nobody to sign in again.
        const std::shared_ptr<GoogleSignIn> google = googleSignIn();
        if (!google || !isCurrent())
            std::rethrow_exception(failure);
        const std::optional<GoogleAccount> account = co_await google->signIn();
        if (!account || !isCurrent())
            std::rethrow_exception(failure); // cancelled, or overtaken meanwhile
        const GoogleAuthTokens tokens = co_await google->authentication(*account);
        if (!isCurrent())
            throw CloudAuthError::requiresRecentLogin();
        co_await auth->reauthenticateCurrentUser(GoogleCredential{tokens.accessToken, tokens.idToken});
        if (!isCurrent())
            throw CloudAuthError::requiresRecentLogin();
        co_await auth->deleteCurrentUser();
    }
    qDebug().noquote() << "[AuthService] Cloud account deleted";

    try {
        AgentSessionManager::instance().closeAll();
    } catch (...) {
        qDebug().noquote() << "[AuthService] Closing the assistant tabs failed";
    }
    try {
        co_await PersistentGoogleSession::instance().clearOnSignOut();
    } catch (...) {
        qDebug().noquote() << "[AuthService] Clearing the web session failed";
    }
    try {
        co_await AgentService::clearAssignedUrlCache();
    } catch (...) {
        qDebug().noquote() << "[AuthService] Dropping the notebook addresses failed";
    }
    try {
        state().userCache.remove(u);
        if (PreferencesStore *store = co_await openStore()) {
            QStringList keys = userKeys(store, u);
            keys << QString::fromLatin1(PersistentGoogleSession::kReadyKey)
                 << QString::fromLatin1(PersistentGoogleSession::kOwnerKey)
                 << QString::fromLatin1(PersistentGoogleSession::kSessionEmailKey)
                 << QString::fromLatin1(PersistentGoogleSession::kNotebookEmailKey)
                 << QString::fromLatin1(kLastOpenedNotebook);
            co_await removeKeys(store, keys);
            co_await ignoringFailure(clearRemovedData(store), "Clearing removed data");
        }
    } catch (...) {
        qDebug().noquote() << "[AuthService] Keys of the deleted account not all removed";
    }
    if (const std::shared_ptr<GoogleSignIn> google = googleSignIn()) {
        bool disconnected = false;
        try {
            disconnected = co_await zq::withTimeout(google->disconnect(), state().timings.cleanupStepMs);
        } catch (...) {
            disconnected = false;
        }
        if (!disconnected)
            co_await ignoringFailure(google->signOut(), "Google sign-out");
    }
    co_await ignoringFailure(auth->signOut(), "Cloud sign-out");
    co_return true;
}

// The deletion of a user known only through the web session: everything the
// application keeps about the user goes, then the local sign-out runs. Keys of
// the user that are still there afterwards fail the deletion.
QCoro::Task<void> deleteWebSessionUser(QString w)
{
    const std::shared_ptr<State> owner = current();
    ++owner->authGeneration;
    setLogoutRequested(true);

    std::optional<int> remaining;
    PreferencesStore *store = co_await openStore();
    if (store) {
        try {
            const bool stored = co_await store->setBool(QString::fromLatin1(kExplicitLogout), true);
            if (!stored)
                qDebug().noquote() << "[AuthService] The sign-out could not be stored";
        } catch (...) {
            qDebug().noquote() << "[AuthService] The sign-out could not be stored";
        }
        // Removed whatever happened to the write above.
        co_await removeKeys(store, userKeys(store, w));
        remaining = int(userKeys(store, w).size());
    }
    co_await prepareLocalSignOut(w);

    if (!remaining)
        throw AuthStateError(QString::fromLatin1(AuthStateError::kUserDataNotRemoved),
                             QStringLiteral("the preferences store could not be opened"));
    if (*remaining > 0)
        throw AuthStateError(QString::fromLatin1(AuthStateError::kUserDataNotRemoved),
                             QStringLiteral("%1 stored entries of the user remain").arg(*remaining));
}

} // namespace

QCoro::Task<void> AuthService::signOut()
{
    const std::shared_ptr<State> owner = current();
    ++owner->authGeneration;
    setLogoutRequested(true);

    const bool cloud = hasCloudApp();
    const std::shared_ptr<CloudAuth> auth = cloud ? cloudAuth() : nullptr;
    const std::optional<QString> uid = rawCloudUid();

    auto local = std::make_shared<zq::Completion>();
    std::function<QCoro::Task<void>()> last = [local, auth] { return finalSignOut(local, auth); };
    QCoro::Task<bool> finalStep = owner->chain.queueVoid(std::move(last), [] { return true; });

    auto firstSignOut = std::make_shared<zq::Completion>();
    firstCloudSignOut(auth, firstSignOut);
    localSignOut(uid, firstSignOut, local);

    const std::optional<bool> finished = co_await zq::withTimeout(std::move(finalStep), owner->timings.signOutMs);
    if (!finished)
        qDebug().noquote() << "[AuthService] Sign-out goes on in the background";
}

QCoro::Task<void> AuthService::deleteAccount()
{
    const std::shared_ptr<State> owner = current();
    const std::optional<CloudUser> user = currentUser();
    if (user && !user->isAnonymous) {
        const int g = ++owner->authGeneration;
        auto active = std::make_shared<bool>(true);
        const QString uid = user->uid;
        IsCurrent isCurrent = [owner, g, active, uid] {
            return *active && owner == current() && owner->authGeneration == g && rawCloudUid() == uid;
        };
        try {
            std::function<QCoro::Task<bool>()> action = [user = *user, isCurrent] {
                return deleteAccountData(user, isCurrent);
            };
            const std::optional<bool> ran = co_await zq::withTimeoutOrThrow(
                owner->chain.queue<bool>(std::move(action), isCurrent), owner->timings.deletionMs);
            *active = false;
            if (!ran)
                throw CloudAuthError::requiresRecentLogin();
        } catch (...) {
            *active = false;
            throw;
        }
        co_return;
    }

    if (owner->webSessionUser && !auth_state::logoutRequested()) {
        co_await deleteWebSessionUser(owner->webSessionUser->uid());
        co_return;
    }
    throw CloudAuthError::requiresRecentLogin();
}
