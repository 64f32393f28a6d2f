/*
 * Keeps one lazily created State for the whole process and gives the account service its common
 * ways to read and change it. The sign-out mark lives there twice, as a plain flag and per cloud
 * authentication instance, and setLogoutRequested() writes both before it tells listeners. User
 * records are looked up in memory first, then in the preferences store, whose failures come back
 * as absent values. Coroutines hold the pointer from current() across awaits and compare it
 * afterwards to notice a reset.
 */
#include "services/auth_state.h"

#include "base/async.h"
#include "base/bounded_json.h"
#include "core/preferences.h"
#include "platform/cloud_app.h"
#include "platform/cloud_auth.h"
#include "platform/google_sign_in.h"
#include "platform/native_services.h"
#include "platform/preferences_store.h"

namespace auth_state {

namespace {
std::shared_ptr<State> &slot()
{
    static std::shared_ptr<State> s;
    return s;
}
} // namespace

std::shared_ptr<State> current()
{
    if (!slot())
        slot() = std::make_shared<State>();
    return slot();
}

// The reference does not keep the State alive; code that must survive a reset across an await
// holds current() instead.
State &state() { return *current(); }

void reset() { slot().reset(); }

bool hasCloudApp()
{
    const auto app = NativeServices::instance().cloudApp;
    return app && app->hasDefaultApp() && NativeServices::instance().cloudAuth;
}

std::shared_ptr<CloudAuth> cloudAuth() { return NativeServices::instance().cloudAuth; }

std::shared_ptr<GoogleSignIn> googleSignIn() { return NativeServices::instance().googleSignIn; }

std::optional<CloudUser> rawCloudUser()
{
    if (!hasCloudApp())
        return std::nullopt;
    return cloudAuth()->currentUser();
}

std::optional<QString> rawCloudUid()
{
    const auto user = rawCloudUser();
    return user ? std::optional<QString>(user->uid) : std::nullopt;
}

bool logoutRequested()
{
    State &s = state();
    if (s.logoutRequestedFlag)
        return true;
    if (!hasCloudApp())
        return false;
    const auto auth = cloudAuth();
    // An expired entry locks to null and cannot match, because hasCloudApp() has ensured that
    // `auth` is not null.
    for (const auto &[instance, value] : s.logoutIntent) {
        if (instance.lock() == auth)
            return value;
    }
    return false;
}

void setLogoutRequested(bool value)
{
    State &s = state();
    s.logoutRequestedFlag = value;
    if (!hasCloudApp())
        return;
    const auto auth = cloudAuth();
    auto &intent = s.logoutIntent;
    // Entries of destroyed instances go first, so the list does not grow with each new instance.
    std::erase_if(intent, [](const auto &entry) { return entry.first.expired(); });
    bool recorded = false;
    for (auto &entry : intent) {
        if (entry.first.lock() == auth) {
            entry.second = value;
            recorded = true;
        }
    }
    if (!recorded)
        intent.emplace_back(auth, value);
    s.authViewChanges.add(auth.get());
}

QString normalizeEmail(const QString &email) { return email.trimmed().toLower(); }

QString cachedUserKey(const QString &uid) { return QString::fromLatin1(kCachedUserPrefix) + uid; }

// The closing underscore separates users: "u1" gives "zarqelin_u1_", which does not match the keys
// of "u12".
QString scopedPrefix(const QString &uid) { return QStringLiteral("zarqelin_") + uid + QLatin1Char('_'); }

QCoro::Task<PreferencesStore *> openStore()
{
    const int limit = state().timings.storeOpenMs;
    try {
        const auto store = co_await zq::withTimeout(Preferences::obtain(), limit);
        co_return store ? *store : nullptr;
    } catch (...) {
        co_return nullptr;
    }
}

QCoro::Task<std::optional<UserModel>> getCachedUser(QString uid)
{
    if (const auto it = state().userCache.constFind(uid); it != state().userCache.constEnd())
        co_return *it;
    const std::shared_ptr<State> owner = current();
    try {
        PreferencesStore *store = co_await openStore();
        // A reset during the wait makes this lookup stale, so it ends before reading.
        if (!store || owner != current())
            co_return std::nullopt;
        const QString text = store->getString(cachedUserKey(uid)).value_or(QString());
        if (text.isEmpty())
            co_return std::nullopt;
        const auto json = zq::parseBoundedJson(text);
        if (!json.is_object())
            co_return std::nullopt;
        const UserModel record = UserModel::fromMap(uid, json);
        // Only a parsed record is cached. A miss is not remembered, so the next call reads the
        // store again.
        owner->userCache.insert(uid, record);
        co_return record;
    } catch (...) {
        co_return std::nullopt;
    }
}

} // namespace auth_state
