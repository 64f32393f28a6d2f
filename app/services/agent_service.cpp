/*
 * Holds the process-wide state behind AgentService, with a generation number that suspended work
 * compares to detect a reset.
 */
#include "services/agent_service.h"

#include "services/agent_service_state.h"

#include <QSignalBlocker>

namespace agent_state {

State &state()
{
    static State s;
    return s;
}

namespace {
int g_generation = 0;
}

int generation() { return g_generation; }

} // namespace agent_state

ValueNotifier<int> &AgentService::availabilityRevision()
{
    // Lives for the process, like the configuration notifiers.
    static auto *revision = new ValueNotifier<int>(0);
    return *revision;
}

void AgentService::setTimingsForTests(const Timings &timings) { agent_state::state().timings = timings; }

void AgentService::resetForTests()
{
    // Raised, never reset, so that coroutines still running from before see a different number.
    ++agent_state::g_generation;
    agent_state::state() = agent_state::State{};
    // Keeps setting the counter back to 0 from notifying listeners.
    const QSignalBlocker blocker(&availabilityRevision());
    availabilityRevision().setValue(0);
}
