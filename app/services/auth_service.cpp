/*
 * Joins two kinds of sign-in, the cloud user and a web session known by its e-mail, into one view
 * of the current user. Lookups read the process-wide state, and a requested sign-out hides the
 * user from them even while the cloud still holds one. The streams follow first the uid and then
 * the records belonging to it. establishVerifiedWebUser() updates memory, announces the change and
 * only then stores it. Since the state is shared, short-lived AuthService objects see the same
 * session.
 */
#include "services/auth_service.h"

#include "platform/preferences_store.h"
#include "services/auth_state.h"
#include "services/persistent_google_session.h"
#include "services/session_user_stream.h"

#include <QDebug>

using namespace auth_state;

namespace {

// A web uid is this prefix followed by the normalised e-mail, so the e-mail can be read back from
// the uid.
bool isWebUid(const QString &uid) { return uid.startsWith(QLatin1String("web_")); }

// The web uid the session falls back on when the cloud reports nobody.
std::optional<QString> webUidFallback()
{
    std::optional<UserModel> user = state().webSessionUser;
    if (!user)
        user = AuthService().cachedCurrentUser();
    // A record with a cloud uid is not accepted: when the cloud reports nobody, such a user counts
    // as gone.
    if (user && isWebUid(user->uid()))
        return user->uid();
    return std::nullopt;
}

struct SubscriptionPair {
    zq::Subscription first;
    zq::Subscription second;
};

QCoro::Task<void> cancelPair(std::shared_ptr<SubscriptionPair> pair)
{
    // The shared pair keeps both subscriptions alive until both cancellations have finished.
    co_await pair->first.cancel();
    co_await pair->second.cancel();
}

// The uid of the session user of either form: from the cloud state (masked by
// the sign-out mark, with the web user as fallback) and from the service's own
// announcements.
zq::Stream<std::optional<QString>> sessionUidStream()
{
    using Uid = std::optional<QString>;
    return zq::Stream<Uid>([](zq::Sink<Uid> sink) -> zq::Stream<Uid>::Release {
        auto pair = std::make_shared<SubscriptionPair>();
        pair->first = AuthService().authStateChanges().listen(
            [sink](const std::optional<CloudUser> &user) {
                // A missing cloud user doesn't have to mean signed out, as a web session may still
                // be there.
                sink.add(user ? Uid(user->uid) : webUidFallback());
            },
            [sink](std::exception_ptr e) { sink.addError(e); });
        pair->second = state().sessionUidController.stream().listen([sink](const Uid &uid) { sink.add(uid); });
        std::optional<UserModel> present = state().webSessionUser;
        if (!present)
            present = AuthService().cachedCurrentUser();
        // A web user already present is announced at once, because no cloud event would name it. A
        // cloud uid is left to the first subscription.
        if (present && isWebUid(present->uid()))
            sink.add(present->uid());
        return [pair] { return cancelPair(pair); };
    });
}

// The records of one uid: the cloud profile first when the uid is the cloud
// user's, then every web-session record of that uid or its e-mail.
zq::Stream<UserModel> updatesForUid(QString uid)
{
    // Taken when the stream is made, not when someone listens, so the first record is the profile
    // of that moment.
    const std::optional<CloudUser> cloud = AuthService().currentUser();
    const bool isCloudUid = !isWebUid(uid) && cloud && cloud->uid == uid;
    QString email;
    if (isWebUid(uid))
        email = uid.mid(4);
    else if (isCloudUid)
        email = cloud->email;
    else if (const auto it = state().userCache.constFind(uid); it != state().userCache.constEnd())
        email = it->email();
    else
        email = state().webSessionEmail.value_or(QString());
    email = normalizeEmail(email);

    return zq::Stream<UserModel>([uid, email, isCloudUid, cloud](zq::Sink<UserModel> sink) -> zq::Stream<UserModel>::Release {
        if (isCloudUid)
            sink.add(UserModel::fromCloudProfile(*cloud));
        auto sub = std::make_shared<zq::Subscription>(state().webUserUpdates.stream().listen(
            [sink, uid, email](const UserModel &record) {
                if (record.uid() == uid)
                    sink.add(record);
                else if (!email.isEmpty() && normalizeEmail(record.email()) == email)
                    sink.add(record.withUid(uid));
            }));
        return [sub] { return sub->cancel(); };
    });
}

} // namespace

std::optional<CloudUser> AuthService::currentUser() const
{
    // The sign-out mark is tested first, so the user disappears as soon as sign-out is requested,
    // before the cloud has finished it.
    if (auth_state::logoutRequested() || !hasCloudApp())
        return std::nullopt;
    return cloudAuth()->currentUser();
}

