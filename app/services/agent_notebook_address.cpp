// Each account's own notebook address per assistant, from the maker's
// service, cached per account and notebook in front of the preferences store.
// Only real notebook pages by the URL policy are ever accepted or stored.

#include "services/agent_service.h"

#include "base/async.h"
#include "base/bounded_json.h"
#include "core/build_config.h"
#include "core/http_client.h"
#include "core/preferences.h"
#include "platform/cloud_app.h"
#include "platform/cloud_auth.h"
#include "platform/native_services.h"
#include "platform/preferences_store.h"
#include "services/agent_access_exception.h"
#include "services/agent_service_state.h"
#include "services/auth_service.h"
#include "services/canonical_notebook_catalog.h"
#include "services/notebook_navigation.h"
#include "services/persistent_google_session.h"

#include <QDebug>
#include <QRegularExpression>

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

namespace {

// No reply at all: refused, reset, timed out, or an address the client refuses.
class NoReplyError : public std::runtime_error {
public:
    // Not an AgentAccessException, so agentUrl handles it in its catch-all branch, where both the
    // built-in and the cached address may stand in.
    explicit NoReplyError(const QString &what) : std::runtime_error(what.toStdString()) {}
};

QString normalizedEmail(const QString &email) { return email.trimmed().toLower(); }

bool cloudAppExists()
{
    const auto app = NativeServices::instance().cloudApp;
    return app && app->hasDefaultApp();
}

QString cacheKey(const QString &email, const QString &agentId)
{
    return QString::fromLatin1(AgentService::kAssignedUrlPrefix) + email + QLatin1Char('|')
        + AgentService::canonicalCacheScope(agentId);
}

// A stored address is used only while it is still a notebook page by the URL
// policy; anything else counts as no address.
QCoro::Task<std::optional<QString>> readCache(QString email, QString agentId)
{
    if (email.isEmpty())
        co_return std::nullopt;
    const QString key = cacheKey(email, agentId);
    // Memory comes first. A value found there settles the lookup, even when validation refuses it;
    // the preferences store is asked only when memory has none.
    const QString inMemory = agent_state::state().urlCache.value(key);
    if (!inMemory.isEmpty())
        co_return AgentService::validNotebookUrl(inMemory);
    try {
        PreferencesStore *store = co_await Preferences::obtain();
        if (!store)
            co_return std::nullopt;
        const std::optional<QString> stored = store->getString(key);
        if (!stored || stored->isEmpty())
            co_return std::nullopt;
        const std::optional<QString> valid = AgentService::validNotebookUrl(*stored);
        if (!valid) {
            qDebug() << "[AgentService] A stored notebook address was refused";
            co_return std::nullopt;
        }
        // Memory receives the normalised form, so later reads in this process skip the store.
        agent_state::state().urlCache.insert(key, *valid);
        co_return valid;
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<void> saveCache(QString email, QString agentId, QString url)
{
    if (email.isEmpty() || url.isEmpty())
        co_return;
    const QString key = cacheKey(email, agentId);
    // Written to memory before the store is awaited, so the address is usable at once and stays
    // usable for this run if the store is missing or fails.
    agent_state::state().urlCache.insert(key, url);
    try {
        PreferencesStore *store = co_await Preferences::obtain();
        const bool stored = store && co_await store->setString(key, url);
        if (!stored)
            qDebug() << "[AgentService] Notebook address kept in memory only";
    } catch (...) {
        qDebug() << "[AgentService] Notebook address kept in memory only";
    }
}

// The signed-in cloud user's ID token, renewed first when asked; absent
// without a cloud user, on any error and past the limit.
QCoro::Task<std::optional<QString>> readAuthToken(bool forceRefresh)
{
    try {
        const std::shared_ptr<CloudAuth> auth = NativeServices::instance().cloudAuth;
        if (!cloudAppExists() || !auth)
            co_return std::nullopt;
        // An anonymous cloud user counts as no user, and the request then goes out without a
        // token.
        const std::optional<CloudUser> user = auth->currentUser();
        if (!user || user->isAnonymous)
            co_return std::nullopt;
        const auto token = co_await zq::withTimeout(auth->idToken(forceRefresh), agent_state::state().timings.tokenLimitMs);
        // Two layers of optional: the outer one is empty when the time limit passed, the inner one
        // when the sign-in service gave no token.
        if (!token || !*token || (*token)->isEmpty())
            co_return std::nullopt;
        co_return **token;
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<HttpResponse> postGetAgentUrl(QString agentId, QString email, bool forceRefresh,
                                          std::optional<QString> token)
{
    Json body = Json::object();
    // The service reads its arguments from a "data" wrapper, not from the top level of the
    // document.
    body["data"] = Json::object();
    body["data"]["agentId"] = agentId.toStdString();
    body["data"]["email"] = email.toStdString();
    body["data"]["forceRefresh"] = forceRefresh;
    HttpHeaders headers;
    headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
    headers.append({QByteArray("Accept"), QByteArray("application/json")});
    headers.append({QByteArray("User-Agent"), QByteArray(AgentService::kUserAgent)});
    // A missing token does not stop the request; the service then decides by its status, and a 401
    // leads fetchAssignedUrl to ask for a renewed token.
    if (token && !token->isEmpty())
        headers.append({QByteArray("Authorization"), "Bearer " + token->toUtf8()});
    const QUrl url =
        HttpClient::endpoint(BuildConfig::instance().apiBase, QString::fromLatin1(AgentService::kAgentUrlPath));
    HttpResponse response = co_await HttpClient::post(url, QByteArray::fromStdString(body.dump()), headers,
                                                      agent_state::state().timings.agentUrlRequestMs,
                                                      HttpClient::kServiceReplyLimit);
    // A redirect carries a status and counts as one; anything else without a
    // status is no reply.
    if (response.error == HttpResponse::Error::Timeout)
        throw TimeoutError();
    // A redirect passes through, so a 302 reaches the end of fetchAssignedUrl and becomes
    // unavailable().
    if (response.error != HttpResponse::Error::None && response.error != HttpResponse::Error::Redirect)
        throw NoReplyError(response.errorText);
    co_return response;
}

// The reply's document; null for a body that is no JSON or nests too deep.
Json decode(const QByteArray &body)
{
    Json json = zq::parseBoundedJson(body);
    // A null value is no object, so the readers below treat such a body like one without members.
    if (json.is_discarded())
        return Json();
    return json;
}

// The error object of a reply, however the service wrapped it: a part of
// `body`, or an empty object that lives as long as the program.
const Json &extractErrorMap(const Json &body)
{
    // Static because the function returns a reference; a local object would be gone by the time
    // the caller reads it.
    static const Json kNoErrorMap = Json::object();
    if (!body.is_object())
        return kNoErrorMap;
    // A "detail" object wins over everything else: {"detail":{"error":{"code":"x"}}} gives the
    // inner error object, and {"detail":{"code":"x"}} gives the detail itself.
    const auto detail = body.find("detail");
    if (detail != body.end() && detail->is_object()) {
        const auto error = detail->find("error");
        return error != detail->end() && error->is_object() ? *error : *detail;
    }
    // "error" is tried before "result". With neither of them an object, the whole body serves as
    // the error map, so a flat {"code":"x"} is understood as well.
    for (const char *member : {"error", "result"}) {
        const auto it = body.find(member);
        if (it != body.end() && it->is_object())
            return *it;
    }
    return body;
}

// A JSON null counts as absent, which lets firstWord go on to the next map.
bool present(const Json &map, const char *member)
{
    if (!map.is_object())
        return false;
    const auto it = map.find(member);
    return it != map.end() && !it->is_null();
}

// A member as its JSON value's text, trimmed and lower-cased; "" when absent.
QString word(const Json &map, const char *member)
{
    if (!present(map, member))
        return {};
    const Json &value = map.at(member);
    // Other types are compared by their JSON text, so the number 5 reads as "5". Lower-casing lets
    // "UNAUTHENTICATED" match the lower-case constants.
    const std::string text = value.is_string() ? value.get<std::string>() : value.dump();
    return QString::fromStdString(text).trimmed().toLower();
}

// The first map that holds the member decides, even if its word is empty or unknown; the later
// maps are not consulted then.
QString firstWord(const Json &a, const Json &b, const Json &c, const char *member)
{
    for (const Json *map : {&a, &b, &c}) {
        if (present(*map, member))
            return word(*map, member);
    }
    return {};
}

// Unlike word, this keeps the letter case and refuses values that are not strings, as an address
// must be taken exactly as sent.
std::optional<QString> stringMember(const Json &map, const char *member)
{
    if (!map.is_object())
        return std::nullopt;
    const auto it = map.find(member);
    if (it == map.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// Asks the maker's service once (once more with a renewed token when the
// first token was refused) and reads the reply.
QCoro::Task<QString> fetchAssignedUrl(QString agentId, QString email, bool forceRefresh)
{
    // Remembered before the first suspension; compared again before the result is cached.
    const int generation = agent_state::generation();
    const std::optional<QString> firstToken = co_await readAuthToken(false);
    HttpResponse response = co_await postGetAgentUrl(agentId, email, forceRefresh, firstToken);

    if (response.status == 401 || response.status == 403) {
        // Kept in a named variable because extractErrorMap returns a reference into it.
        const Json refused = decode(response.body);
        const QString code = word(extractErrorMap(refused), "code");
        // A 401 always qualifies for a second try, a 403 only when its code says
        // "unauthenticated"; any other 403 is a refusal that a new token would not change.
        if (response.status == 401 || code == QLatin1String("unauthenticated")) {
            const std::optional<QString> secondToken = co_await readAuthToken(true);
            // Posting again is worthwhile only with a different token; the same one would meet the
            // same refusal. If there was no first token, any renewed one differs.
            if (secondToken && !secondToken->isEmpty() && secondToken != firstToken)
                response = co_await postGetAgentUrl(agentId, email, forceRefresh, secondToken);
        }
    }

    // Decoded after the possible second request, so body and status belong to the reply that
    // counts. The references taken below point into this object, which therefore has to stay alive
    // and unchanged.
    const Json body = decode(response.body);
    const int status = response.status;
    // These three statuses share one path because each may report that access is still being
    // prepared; only 200 can yield an address.
    if (status == 200 || status == 202 || status == 412) {
        if (!body.is_object())
            throw AgentAccessException::invalidResponse();
        const Json &error = extractErrorMap(body);
        const auto result = body.find("result");
        // Picks "result" when it is an object, else a non-empty error map, else the body itself.
        // All three are references, so nothing is copied.
        const Json &payload =
            result != body.end() && result->is_object() ? *result : (!error.empty() ? error : body);
        const QString statusWord = firstWord(payload, error, body, "status");
        const QString reasonWord = firstWord(payload, error, body, "reason");
        // 202 alone is enough. With 200 or 412 the words decide, so a 412 whose reason is
        // "access_provisioning" ends here, while a 412 without such a word ends as
        // invalidResponse().
        if (status == 202 || statusWord == QLatin1String("provisioning")
            || reasonWord == QLatin1String(AgentAccessException::kReasonProvisioning)) {
            // Removed before the throw, so that the next call asks the service again instead of
            // serving the old address from the cache.
            co_await AgentService::removeAssignedUrlCache(email, agentId);
            throw AgentAccessException::provisioning();
        }
        std::optional<QString> url = stringMember(payload, "url");
        // The address may sit beside the payload rather than in it, so the top level is the second
        // place to look.
        if (!url)
            url = stringMember(body, "url");
        if (status == 200 && url) {
            if (const std::optional<QString> valid = AgentService::validNotebookUrl(*url)) {
                // After a reset the caller still gets the address, but it is not written into the
                // new state.
                if (generation == agent_state::generation())
                    co_await saveCache(email, agentId, *valid);
                co_return *valid;
            }
            qDebug() << "[AgentService] The service's notebook address was refused";
        }
        throw AgentAccessException::invalidResponse();
    }

    const QString code = word(extractErrorMap(body), "code");
    // Reached with a 401 only when the second try was refused too or no different token could be
    // had.
    if (status == 401 || (status == 403 && code == QLatin1String("unauthenticated")))
        throw AgentAccessException::sessionExpired();
    if (status == 429)
        throw AgentAccessException::rateLimited();
    qDebug() << "[AgentService] Notebook address service answered" << status;
    // Every remaining status ends here, for instance 404, 500 or a 403 with another code. This
    // error lets agentUrl serve a cached address.
    throw AgentAccessException::unavailable();
}

// Runs on a later turn of the event loop; tells `onUpdated` of an address that
// differs from the one already served. Every error is dropped.
QCoro::Task<void> refreshInBackground(QString agentId, QString email, QString served,
                                      AgentService::UrlUpdated onUpdated)
{
    // Checked once before the request and once before the callback, so work begun before a reset
    // neither asks the service nor reports to a listener afterwards.
    const int generation = agent_state::generation();
    // Lets the caller receive the cached address before onUpdated can be called with a newer one.
    co_await zq::delay(0);
    if (generation != agent_state::generation())
        co_return;
    try {
        const QString fresh = co_await fetchAssignedUrl(agentId, email, false);
        // The fetch has already cached the new address; the callback only tells the listener, and
        // stays silent when the text equals the served one.
        if (generation == agent_state::generation() && !fresh.isEmpty() && fresh != served && onUpdated)
            onUpdated(fresh);
    } catch (...) {
        qDebug() << "[AgentService] Background address refresh failed";
    }
}

} // namespace

std::optional<QString> AgentService::validNotebookUrl(const QString &candidate)
{
    // The path must be "/notebook/" and an id of 8-4-4-4-12 hexadecimal digits, with one optional
    // slash at the end. Deeper paths do not match.
    static const QRegularExpression notebookPath(QStringLiteral(
        "^/notebook/[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}/?$"));
    const QString text = candidate.trimmed();
    // Percent signs are refused before parsing, so the pattern is matched against literal
    // characters, not decoded ones.
    if (text.isEmpty() || candidate.contains(QLatin1Char('%')))
        return std::nullopt;
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || !NotebookNavigation::allowed(url) || url.hasQuery() || url.hasFragment())
        return std::nullopt;
    if (!notebookPath.match(url.path()).hasMatch())
        return std::nullopt;
    // The configured host replaces whichever host the policy allowed, and an explicit port 443 is
    // dropped below. Two spellings of one address thus become the same text, which the comparison
    // in refreshInBackground relies on.
    url.setHost(BuildConfig::instance().notebookHost);
    if (url.port() == 443)
        url.setPort(-1);
    return url.toString(QUrl::FullyEncoded);
}

std::optional<QString> AgentService::canonicalMasterUrl(const QString &agentId)
{
    const std::optional<QString> value = CanonicalNotebookCatalog::getUrl(agentId);
    if (!value || value->isEmpty())
        return std::nullopt;
    // Only a notebook page is ever served, built-in or not.
    QUrl url(value->trimmed(), QUrl::StrictMode);
    // The URL policy alone decides here; the id pattern of validNotebookUrl is not applied to
    // built-in addresses.
    if (!url.isValid() || !NotebookNavigation::allowed(url))
        return std::nullopt;
    url.setHost(BuildConfig::instance().notebookHost);
    return url.toString(QUrl::FullyEncoded);
}

// Uses the last path segment of the built-in address, so ".../notebook/AB12" gives "ab12".
// Assistants that share a built-in notebook share one cache entry, and a changed built-in address
// leads to a new key. Without a usable address the cleaned agent id serves instead.
QString AgentService::canonicalCacheScope(const QString &agentId)
{
    const QString fallback = agentId.trimmed().toLower();
    const std::optional<QString> builtIn = CanonicalNotebookCatalog::getUrl(agentId);
    if (!builtIn || builtIn->isEmpty())
        return fallback;
    const QUrl url(builtIn->trimmed(), QUrl::StrictMode);
    // Skipping empty parts keeps a trailing slash from producing an empty last segment.
    const QStringList segments = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (!url.isValid() || segments.isEmpty())
        return fallback;
    return segments.last().toLower();
}

QCoro::Task<QString> AgentService::getAgentUrl(QString agentId, std::optional<UserModel> user, bool forceRefresh,
                                               UrlUpdated onUpdated) const
{
    // Not a coroutine itself, so the callback arrives as a named function.
    return agentUrl(std::move(agentId), std::move(user), forceRefresh, std::move(onUpdated));
}

QCoro::Task<QString> AgentService::agentUrl(QString agentId, std::optional<UserModel> user, bool forceRefresh,
                                            UrlUpdated onUpdated)
{
    // A passed user is taken as it is. The remembered Google session is asked only when there is
    // no user at all, not when the user's email is blank.
    if (!user && cloudAppExists())
        user = AuthService().cachedCurrentUser();
    QString email;
    if (user)
        email = user->email();
    else if (const std::optional<QString> owner = PersistentGoogleSession::verifiedOwnerEmail())
        email = *owner;
    email = normalizedEmail(email);

    const std::optional<QString> master = canonicalMasterUrl(agentId);
    // Without an account the service is not asked: the built-in address is the answer, or
    // noAccount() when there is none.
    if (email.isEmpty()) {
        if (master)
            co_return *master;
        throw AgentAccessException::noAccount();
    }

    // Read even for a forced refresh, because the cached address may still be needed if the
    // service fails.
    const std::optional<QString> hit = co_await readCache(email, agentId);
    const QString cached = hit.value_or(QString());
    if (!forceRefresh && !cached.isEmpty()) {
        // Started without being awaited. It takes its arguments by value, so it does not depend on
        // this coroutine's variables after the return.
        refreshInBackground(agentId, email, cached, std::move(onUpdated));
        co_return cached;
    }

    try {
        co_return co_await fetchAssignedUrl(agentId, email, forceRefresh);
    } catch (const AgentAccessException &error) {
        // Access still being prepared must reach the caller; no stored or built-in address may
        // hide it.
        if (error.reason() == QLatin1String(AgentAccessException::kReasonProvisioning))
            throw;
        // The built-in address outranks the cached one. The cached one is non-empty here only
        // after a forced refresh, since otherwise it was returned above.
        if (master)
            co_return *master;
        if (cached.isEmpty())
            throw;
        // Only an outage or a rate limit leaves the cached address in use. After an expired
        // session or an invalid reply the error goes on to the caller: a forced refresh answered
        // with 429 returns the cached address, one answered with 401 throws.
        if (error.code() == QLatin1String(AgentAccessException::kUnavailable)
            || error.reason() == QLatin1String(AgentAccessException::kReasonRateLimited))
            co_return cached;
        throw;
    } catch (...) {
        qDebug() << "[AgentService] Notebook address service not reached";
        if (master)
            co_return *master;
        if (!cached.isEmpty())
            co_return cached;
        // Turns timeouts and missing replies into the one error type that callers are told to
        // expect.
        throw AgentAccessException::unavailable();
    }
}

QCoro::Task<void> AgentService::removeAssignedUrlCache(QString email, QString agentId)
{
    // Normalises for itself, since callers may pass the email as typed, and the key must equal the
    // one saveCache wrote.
    const QString e = normalizedEmail(email);
    if (e.isEmpty())
        co_return;
    const QString key = cacheKey(e, agentId);
    // Memory is cleared first because readCache looks there before the store.
    agent_state::state().urlCache.remove(key);
    try {
        PreferencesStore *store = co_await Preferences::obtain();
        if (store && store->contains(key))
            co_await store->remove(key);
    } catch (...) {
        qDebug() << "[AgentService] A cached notebook address could not be removed";
    }
}

QCoro::Task<void> AgentService::clearAssignedUrlCache(std::optional<QString> email)
{
    const QString e = email ? normalizedEmail(*email) : QString();
    // With no email the bare prefix matches every account; with one, the closing '|' limits the
    // match to exactly that account.
    const QString prefix =
        QString::fromLatin1(kAssignedUrlPrefix) + (e.isEmpty() ? QString() : e + QLatin1Char('|'));
    QHash<QString, QString> &memory = agent_state::state().urlCache;
    if (e.isEmpty()) {
        memory.clear();
    } else {
        // erase returns the following entry, so the iterator stays usable while entries are
        // removed.
        for (auto it = memory.begin(); it != memory.end();)
            it = it.key().startsWith(prefix) ? memory.erase(it) : std::next(it);
    }
    try {
        PreferencesStore *store = co_await Preferences::obtain();
        if (!store)
            co_return;
        // Works on a local list of keys, so removing entries does not disturb the loop.
        // Preferences without the prefix are left alone.
        const QStringList keys = store->keys();
        for (const QString &key : keys) {
            if (key.startsWith(prefix))
                co_await store->remove(key);
        }
    } catch (...) {
        qDebug() << "[AgentService] Cached notebook addresses not all removed";
    }
}
