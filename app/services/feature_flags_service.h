#pragma once

#include "core/notifier.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>
#include <nlohmann/json.hpp>

// The remote switches of the document app_config/features.
struct FeatureFlags {
    QSet<QString> soonSubAgentIds;
    bool introductionAvailable = true;

    static constexpr int kMaxSoonIds = 50;

    // Flags from the document's data; null or anything odd gives defaults.
    static FeatureFlags parse(const nlohmann::ordered_json &data);
    bool isSubAgentSoon(const QString &id) const { return soonSubAgentIds.contains(id); }

    friend bool operator==(const FeatureFlags &a, const FeatureFlags &b)
    {
        return a.introductionAvailable == b.introductionAvailable && a.soonSubAgentIds == b.soonSubAgentIds;
    }
};

size_t qHash(const FeatureFlags &flags, size_t seed = 0);

enum class SubAgentGate { open, comingSoon };

SubAgentGate gateSubAgent(const QString &subAgentId, const FeatureFlags &flags);

// Fetches the flags at most once a minute (unless forced) and keeps them
// process-wide; changes are announced through notifier().
class FeatureFlagsService {
public:
    static constexpr int kFetchLimitMs = 3000;
    static constexpr int kRefreshSeconds = 60;
    static constexpr const char *kDocumentPath = "app_config/features";

    static const FeatureFlags &current();
    static ValueNotifier<FeatureFlags> *notifier();

    // Refreshes when due and completes with the current flags; never fails.
    static QCoro::Task<FeatureFlags> sync(bool force = false);

    static void resetForTests();
    static void setFetchLimitMsForTests(int ms);
};
