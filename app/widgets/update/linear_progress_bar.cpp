#include "widgets/update/linear_progress_bar.h"

#include "core/design/app_theme.h"
#include "core/design/zq_colors.h"
#include "core/motion/motion_clock.h"
#include "core/motion/reduce_motion.h"

#include <QPainter>
#include <QStyle>

LinearProgressBar::LinearProgressBar(QWidget *parent) : QWidget(parent), m_clock(new MotionClock(kCycleMs, this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(kHeight);
    connect(m_clock, &MotionClock::ticked, this, qOverload<>(&QWidget::update));
}

void LinearProgressBar::setValue(std::optional<double> value)
{
    if (value)
        value = std::clamp(*value, 0.0, 1.0);
    if (value == m_value)
        return;
    m_value = value;
    ++m_valueChanges;
    updateClock();
    update();
}

std::pair<double, double> LinearProgressBar::segmentAt(double phase)
{
    // A segment 40 % of the track long travels from before the start to past
    // the end once per cycle.
    const double head = -0.4 + 1.8 * std::clamp(phase, 0.0, 1.0);
    return {std::clamp(head, 0.0, 1.0), std::clamp(head + 0.4, 0.0, 1.0)};
}

void LinearProgressBar::updateClock()
{
    const bool animate = isVisible() && isIndeterminate() && !platformReducesMotion();
    if (animate && !m_clock->isRunning())
        m_clock->repeat();
    else if (!animate && m_clock->isRunning())
        m_clock->stop();
}

void LinearProgressBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateClock();
}

void LinearProgressBar::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    updateClock();
}

void LinearProgressBar::paintEvent(QPaintEvent *)
{
    const bool dark = AppTheme::isDarkAt(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF track(rect());
    const double radius = track.height() / 2.0;
    p.setBrush(ZQColors::borderSubtle(dark));
    p.drawRoundedRect(track, radius, radius);
    QColor ink = ZQColors::ink(dark);
    double from = 0;
    double to = 0;
    if (m_value) {
        to = *m_value;
    } else if (platformReducesMotion()) {
        to = 1.0;
        ink = ZQColors::atOpacity(ink, 0.45);
    } else {
        std::tie(from, to) = segmentAt(m_clock->value());
    }
    if (to <= from)
        return;
    const QRectF fill(track.left() + from * track.width(), track.top(), (to - from) * track.width(), track.height());
    p.setBrush(ink);
    p.drawRoundedRect(QStyle::visualRect(layoutDirection(), rect(), fill.toAlignedRect()), radius, radius);
}