bool AuthService::hasAuthenticatedSession() const
{
    const auto user = currentUser();
    if (user && !user->isAnonymous)
        return true;
    // The stored web user is not masked by itself, unlike currentUser(), so the mark has to be
    // asked here.
    if (state().webSessionUser)
        return !auth_state::logoutRequested();
    return false;
}

std::optional<UserModel> AuthService::cachedCurrentUser() const
{
    if (auth_state::logoutRequested())
        return std::nullopt;
    State &s = state();
    // The web session wins over the cloud user. Otherwise the record cached under the cloud uid is
    // tried, then the one under the web uid of the same e-mail.
    if (s.webSessionUser)
        return s.webSessionUser;
    const std::optional<CloudUser> cloud = rawCloudUser();
    if (!cloud || cloud->isAnonymous)
        return std::nullopt;
    const QString n = normalizeEmail(cloud->email);
    std::optional<UserModel> m;
    if (const auto it = s.userCache.constFind(cloud->uid); it != s.userCache.constEnd())
        m = *it;
    else if (!n.isEmpty())
        if (const auto web = s.userCache.constFind(QStringLiteral("web_") + n); web != s.userCache.constEnd())
            m = *web;
    if (!m)
        return UserModel::fromCloudProfile(*cloud);
    if (m->uid() == cloud->uid)
        return m;
    // The record belongs to the web uid, so it is rebuilt under the cloud uid. Its own name and
    // photo come first and the cloud fills the gaps, but for the e-mail the cloud's comes first.
    const QString name = !m->name().isEmpty()           ? m->name()
                         : !cloud->displayName.isEmpty() ? cloud->displayName
                                                         : QString::fromLatin1(UserModel::kDefaultName);
    const QString email = n.isEmpty() ? m->email() : n;
    const QString photo = !m->photoUrl().isEmpty() ? m->photoUrl() : cloud->photoUrl;
    return UserModel(cloud->uid, name, email, photo);
}

QCoro::Task<std::optional<UserModel>> AuthService::getCurrentUserModel() const
{
    const std::optional<CloudUser> user = currentUser();
    if (!user || user->isAnonymous)
        co_return std::nullopt;
    const QString u = user->uid;
    const QString n = normalizeEmail(user->email);

    // Only a fallback, used when nothing is cached under the cloud uid itself.
    std::optional<UserModel> q;
    if (!n.isEmpty()) {
        const QString webUid = QStringLiteral("web_") + n;
        if (const auto it = state().userCache.constFind(webUid); it != state().userCache.constEnd())
            q = *it;
        else
            q = co_await getCachedUser(webUid);
    }
    std::optional<UserModel> m = co_await getCachedUser(u);
    if (!m)
        m = q;

    // The reads above may suspend, and the account can change in that time. A fresh object is
    // asked because the one this was called on may be gone by now.
    const std::optional<CloudUser> now = AuthService().currentUser();
    if (!now || now->uid != u)
        co_return std::nullopt; // signed out or another account meanwhile
    if (!m)
        co_return UserModel::fromCloudProfile(*user);
    if (m->uid() == u)
        co_return m;
    // Here the cloud's name and photo come first, the reverse of cachedCurrentUser(): with "Ann"
    // in the web record and "Ann B." in the cloud, this gives "Ann B." and the other gives "Ann".
    const QString name = user->displayName.isEmpty() ? m->name() : user->displayName;
    const QString email = n.isEmpty() ? m->email() : n;
    const QString photo = user->photoUrl.isEmpty() ? m->photoUrl() : user->photoUrl;
    co_return UserModel(u, name, email, photo);
}

std::optional<QString> AuthService::webSessionEmail() const { return state().webSessionEmail; }

zq::Stream<std::optional<UserModel>> AuthService::userStream() const
{
    // Built on the first call and then kept by this object. The read limit is taken at that
    // moment, so timings set later don't reach a stream already built.
    if (!m_userStreamBuilt) {
        m_userStream = SessionUserStream<UserModel>::make(
            sessionUidStream(), [](QString uid) { return updatesForUid(std::move(uid)); },
            [](QString uid) { return getCachedUser(std::move(uid)); }, state().timings.streamCachedReadMs);
        m_userStreamBuilt = true;
    }
    return m_userStream;
}

