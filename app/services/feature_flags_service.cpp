/*
 * Keeps the application's remote feature switches in one process-wide notifier and refreshes them
 * from a cloud document. sync() decides whether a fetch is due, reads the document within a time
 * limit, has FeatureFlags::parse() turn it into flags and sets them on the notifier. When a fetch
 * is not possible or fails, the flags already held stay in force, which at the start are the
 * defaults.
 */
#include "services/feature_flags_service.h"

#include "base/async.h"
#include "core/local_clock.h"
#include "platform/cloud_app.h"
#include "platform/cloud_documents.h"
#include "platform/native_services.h"

#include <QDebug>
#include <QSignalBlocker>
#include <QRegularExpression>

#include <optional>

namespace {

struct FlagsState {
    // Created once and not deleted, so a pointer from notifier() stays usable for the life of the
    // process, also across resetForTests().
    ValueNotifier<FeatureFlags> *notifier = nullptr;
    std::optional<QDateTime> lastFetch;
    int fetchLimitMs = FeatureFlagsService::kFetchLimitMs;
};

FlagsState &flagsState()
{
    static FlagsState s;
    if (!s.notifier)
        s.notifier = new ValueNotifier<FeatureFlags>(FeatureFlags{});
    return s;
}

} // namespace

FeatureFlags FeatureFlags::parse(const nlohmann::ordered_json &data)
{
    FeatureFlags flags;
    if (!data.is_object())
        return flags;
    // An id has 1 to 80 characters: a lower-case letter, then up to 79 letters, digits or
    // underscores.
    static const QRegularExpression idPattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-z][a-z0-9_]{0,79}")));
    const auto ids = data.find("soon_sub_agent_ids");
    if (ids != data.end() && ids->is_array()) {
        for (const auto &element : *ids) {
            if (!element.is_string())
                continue;
            // Trimmed before the check, so blanks around an id do not disqualify it. A malformed
            // element is skipped and the rest still count.
            const QString id = QString::fromStdString(element.get<std::string>()).trimmed();
            if (idPattern.match(id).hasMatch())
                flags.soonSubAgentIds.insert(id);
        }
        // Counted after duplicates have merged in the set. With 51 different ids the whole list is
        // dropped, not cut to 50, so no sub-agent is held back.
        if (flags.soonSubAgentIds.size() > kMaxSoonIds)
            flags.soonSubAgentIds.clear();
    }
    const auto intro = data.find("introduction_enabled");
    // Only a real boolean false turns the introduction off; a missing field, null or the string
    // "false" leaves it on.
    flags.introductionAvailable = intro != data.end() && intro->is_boolean() ? intro->get<bool>() : true;
    return flags;
}

size_t qHash(const FeatureFlags &flags, size_t seed)
{
    // QSet's hash does not depend on insertion order.
    return qHashMulti(seed, flags.introductionAvailable, qHashRangeCommutative(flags.soonSubAgentIds.cbegin(),
                                                                                 flags.soonSubAgentIds.cend()));
}

SubAgentGate gateSubAgent(const QString &subAgentId, const FeatureFlags &flags)
{
    return flags.isSubAgentSoon(subAgentId) ? SubAgentGate::comingSoon : SubAgentGate::open;
}

// Gives a reference to the notifier's value, so copy it if the flags must stay the same across a
// later sync().
const FeatureFlags &FeatureFlagsService::current() { return flagsState().notifier->value(); }

ValueNotifier<FeatureFlags> *FeatureFlagsService::notifier() { return flagsState().notifier; }

QCoro::Task<FeatureFlags> FeatureFlagsService::sync(bool force)
{
    try {
        const QDateTime now = zq::localNow();
        FlagsState &s = flagsState();
        // secsTo() counts whole seconds: 59 seconds after the last fetch 59 > 59 is false and the
        // held flags are returned, at 60 a new fetch starts.
        const bool due = force || !s.lastFetch || s.lastFetch->secsTo(now) > kRefreshSeconds - 1;
        if (!due)
            co_return current();
        NativeServices &services = NativeServices::instance();
        // Leaves lastFetch alone, so the first call after the cloud services become available
        // fetches at once.
        if (!services.cloudApp || !services.cloudApp->hasDefaultApp() || !services.cloudDocuments)
            co_return current();

        const auto snapshot = co_await zq::withTimeout(
            services.cloudDocuments->getDocument(QString::fromLatin1(kDocumentPath)), s.fetchLimitMs);
        // A timeout does not count as a fetch either, and the next call tries again without
        // waiting out the minute.
        if (!snapshot) {
            qDebug() << "[FeatureFlags] Fetch timed out";
            co_return current();
        }
        // The minute runs from the start of this call, not from the reply. A missing document also
        // counts as a fetch, but keeps the flags as they are.
        flagsState().lastFetch = now;
        if (snapshot->exists)
            flagsState().notifier->setValue(FeatureFlags::parse(snapshot->data()));
    } catch (...) {
        qDebug() << "[FeatureFlags] Fetch failed";
    }
    co_return current();
}

void FeatureFlagsService::resetForTests()
{
    FlagsState &s = flagsState();
    s.lastFetch.reset();
    s.fetchLimitMs = kFetchLimitMs;
    // Back to the defaults without telling anyone: a test starts silent.
    const QSignalBlocker blocker(s.notifier);
    s.notifier->setValue(FeatureFlags{});
}

void FeatureFlagsService::setFetchLimitMsForTests(int ms) { flagsState().fetchLimitMs = ms; }
