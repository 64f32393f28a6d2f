/*
 * Runs a child's entrance from a clock: setActive() restarts the clock, and its ticks lead to
 * apply(), which turns the eased progress into opacity and offset.
 */
#include "widgets/zq_active_fade.h"

#include "core/motion/motion_clock.h"
#include "widgets/motion/motion_effect.h"
#include "core/motion/motion_math.h"
#include "core/motion/reduce_motion.h"

#include <QVBoxLayout>

ZQActiveFade::ZQActiveFade(bool active, QWidget *child, QWidget *parent)
    : QWidget(parent), m_child(child), m_active(active)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    m_clock = new MotionClock(kRunMs, this);
    // Starts at the end value, so the first apply() shows the child in full.
    m_clock->setValue(1.0);
    connect(m_clock, &MotionClock::ticked, this, &ZQActiveFade::apply);
    apply();
}

void ZQActiveFade::setActive(bool active)
{
    const bool wasActive = std::exchange(m_active, active);
    if (active && !wasActive) {
        m_clock->setValue(0.0);
        m_clock->forwardFrom(0.0);
    }
}

double ZQActiveFade::currentProgress() const
{
    return platformReducesMotion() ? 1.0 : MotionMath::easeOutCubic(m_clock->value());
}

// At clock value 0.5 the eased progress is 0.875, so the child is 0.75 px below its place.
void ZQActiveFade::apply()
{
    const double v = currentProgress();
    MotionEffect *effect = MotionEffect::on(m_child);
    effect->setOpacity(v);
    effect->setOffset(QPointF(0, (1 - v) * kRise));
}
