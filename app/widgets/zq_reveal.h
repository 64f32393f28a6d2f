#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>

class MotionClock;

// A one-time, staggered fade-and-rise entrance of one block: invisible for
// its delay, then 360 ms to arrive from 10 px below. Shown unchanged with
// reduced motion. The block may be replaced or deleted while the entrance
// runs (a button swapped for its busy form); the entrance then ends.
class ZQReveal : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRunMs = 360;
    static constexpr int kStepMs = 45;
    static constexpr int kMaxIndex = 8;
    static constexpr double kRise = 10.0;

    ZQReveal(int index, std::optional<int> delayMs, QWidget *child, QWidget *parent = nullptr);

    static int delayFor(int index, std::optional<int> delayMs);
    // Eased progress v at clock value `clock` for a delay of d ms.
    static double progress(double clock, int delayMs);

    MotionClock *clock() const { return m_clock; }
    double currentProgress() const;
    // The block, or null once it was deleted.
    QWidget *child() const { return m_child; }

private:
    void apply();

    QPointer<QWidget> m_child;
    int m_delay;
    MotionClock *m_clock;
};
