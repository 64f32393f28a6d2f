#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <functional>

// The longest the event loop went without a turn while operations ran: a
// timer due every millisecond notes the gaps between its calls. (A timer due
// at every turn would keep the loop spinning, as an idle window's never does,
// and take half of a single core from work running on a worker thread.)
// start() keeps the worst seen so far, so the worst of several runs is one
// figure; forgetWorst() measures what follows on its own.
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
        m_lastCpu = threadCpuNs();
        m_timer.start();
    }
    void stop()
    {
        mark();
        m_timer.stop();
    }
    double worstMs() const { return double(m_worstNs) / 1e6; }
    // The most CPU time the interface thread spent between two turns.
    double worstCpuMs() const { return double(m_worstCpuNs) / 1e6; }
    // When the longest hold ended, in ms since start().
    double worstEndMs() const { return double(m_worstEndNs) / 1e6; }
    // Time since start().
    double elapsedMs() const { return double(m_clock.nsecsElapsed()) / 1e6; }
    void forgetWorst()
    {
        m_worstNs = 0;
        m_worstEndNs = 0;
        m_worstCpuNs = 0;
    }
    // Called after each gap is noted, with the gap in milliseconds.
    void setOnTurn(std::function<void(double gapMs)> onTurn) { m_onTurn = std::move(onTurn); }

private:
    static qint64 threadCpuNs()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
    }
    void mark()
    {
        const qint64 now = m_clock.nsecsElapsed();
        const qint64 cpu = threadCpuNs();
        const qint64 gap = now - m_last;
        if (gap > m_worstNs) {
            m_worstNs = gap;
            m_worstEndNs = now;
        }
        m_worstCpuNs = std::max(m_worstCpuNs, cpu - m_lastCpu);
        m_last = now;
        m_lastCpu = cpu;
        if (m_onTurn)
            m_onTurn(double(gap) / 1e6);
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_worstNs = 0;
    qint64 m_worstEndNs = 0;
    qint64 m_lastCpu = 0;
    qint64 m_worstCpuNs = 0;
    std::function<void(double)> m_onTurn;
};
