/*
 * Drives a picture from one clock: each tick asks for a repaint, and a subclass reads elapsedMs to
 * decide what to draw. The first show starts the clock, unless previewAt has already set a time.
 * Changes that affect text measures drop the subclass's cached layout before the repaint.
 */
#include "widgets/onboarding/onboarding_timeline.h"

#include "core/design/app_theme.h"
#include "core/motion/motion_clock.h"

#include <QEvent>
#include <QPainter>

OnboardingTimeline::OnboardingTimeline(int durationMs, QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_clock = new MotionClock(durationMs, this);
    connect(m_clock, &MotionClock::ticked, this, qOverload<>(&QWidget::update));
}

int OnboardingTimeline::durationMs() const { return m_clock->durationMs(); }

// A clock value of 0.25 over 2000 ms gives 500.
double OnboardingTimeline::elapsedMs() const { return m_clock->value() * m_clock->durationMs(); }

void OnboardingTimeline::previewAt(double ms)
{
    // Marked as started so that a later first show does not run the clock over the chosen time.
    m_started = true;
    m_clock->setValue(ms / m_clock->durationMs());
    update();
}

void OnboardingTimeline::setTextScale(double scale)
{
    if (scale == m_textScale)
        return;
    m_textScale = scale;
    invalidateLayout();
    updateGeometry();
    update();
}

bool OnboardingTimeline::isDark() const { return AppTheme::isDarkAt(this); }

void OnboardingTimeline::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Hiding and showing again does not replay the entrance.
    if (m_started)
        return;
    m_started = true;
    m_clock->enter();
}

void OnboardingTimeline::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::LayoutDirectionChange:
        // Drop the cache before asking for geometry and paint, which may measure the texts again.
        invalidateLayout();
        updateGeometry();
        update();
        break;
    case QEvent::PaletteChange:
        update();
        break;
    default:
        break;
    }
}

void OnboardingTimeline::paintMark(QPainter &p, OnboardingMark::Kind kind, const QRectF &box, const QColor &color,
                                   double progress)
{
    // No progress draws nothing; a round pen cap could otherwise leave a dot.
    if (progress <= 0)
        return;
    p.save();
    p.translate(box.topLeft());
    QPen pen(color, OnboardingMark::kStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(OnboardingMark::drawn(kind, box.width(), progress));
    p.restore();
}
