/*
 * Draws a row of thin tracks whose filled shares either jump or ease to new values. Both setters
 * clamp the shares to 0..1 and store a start and a target list; painting then asks fill() for the
 * blend at the animation's current value. While the animation is not running, fill() gives the
 * target, so stopping it is enough to show the final state.
 */
#include "widgets/segmented_progress.h"

#include "core/design/app_theme.h"
#include "core/easing.h"
#include "core/motion/reduce_motion.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>

SegmentedProgress::SegmentedProgress(UnderReducedMotion underReducedMotion, QWidget *parent)
    : QWidget(parent), m_underReducedMotion(underReducedMotion)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    m_animation.setDuration(kFillMs);
    m_animation.setEasingCurve(Easing::easeOutCubic());
    connect(&m_animation, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

double SegmentedProgress::fill(int i) const
{
    if (i < 0 || i >= count())
        return 0;
    const size_t k = size_t(i);
    if (m_animation.state() != QAbstractAnimation::Running)
        return m_target[k];
    // Halfway in eased value, a segment going from 0.2 to 0.6 shows 0.4.
    const double v = m_animation.currentValue().toDouble();
    return m_from[k] + (m_target[k] - m_from[k]) * v;
}

void SegmentedProgress::showFills(std::vector<double> fills)
{
    for (double &f : fills)
        f = std::clamp(f, 0.0, 1.0);
    m_animation.stop();
    m_target = fills;
    m_from = std::move(fills);
    updateGeometry();
    update();
}

void SegmentedProgress::easeTo(std::vector<double> fills)
{
    for (double &f : fills)
        f = std::clamp(f, 0.0, 1.0);
    // An equal target leaves a running ease undisturbed instead of restarting it.
    if (fills == m_target)
        return;
    // Sampled before the targets change and the animation stops, because fill() needs both to tell
    // what is on screen; an interrupted ease thus continues without a jump. fills must match the
    // current segment count, since fill() indexes both lists alike.
    std::vector<double> shown(m_target.size());
    for (int i = 0; i < count(); ++i)
        shown[size_t(i)] = fill(i);
    m_from = std::move(shown);
    m_target = std::move(fills);
    m_animation.stop();
    if (m_underReducedMotion == UnderReducedMotion::Ease || !platformReducesMotion())
        m_animation.start();
    update();
}

QRectF SegmentedProgress::segmentRect(int i) const
{
    const double slot = double(width()) / std::max(1, count());
    const double w = std::max(0.0, slot - kGap);
    double x = i * slot;
    // Mirrors the slot and keeps the gap on the segment's left. At width 240 with three segments,
    // slots are 80 and tracks 76 wide: segment 0 starts at 164 and ends at the right edge, segment
    // 2 starts at 4.
    if (layoutDirection() == Qt::RightToLeft)
        x = width() - x - slot + kGap;
    return QRectF(x, (height() - kTrackHeight) / 2.0, w, kTrackHeight);
}

void SegmentedProgress::paintEvent(QPaintEvent *)
{
    const bool dark = AppTheme::isDarkAt(this);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < count(); ++i) {
        const QRectF track = segmentRect(i);
        const double w = std::max(0.0, track.width() * fill(i));
        paintSegment(p, track, QRectF(rtl ? track.right() - w : track.left(), track.top(), w, track.height()), dark);
    }
}

void SegmentedProgress::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LayoutDirectionChange)
        update();
}
