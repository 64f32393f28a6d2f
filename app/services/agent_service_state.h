#pragma once

#include "services/agent_service.h"

#include <QDateTime>
#include <QHash>

// Process-wide state of the assistant service. Internal to it.
namespace agent_state {

struct State {
    // Availability.
    std::optional<QSet<QString>> activeIds;
    std::optional<QDateTime> fetchedAt;
    int requestSeq = 0;
    int appliedSeq = 0;
    // Notebook addresses, in front of the preferences store.
    QHash<QString, QString> urlCache;
    AgentService::Timings timings;
};

State &state();
// Raised by every reset; work started under an older value stops quietly.
int generation();

} // namespace agent_state
