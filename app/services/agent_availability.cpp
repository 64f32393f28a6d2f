// Which built-in assistants may be opened: the active set from the maker's
// service (the cloud document app_config/agents standing in for it), reused
// for a minute, applied to the built-in table as each row's status.

#include "services/agent_service.h"

#include "base/async.h"
#include "base/bounded_json.h"
#include "core/build_config.h"
#include "core/http_client.h"
#include "core/local_clock.h"
#include "platform/cloud_app.h"
#include "platform/cloud_documents.h"
#include "platform/native_services.h"
#include "services/agent_service_state.h"

#include <QDebug>

namespace {

using IdSet = std::optional<QSet<QString>>;

// The string members of `data[member]` when that is an array; absent otherwise.
template<typename Json>
IdSet stringMembers(const Json &data, const char *member)
{
    // Also covers a reply that did not parse, since that is no object either.
    if (!data.is_object())
        return std::nullopt;
    const auto it = data.find(member);
    if (it == data.end() || !it->is_array())
        return std::nullopt;
    QSet<QString> ids;
    // Elements of another type are skipped without failing the whole list: ["hadits", 5] gives
    // {hadits}. An empty array gives an empty set, not an absent one, so refresh has to test for
    // both.
    for (const auto &element : *it) {
        if (element.is_string())
            ids.insert(QString::fromStdString(element.template get<std::string>()));
    }
    return ids;
}

QCoro::Task<IdSet> fetchFromService()
{
    const QUrl url =
        HttpClient::endpoint(BuildConfig::instance().apiBase, QString::fromLatin1(AgentService::kAvailabilityPath));
    HttpHeaders headers;
    headers.append({QByteArray("Accept"), QByteArray("application/json")});
    const HttpResponse response = co_await HttpClient::get(url, headers, agent_state::state().timings.availabilityRequestMs,
                                                           HttpClient::kServiceReplyLimit);
    // Any status but 200 counts as no answer, which sends refresh to the cloud document.
    if (response.error != HttpResponse::Error::None || response.status != 200)
        co_return std::nullopt;
    const auto body = zq::parseBoundedJson(response.body);
    co_return stringMembers(body, "active_agent_ids");
}

QCoro::Task<IdSet> fetchFromDocument()
{
    // The document can be read only with a default cloud app and a document service present;
    // without either the set is simply absent.
    NativeServices &services = NativeServices::instance();
    if (!services.cloudApp || !services.cloudApp->hasDefaultApp() || !services.cloudDocuments)
        co_return std::nullopt;
    const auto snapshot = co_await zq::withTimeout(
        services.cloudDocuments->getDocument(QString::fromLatin1(AgentService::kAvailabilityDocument)),
        agent_state::state().timings.availabilityDocumentMs);
    if (!snapshot || !snapshot->exists)
        co_return std::nullopt;
    co_return stringMembers(snapshot->data(), "active_agent_ids");
}

// One refresh, number n. A newer applied refresh wins; an empty or missing
// set is never applied, so the last good set stays in force.
QCoro::Task<void> refresh(int n)
{
    // Taken before the first suspension, so that a reset during the fetch can be noticed
    // afterwards.
    const int generation = agent_state::generation();
    try {
        IdSet ids;
        // The inner try keeps a failing service from skipping the document. The fallback is
        // awaited after the handler because C++ forbids co_await inside a catch block.
        try {
            ids = co_await fetchFromService();
        } catch (...) {
            ids.reset();
        }
        if (!ids || ids->isEmpty()) {
            if (IdSet fallback = co_await fetchFromDocument())
                ids = std::move(fallback);
        }
        agent_state::State &s = agent_state::state();
        // Replies may arrive out of order. If refresh 2 has been applied, appliedSeq is 2 and a
        // late refresh 1 is dropped because 1 < 2; if 1 lands first, 2 still replaces it.
        if (generation != agent_state::generation() || n < s.appliedSeq || !ids || ids->isEmpty())
            co_return;
        s.appliedSeq = n;
        // Compared before the old set is overwritten. The first applied set counts as a change
        // even when it equals the defaults, because activeIds was still absent.
        const bool same = s.activeIds && *s.activeIds == *ids;
        s.activeIds = *ids;
        // Renewed for an unchanged set too, so that it is reused for another full period.
        s.fetchedAt = zq::localNow();
        // Raised only after the new set is stored, so a listener that reads the statuses in
        // response sees the new ones.
        if (!same)
            AgentService::availabilityRevision().setValue(AgentService::availabilityRevision().value() + 1);
    } catch (...) {
        qDebug() << "[AgentService] Availability refresh failed";
    }
}

// An id is on when the set names it. The two prefix families are also switched on as a whole by
// their base id: "fiqh_vavezedaze" alone turns on "fiqh_vavezedaze_bayan", while "fiqh_hanafi"
// does not turn on "fiqh_hanafi_muhaqqiq".
AgentModel withStatus(const AgentModel &agent, const QSet<QString> &active)
{
    const QString &id = agent.agentId;
    const bool on = active.contains(id)
        || (id.startsWith(QLatin1String("fiqh_vavezedaze")) && active.contains(QStringLiteral("fiqh_vavezedaze")))
        || (id.startsWith(QLatin1String("fiqh_syafii")) && active.contains(QStringLiteral("fiqh_syafii")));
    return agent.copyWith({.status = QString::fromLatin1(on ? AgentModel::kActive : AgentModel::kComingSoon)});
}

} // namespace