zq::Stream<std::optional<CloudUser>> AuthService::authStateChanges() const
{
    using Value = std::optional<CloudUser>;
    return zq::Stream<Value>([](zq::Sink<Value> sink) -> zq::Stream<Value>::Release {
        const std::shared_ptr<CloudAuth> auth = cloudAuth();
        // Tested for each listener as it subscribes. Without a cloud app it gets a single "nobody"
        // and there is nothing to release.
        if (!hasCloudApp()) {
            sink.add(std::nullopt);
            return {};
        }
        auto pair = std::make_shared<SubscriptionPair>();
        // The mark is read at each event, so a user reported during a sign-out is passed on as
        // nobody.
        pair->first = auth->authStateChanges().listen(
            [sink](const Value &user) { sink.add(auth_state::logoutRequested() ? std::nullopt : user); },
            [sink](std::exception_ptr e) { sink.addError(e); });
        // Covers changes of the view that the cloud doesn't report itself. The raw pointer is only
        // compared, to ignore announcements about another instance, and never dereferenced.
        pair->second = state().authViewChanges.stream().listen([sink, raw = auth.get()](CloudAuth *const &changed) {
            if (changed == raw)
                sink.add(AuthService().currentUser());
        });
        return [pair] { return cancelPair(pair); };
    });
}

QCoro::Task<void> AuthService::establishVerifiedWebUser(QString email)
{
    const QString e = normalizeEmail(email);
    if (e.isEmpty())
        co_return;
    const QString uid = QStringLiteral("web_") + e;
    // Remembered before the session is overwritten, to tell a new account from a repeated sign-in.
    const std::optional<QString> previousUid =
        state().webSessionUser ? std::optional<QString>(state().webSessionUser->uid()) : std::nullopt;

    // If the state was replaced during the read, the result belongs to a session that no longer
    // exists and is dropped.
    const std::shared_ptr<State> owner = current();
    const std::optional<UserModel> cached = co_await getCachedUser(uid);
    if (owner != current())
        co_return;
    const UserModel record = UserModel::forWebSession(e, cached);
    State &s = *owner;
    s.webSessionUser = record;
    s.webSessionEmail = e;
    s.userCache.insert(uid, record);
    // Must come before the announcements: while the mark is set, a listener asking for the current
    // user would get nobody.
    setLogoutRequested(false);
    // A repeated sign-in with the same e-mail doesn't announce the uid again, but its record is
    // still sent. The uid goes first, so that a listener can start following it before the record
    // arrives.
    if (previousUid != uid)
        s.sessionUidController.add(uid);
    s.webUserUpdates.add(record);

    // From here on the sign-in already holds in memory; a storage failure is only logged and
    // doesn't undo it.
    try {
        PreferencesStore *store = co_await openStore();
        if (!store)
            co_return;
        const QList<std::pair<QString, QVariant>> writes{
            {QString::fromLatin1(kExplicitLogout), false},
            {QString::fromLatin1(kWebSessionActive), true},
            {QString::fromLatin1(kCurrentUserUid), uid},
            {QString::fromLatin1(PersistentGoogleSession::kVerifiedOwnerKey), e},
            {QString::fromLatin1(PersistentGoogleSession::kOwnerKey), e},
            {QString::fromLatin1(PersistentGoogleSession::kSessionEmailKey), e},
            {QString::fromLatin1(PersistentGoogleSession::kNotebookEmailKey), e},
            {cachedUserKey(uid), QString::fromStdString(record.toJsonMap().dump())},
        };
        // Written one at a time in list order, stopping at the first failure. If the third write
        // fails, the first two stay stored and the later keys keep their old values.
        for (const auto &[key, value] : writes) {
            const bool written = co_await store->setValue(key, value);
            if (!written) {
                qDebug().noquote() << "[AuthService] Web-session sign-in not fully stored";
                co_return;
            }
        }
    } catch (...) {
        qDebug().noquote() << "[AuthService] Web-session sign-in not fully stored";
    }
}

QCoro::Task<void> AuthService::rememberWebSessionOwner(QString email)
{
    const QString e = normalizeEmail(email);
    if (e.isEmpty())
        co_return;
    try {
        PreferencesStore *store = co_await openStore();
        if (!store)
            co_return;
        const QString owner = normalizeEmail(store->getString(PersistentGoogleSession::kOwnerKey).value_or(QString()));
        const QString verified =
            normalizeEmail(store->getString(PersistentGoogleSession::kVerifiedOwnerKey).value_or(QString()));
        // Never makes a new owner: it writes only when both stored owners already equal this
        // e-mail after normalising. What can change is the spelling, which becomes the normalised
        // one.
        if (owner == e && verified == e)
            co_await store->setString(PersistentGoogleSession::kOwnerKey, e);
    } catch (...) {
        qDebug().noquote() << "[AuthService] Session owner not rewritten";
    }
}

int AuthService::authGeneration() { return state().authGeneration; }

bool AuthService::logoutRequested() { return auth_state::logoutRequested(); }

void AuthService::setTimingsForTests(const AuthTimings &timings) { state().timings = timings; }

void AuthService::resetForTests() { auth_state::reset(); }
