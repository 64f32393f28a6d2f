#include "services/persistent_google_session.h"

#include "base/async.h"
#include "core/build_config.h"
#include "core/preferences.h"
#include "platform/cookie_view.h"
#include "platform/preferences_store.h"
#include "services/desktop_web_view_runtime.h"

#include <QDebug>

namespace {

std::optional<QString> s_verifiedOwner;
std::optional<QString> s_liveOwner;
int s_cachedLiveEpoch = -1;
int s_cookieReadLimitMs = PersistentGoogleSession::kCookieReadLimitMs;

QString normalized(const QString &email) { return email.trimmed().toLower(); }
QString key(const char *name) { return QString::fromLatin1(name); }

bool isSessionCookie(const WebCookie &c)
{
    return c.hasValue
           && (c.name == QLatin1String("SID") || c.name == QLatin1String("__Secure-1PSID")
               || c.name == QLatin1String("__Secure-3PSID"));
}

QUrl origin(const QString &host)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host.trimmed().toLower());
    url.setPath(QStringLiteral("/"));
    return url;
}

QCoro::Task<PreferencesStore *> openSessionStore()
{
    const auto store = co_await zq::withTimeout(Preferences::obtain(), PersistentGoogleSession::kStoreOpenLimitMs);
    co_return store ? *store : nullptr;
}

QString storedEmail(PreferencesStore *store, const char *name)
{
    return normalized(store->getString(key(name)).value_or(QString()));
}

void forgetLive()
{
    s_liveOwner.reset();
    s_cachedLiveEpoch = -1;
}

void confirmLive(const QString &e, int e0)
{
    s_verifiedOwner = e;
    s_liveOwner = e;
    s_cachedLiveEpoch = e0;
}

const char *const kOwnerKeys[] = {PersistentGoogleSession::kOwnerKey, PersistentGoogleSession::kVerifiedOwnerKey,
                                  PersistentGoogleSession::kSessionEmailKey, PersistentGoogleSession::kNotebookEmailKey};

} // namespace

PersistentGoogleSession &PersistentGoogleSession::instance()
{
    static PersistentGoogleSession session;
    return session;
}

std::optional<QString> PersistentGoogleSession::verifiedOwnerEmail() { return s_verifiedOwner; }
std::optional<QString> PersistentGoogleSession::liveOwnerEmail() { return s_liveOwner; }
int PersistentGoogleSession::cachedLiveEpoch() { return s_cachedLiveEpoch; }

QCoro::Task<std::optional<bool>> PersistentGoogleSession::hasLiveSessionTriState(PageController *)
{
    const BuildConfig &config = BuildConfig::instance();
    const QList<QUrl> origins{origin(config.notebookHost), origin(config.accountsHost)};
    bool anyRead = false;
    for (const QUrl &url : origins) {
        CookieView *view = DesktopWebViewRuntime::cookies();
        if (!view)
            break;
        std::optional<std::optional<QList<WebCookie>>> cookies;
        try {
            cookies = co_await zq::withTimeout(view->read(url), s_cookieReadLimitMs);
        } catch (...) {
            cookies.reset();
        }
        if (!cookies || !*cookies) {
            qDebug().noquote() << "[GoogleSession] Cookies of" << url.host() << "could not be read";
            continue;
        }
        anyRead = true;
        for (const WebCookie &c : **cookies)
            if (isSessionCookie(c))
                co_return true;
    }
    if (anyRead)
        co_return false;
    co_return std::nullopt;
}

QCoro::Task<bool> PersistentGoogleSession::hasLiveSession(PageController *controller)
{
    const std::optional<bool> live = co_await hasLiveSessionTriState(controller);
    co_return live.value_or(false);
}

QCoro::Task<bool> PersistentGoogleSession::lockAndPersistCookies(PageController *controller, QString email,
                                                                 std::function<bool()> stillCurrent)
{
    const int e0 = m_epoch;
    try {
        co_return co_await lockAndPersist(e0, normalized(email), std::move(stillCurrent), controller);
    } catch (...) {
        qDebug().noquote() << "[GoogleSession] Session owner not recorded";
        co_return false;
    }
}