const QSet<QString> &AgentService::defaultActiveAgentIds()
{
    static const QSet<QString> ids = {
        QStringLiteral("fiqh_vavezedaze"),       QStringLiteral("fiqh_vavezedaze_muhaqqiq"),
        QStringLiteral("fiqh_vavezedaze_bayan"), QStringLiteral("fiqh_vavezedaze_mukhtabir"),
        QStringLiteral("fiqh_vavezedaze_habib"), QStringLiteral("fiqh_vavezedaze_khatib"),
        QStringLiteral("fiqh_syafii"),           QStringLiteral("fiqh_syafii_muhaqqiq"),
        QStringLiteral("fiqh_hanafi"),           QStringLiteral("fiqh_hanafi_muhaqqiq"),
        QStringLiteral("fiqh_maliki"),           QStringLiteral("fiqh_maliki_muhaqqiq"),
        QStringLiteral("fiqh_hanbali"),          QStringLiteral("fiqh_hanbali_muhaqqiq"),
        QStringLiteral("fiqh_muqaran"),          QStringLiteral("fiqh_muqaran_muhaqqiq"),
        QStringLiteral("hadits"),                QStringLiteral("hadits_muhaqqiq"),
        QStringLiteral("tafsir"),                QStringLiteral("tafsir_muhaqqiq"),
        QStringLiteral("ushul_fiqh"),            QStringLiteral("ushul_muhaqqiq"),
        QStringLiteral("nahwu_sharaf"),          QStringLiteral("nahwu_sharaf_muerib"),
        QStringLiteral("nahwu_sharaf_tashrif"),  QStringLiteral("aqidah"),
        QStringLiteral("tarikh"),                QStringLiteral("tasawwuf"),
        QStringLiteral("tajwid_qiraat"),         QStringLiteral("musthalah_hadits"),
        QStringLiteral("syarah_hadits"),         QStringLiteral("thabaqat_rijal"),
        QStringLiteral("bibliografi_faharis"),
    };
    return ids;
}

std::optional<QSet<QString>> AgentService::activeAgentIds() { return agent_state::state().activeIds; }

QList<AgentModel> AgentService::getActiveAgentsSync()
{
    // The reference points into shared state, which is fine here because nothing suspends before
    // its last use.
    const QSet<QString> &active = agent_state::state().activeIds ? *agent_state::state().activeIds : defaultActiveAgentIds();
    QList<AgentModel> agents = AgentModel::defaultAgents();
    for (AgentModel &agent : agents)
        agent = withStatus(agent, active);
    return agents;
}

QCoro::Task<QList<AgentModel>> AgentService::getAgents(bool forceRefresh) const
{
    const QDateTime now = zq::localNow();
    agent_state::State &s = agent_state::state();
    // An age of 59 seconds is fresh and 60 is not. Without an applied set nothing is fresh, so the
    // defaults never hold back a fetch.
    const bool fresh = s.activeIds && s.fetchedAt && s.fetchedAt->secsTo(now) < kFreshSeconds;
    if (!forceRefresh && fresh)
        co_return getActiveAgentsSync();

    // Numbered at the start of the request, so the order of asking, not the order of replies,
    // decides which set wins in refresh. With the default limits a caller waits 3 s, while the
    // service and then the document may take 4 s + 15 s.
    const int n = ++s.requestSeq;
    // The refresh goes on after the wait ends and may still be applied.
    if (!co_await zq::withTimeout(refresh(n), s.timings.availabilityWaitMs))
        qDebug() << "[AgentService] Availability still loading; serving the set in force";
    // Reads the state again after the wait: the new set if it was applied in time, otherwise the
    // previous one or the defaults.
    co_return getActiveAgentsSync();
}
