/*
 * Counts recent events, dropping those windowMs old or older before adding.
 */
#include "base/recent_events.h"

namespace zq {

int RecentEvents::note(qint64 nowMs, qint64 windowMs)
{
    m_times.removeIf([&](qint64 at) { return nowMs - at >= windowMs; });
    m_times << nowMs;
    return int(m_times.size());
}

} // namespace zq
