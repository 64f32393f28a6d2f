#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <functional>

// The longest the event loop went without a turn while operations ran: a
// timer due every millisecond notes the gaps between its calls. (A timer due
// at every turn would keep the loop spinning, as an idle window's never does,
// and take half of a single core from work running on a worker thread.)
class HoldWatch {
public:
    HoldWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { mark(); });
    }
    void start()
    {
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    void stop()
    {
        mark();
        m_timer.stop();
    }
    double worstMs() const { return double(m_worstNs) / 1e6; }
    // Since start.
    double elapsedMs() const { return double(m_clock.nsecsElapsed()) / 1e6; }
    // Forgets the turns seen so far (start keeps them, so the worst of
    // several runs is one figure): what follows is measured on its own.
    void forgetWorst() { m_worstNs = 0; }
    // Called after each gap is noted, with the gap in milliseconds.
    void setOnTurn(std::function<void(double gapMs)> onTurn) { m_onTurn = std::move(onTurn); }

private:
    void mark()
    {
        const qint64 now = m_clock.nsecsElapsed();
        const qint64 gap = now - m_last;
        m_worstNs = std::max(m_worstNs, gap);
        m_last = now;
        if (m_onTurn)
            m_onTurn(double(gap) / 1e6);
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_worstNs = 0;
    std::function<void(double)> m_onTurn;
};