QCoro::Task<bool> PersistentGoogleSession::lockAndPersist(int e0, QString e, std::function<bool()> stillCurrent,
                                                          PageController *controller)
{
    auto current = [&] { return m_epoch == e0 && (!stillCurrent || stillCurrent()); };
    if (e.isEmpty() || !current())
        co_return false;
    if (!co_await hasLiveSession(controller) || !current())
        co_return false;
    PreferencesStore *store = co_await openSessionStore();
    if (!store || !current())
        co_return false;
    co_await dropLegacyVault(store);
    if (!current())
        co_return false;
    confirmLive(e, e0);
    for (const char *name : kOwnerKeys) {
        const bool stored = co_await store->setString(key(name), e);
        if (!stored || !current())
            co_return false;
    }
    co_return co_await store->setBool(key(kReadyKey), true);
}

QCoro::Task<void> PersistentGoogleSession::establishVerifiedOwner(QString email)
{
    const QString e = normalized(email);
    if (e.isEmpty())
        co_return;
    const int e0 = m_epoch;
    try {
        PreferencesStore *store = co_await openSessionStore();
        if (!store || m_epoch != e0)
            co_return;
        confirmLive(e, e0);
        for (const char *name : kOwnerKeys) {
            const bool stored = co_await store->setString(key(name), e);
            if (!stored || m_epoch != e0)
                co_return;
        }
        co_await store->setBool(key(kReadyKey), true);
    } catch (...) {
        qDebug().noquote() << "[GoogleSession] Verified owner not recorded";
    }
}

QCoro::Task<bool> PersistentGoogleSession::restoreSessionIfAvailable(QString email)
{
    const int e0 = m_epoch;
    const QString e = normalized(email);
    if (e.isEmpty())
        co_return false;
    try {
        co_return co_await restore(e0, e);
    } catch (...) {
        qDebug().noquote() << "[GoogleSession] Session not restored";
        co_return false;
    }
}

QCoro::Task<bool> PersistentGoogleSession::restore(int e0, QString e)
{
    PreferencesStore *store = co_await openSessionStore();
    if (!store)
        co_return false;
    co_await dropLegacyVault(store);
    if (m_epoch != e0)
        co_return false;

    auto ownedByE = [&] { return storedEmail(store, kOwnerKey) == e && storedEmail(store, kVerifiedOwnerKey) == e; };
    if (!ownedByE()) {
        forgetLive();
        co_await store->setBool(key(kReadyKey), false);
        co_return false;
    }
    if (store->getBool(key(kReadyKey)).value_or(false) && s_liveOwner == e && s_cachedLiveEpoch == e0
        && s_verifiedOwner == e)
        co_return true;

    const std::optional<bool> live = co_await hasLiveSessionTriState(nullptr);
    if (m_epoch != e0 || !ownedByE())
        co_return false;
    if (!live)
        co_return false; // unreadable cookies prove nothing: leave the records as they are
    if (*live) {
        confirmLive(e, e0);
        co_await store->setBool(key(kReadyKey), true);
        co_return true;
    }
    forgetLive();
    co_await store->setBool(key(kReadyKey), false);
    co_return false;
}

QCoro::Task<void> PersistentGoogleSession::clearOnSignOut()
{
    ++m_epoch;
    s_verifiedOwner.reset();
    forgetLive();
    try {
        if (PreferencesStore *store = co_await openSessionStore()) {
            const QStringList keys{key(kLegacyVaultKey), key(kOwnerKey), key(kVerifiedOwnerKey), key(kReadyKey)};
            for (const QString &name : keys)
                co_await store->remove(name);
        }
    } catch (...) {
        qDebug().noquote() << "[GoogleSession] Owner records not removed";
    }
    // The web store is wiped even when the records could not be removed: a
    // signed-out session must never stay usable.
    co_await DesktopWebViewRuntime::clearSession();
}

void PersistentGoogleSession::dropLiveVerdict() { forgetLive(); }

QCoro::Task<void> PersistentGoogleSession::dropLegacyVault(PreferencesStore *store)
{
    if (store && store->contains(key(kLegacyVaultKey)))
        co_await store->remove(key(kLegacyVaultKey));
}

void PersistentGoogleSession::setCookieReadLimitMsForTests(int ms) { s_cookieReadLimitMs = ms; }

void PersistentGoogleSession::resetForTests()
{
    // A new epoch, not zero: work left from before the reset stops at its next check.
    ++instance().m_epoch;
    s_verifiedOwner.reset();
    forgetLive();
    s_cookieReadLimitMs = kCookieReadLimitMs;
}
