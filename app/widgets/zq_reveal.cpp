/*
 * Wraps one widget in a margin-free layout and animates its opacity and vertical offset from a
 * single clock that spans the delay plus the run. Each tick goes through apply(), which turns the
 * clock value into eased progress and hands it to the child's MotionEffect.
 */
#include "widgets/zq_reveal.h"

#include "core/motion/motion_clock.h"
#include "widgets/motion/motion_effect.h"
#include "core/motion/motion_math.h"
#include "core/motion/reduce_motion.h"

#include <QVBoxLayout>
#include <algorithm>

ZQReveal::ZQReveal(int index, std::optional<int> delayMs, QWidget *child, QWidget *parent)
    : QWidget(parent), m_child(child), m_delay(delayFor(index, delayMs))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    m_clock = new MotionClock(m_delay + kRunMs, this);
    connect(m_clock, &MotionClock::ticked, this, &ZQReveal::apply);
    // Sets the starting opacity and offset now instead of leaving them to the first tick.
    apply();
    m_clock->forwardFrom(0);
}

int ZQReveal::delayFor(int index, std::optional<int> delayMs)
{
    // A given delay wins, with negatives raised to 0. Otherwise index 3 waits 3 * 45 = 135 ms, and
    // indexes of 8 or more share 360 ms.
    return delayMs ? std::max(0, *delayMs) : std::clamp(index, 0, kMaxIndex) * kStepMs;
}

double ZQReveal::progress(double clock, int delayMs) { return MotionMath::delayedEaseOut(clock, delayMs, delayMs + kRunMs); }

double ZQReveal::currentProgress() const
{
    return platformReducesMotion() ? 1.0 : progress(m_clock->value(), m_delay);
}

void ZQReveal::apply()
{
    // The QPointer turns null when the child is deleted, so the clock has nothing left to drive.
    if (!m_child) {
        m_clock->stop();
        return;
    }
    const double v = currentProgress();
    MotionEffect *effect = MotionEffect::on(m_child);
    effect->setOpacity(v);
    effect->setOffset(QPointF(0, (1 - v) * kRise));
}
