#pragma once

#include <QList>
#include <QtGlobal>

namespace zq {

// Counts events within a trailing window of time, on a clock the caller
// reads: a fault that repeats often is told from one that comes back now and
// then.
class RecentEvents {
public:
    // Notes an event at nowMs; how many, this one included, fell within the
    // last windowMs.
    int note(qint64 nowMs, qint64 windowMs);
    void clear() { m_times.clear(); }
    int size() const { return int(m_times.size()); }

private:
    QList<qint64> m_times;
};

} // namespace zq
