/*
 * Drives one QVariantAnimation and republishes its value as a progress between 0 and 1. Runs start
 * through startRun(), and the animation's value changes then reach m_value and ticked().
 * m_repeating tells whether the end of a run counts as a completion.
 */
#include "core/motion/motion_clock.h"

#include "core/motion/reduce_motion.h"

#include <algorithm>
#include <cmath>

MotionClock::MotionClock(int durationMs, QObject *parent) : QObject(parent), m_durationMs(std::max(1, durationMs))
{
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_value = std::clamp(v.toDouble(), 0.0, 1.0);
        emit ticked();
    });
    connect(&m_animation, &QVariantAnimation::finished, this, [this] {
        if (!m_repeating)
            emit completed();
    });
}

void MotionClock::setDurationMs(int ms) { m_durationMs = std::max(1, ms); }

void MotionClock::startRun(double from, double to, int ms, int loops)
{
    m_animation.stop();
    m_animation.setStartValue(from);
    m_animation.setEndValue(to);
    m_animation.setDuration(std::max(1, ms));
    m_animation.setLoopCount(loops);
    m_animation.start();
}

void MotionClock::forward() { forwardFrom(m_value); }

void MotionClock::forwardFrom(double from)
{
    m_repeating = false;
    from = std::clamp(from, 0.0, 1.0);
    if (from >= 1.0) {
        m_animation.stop();
        setValue(1.0);
        emit completed();
        return;
    }
    // The time is scaled to the distance left, so the speed stays the same: from 0.25 with a 400
    // ms clock the run takes 300 ms.
    startRun(from, 1.0, int(std::lround((1.0 - from) * m_durationMs)), 1);
}

void MotionClock::enter()
{
    if (platformReducesMotion())
        setValue(1.0);
    else
        forwardFrom(0.0);
}

void MotionClock::repeat()
{
    m_repeating = true;
    startRun(0.0, 1.0, m_durationMs, -1);
    // The modulo turns a finished clock back to the start: with 400 ms, a value of 0.25 resumes at
    // 100 ms and a value of 1 at 0.
    m_animation.setCurrentTime(int(std::lround(m_value * m_durationMs)) % m_durationMs);
}

void MotionClock::reverse(int durationMs)
{
    m_repeating = false;
    if (m_value <= 0.0) {
        m_animation.stop();
        emit completed();
        return;
    }
    startRun(m_value, 0.0, int(std::lround(m_value * std::max(1, durationMs))), 1);
}

void MotionClock::stop()
{
    // m_repeating is still set here, so a finished signal from an endless run is not reported as
    // completed().
    m_animation.stop();
    m_repeating = false;
}

void MotionClock::setValue(double v)
{
    v = std::clamp(v, 0.0, 1.0);
    if (isRunning() && m_repeating) {
        m_animation.setCurrentTime(int(std::lround(v * m_durationMs)));
        return;
    }
    if (isRunning())
        m_animation.stop();
    // Only a step from below 1 completes the clock; setting 1 again just ticks.
    const bool reachesEnd = v >= 1.0 && m_value < 1.0;
    m_value = v;
    emit ticked();
    if (reachesEnd)
        emit completed();
}
