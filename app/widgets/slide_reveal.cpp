/*
 * Wraps one child in a layout without margins and drives its opacity and vertical offset from a
 * single clock. The clock spans the start delay plus the run, each tick calls apply(), and the
 * first show event starts it; later show events change nothing.
 */
#include "widgets/slide_reveal.h"

#include "core/motion/motion_clock.h"
#include "widgets/motion/motion_effect.h"
#include "core/motion/motion_math.h"

#include <QVBoxLayout>
#include <algorithm>

int slideDelay(int index) { return std::min(index, 10) * 90 + 120; }

SlideReveal::SlideReveal(int index, QWidget *child, QWidget *parent)
    : QWidget(parent), m_child(child), m_delay(slideDelay(index))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    m_clock = new MotionClock(m_delay + kRunMs, this);
    connect(m_clock, &MotionClock::ticked, this, &SlideReveal::apply);
    // Puts the child in its starting state before the first show, ahead of any tick.
    apply();
}

double SlideReveal::progress(double clock, int delayMs)
{
    return MotionMath::delayedEaseOut(clock, delayMs, delayMs + kRunMs);
}

double SlideReveal::currentProgress() const { return progress(m_clock->value(), m_delay); }

void SlideReveal::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_started)
        return;
    // Reduce motion is read once, when the slide first appears; turning it
    // on later does not cut a playing entrance short.
    m_started = true;
    m_clock->enter();
}

void SlideReveal::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The rise is a fraction of the child's height, so a new size needs a new offset.
    apply();
}

void SlideReveal::apply()
{
    const double v = currentProgress();
    MotionEffect *effect = MotionEffect::on(m_child);
    effect->setOpacity(v);
    effect->setOffset(QPointF(0, (1 - v) * kRiseFraction * m_child->height()));
}
