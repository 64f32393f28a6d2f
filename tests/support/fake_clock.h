#pragma once

#include "platform/clock.h"

#include <QElapsedTimer>
#include <optional>

// Real time shifted by hand: advance() moves the clock without waiting;
// freeze() stops it at one instant; holdElapsed() stops the monotonic clock.
class FakeClock : public Clock {
public:
    FakeClock() { m_timer.start(); }

    QDateTime now() const override
    {
        return m_frozen ? *m_frozen : QDateTime::currentDateTime().addMSecs(m_offsetMs);
    }
    qint64 elapsedMs() const override { return (m_elapsedHeld ? *m_elapsedHeld : m_timer.elapsed()) + m_offsetMs; }

    void advance(qint64 ms)
    {
        m_offsetMs += ms;
        if (m_frozen)
            *m_frozen = m_frozen->addMSecs(ms);
    }
    void freeze(QDateTime at) { m_frozen = std::move(at); }
    void freeze() { freeze(now()); }
    // Stops the monotonic clock too: only advance() moves it from here on.
    void holdElapsed() { m_elapsedHeld = m_timer.elapsed(); }

private:
    QElapsedTimer m_timer;
    qint64 m_offsetMs = 0;
    std::optional<QDateTime> m_frozen;
    std::optional<qint64> m_elapsedHeld;
};
