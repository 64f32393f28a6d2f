#pragma once

#include "core/notifier.h"
#include "models/agent_model.h"
#include "models/user_model.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

// The assistants as the maker's service sees them: which built-in assistants
// are switched on, and each account's own notebook address per assistant.
// Objects are cheap handles; all state is process-wide.
class AgentService {
public:
    // Availability.
    static constexpr int kFreshSeconds = 60;
    static constexpr int kAvailabilityWaitMs = 3000;
    static constexpr int kAvailabilityRequestMs = 4000;
    static constexpr int kAvailabilityDocumentMs = 15000;
    static constexpr const char *kAvailabilityPath = "/api/v1/config/agents";
    static constexpr const char *kAvailabilityDocument = "app_config/agents";

    // Notebook addresses.
    static constexpr int kAgentUrlRequestMs = 15000;
    static constexpr int kTokenLimitMs = 5000;
    static constexpr const char *kAgentUrlPath = "/api/getAgentUrl";
    static constexpr const char *kAssignedUrlPrefix = "zq_assigned_notebook_v1_";
    static constexpr const char *kUserAgent = "Zarqelin-App/1.0";

    AgentService() = default;

    // The built-in assistants with their current status. Fetches the active
    // set when the applied one is a minute old or older (or when forced),
    // waiting at most kAvailabilityWaitMs. Never fails.
    QCoro::Task<QList<AgentModel>> getAgents(bool forceRefresh = false) const;
    // The built-in assistants with the status of the set in force. No I/O.
    static QList<AgentModel> getActiveAgentsSync();
    // Raised by one whenever an applied fetch changes the active set.
    static ValueNotifier<int> &availabilityRevision();
    // The 33 ids active until a fetch is applied.
    static const QSet<QString> &defaultActiveAgentIds();
    // The set of the last applied fetch, absent before one.
    static std::optional<QSet<QString>> activeAgentIds();

    // The account's notebook address for `agentId`: a cached one at once
    // (refreshed in the background, `onUpdated` hearing of a new one), else
    // from the maker's service, else the assistant's built-in address. Fails
    // only with AgentAccessException. Without `user` the account is the
    // signed-in one.
    using UrlUpdated = std::function<void(QString)>;
    QCoro::Task<QString> getAgentUrl(QString agentId, std::optional<UserModel> user = std::nullopt,
                                     bool forceRefresh = false, UrlUpdated onUpdated = {}) const;

    // Drops one account's cached address for `agentId`.
    static QCoro::Task<void> removeAssignedUrlCache(QString email, QString agentId);
    // Drops the cached addresses of one account, or of every account when
    // `email` is absent or blank, in memory and in the preferences store.
    static QCoro::Task<void> clearAssignedUrlCache(std::optional<QString> email = std::nullopt);

    // The built-in address of `agentId` on the notebook service host; absent
    // without one, or when it is not a notebook page by the URL policy.
    static std::optional<QString> canonicalMasterUrl(const QString &agentId);
    // The part of the cache key that names the notebook.
    static QString canonicalCacheScope(const QString &agentId);
    // A usable notebook address from a reply, normalised, or absent.
    static std::optional<QString> validNotebookUrl(const QString &candidate);

    struct Timings {
        int availabilityWaitMs = kAvailabilityWaitMs;
        int availabilityRequestMs = kAvailabilityRequestMs;
        int availabilityDocumentMs = kAvailabilityDocumentMs;
        int agentUrlRequestMs = kAgentUrlRequestMs;
        int tokenLimitMs = kTokenLimitMs;
    };
    static void setTimingsForTests(const Timings &timings);
    static void resetForTests();

private:
    static QCoro::Task<QString> agentUrl(QString agentId, std::optional<UserModel> user, bool forceRefresh,
                                         UrlUpdated onUpdated);
};
