#pragma once

#include "base/stream.h"
#include "models/user_model.h"
#include "platform/cloud_auth.h"
#include "services/auth_timings.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// The account service: who is signed in, in either of two forms (a cloud
// account user, or a user known only through the Google web session, uid
// "web_" + e-mail), the cached user records, the remembered sign-in, and every
// change of the sign-in state, one after another. All state is process-wide;
// an AuthService object is a cheap handle that anyone may create, and every
// handle sees the same user. Where both forms exist, the web-session user is
// the current user.
class AuthService {
public:
    AuthService() = default;

    // The cloud account user; absent while a sign-out is in force or without
    // a cloud app. May be anonymous.
    std::optional<CloudUser> currentUser() const;
    // A non-anonymous cloud user, or a web-session user while no sign-out is
    // in force.
    bool hasAuthenticatedSession() const;
    // The current user from memory: the web-session user, else the cloud
    // user's cached record (preferring the cached name and photo) or one made
    // from its profile. Absent while a sign-out is in force.
    std::optional<UserModel> cachedCurrentUser() const;
    // Cloud account users only: the cached record under the cloud uid (else
    // under "web_" + e-mail) merged with the cloud profile, which wins.
    QCoro::Task<std::optional<UserModel>> getCurrentUserModel() const;
    // The lower-cased e-mail of the web-session user, or absent.
    std::optional<QString> webSessionEmail() const;

    // The session user, again whenever it changes: absent, then the cached
    // record, then its updates. Built on the first call and kept by this
    // handle; a late listener first gets the present value.
    zq::Stream<std::optional<UserModel>> userStream() const;
    // The cloud sign-in state, masked by the sign-out mark. A new stream on
    // each call; each listener gets the present state first.
    zq::Stream<std::optional<CloudUser>> authStateChanges() const;

    // Brings back the signed-in user silently; absent when nobody is. Fails
    // only when the preferences store cannot be opened in time or the cloud
    // sign-out of a remembered sign-out fails.
    QCoro::Task<std::optional<UserModel>> restoreSession();
    // Ends the session of either form and clears what the next user must not
    // see. Completes when done or when the caller's limit passed (the rest then
    // finishes in the background). Fails with AuthStateError
    // "explicit-logout-not-persisted" or an error of the cloud sign-out.
    QCoro::Task<void> signOut();
    // Deletes the cloud account (renewing the sign-in with Google when the
    // cloud asks for it), or everything kept about a web-session user, and
    // signs out. Fails with CloudAuthError "requires-recent-login" (also when
    // nobody is signed in or a sign-out overtook it), AuthStateError
    // "user-data-not-removed", TimeoutError, or the error of a failed step.
    QCoro::Task<void> deleteAccount();

    // Makes the user whose Google session the sign-in screen confirmed the
    // web-session user, clears the sign-out mark and stores the sign-in.
    // Never fails.
    static QCoro::Task<void> establishVerifiedWebUser(QString email);
    // Rewrites the session owner in its normalised form when both owner
    // records already name this e-mail. Never fails.
    static QCoro::Task<void> rememberWebSessionOwner(QString email);

    static int authGeneration();
    static bool logoutRequested();

    static void setTimingsForTests(const AuthTimings &timings);
    static void resetForTests();

private:
    mutable zq::Stream<std::optional<UserModel>> m_userStream;
    mutable bool m_userStreamBuilt = false;
};
