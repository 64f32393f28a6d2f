/*
 * Fades and scales a widget's picture in as it appears. start() runs an animation whose values
 * pass through setProgress(), which stores the progress, requests a repaint and emits the signals;
 * draw() turns that progress into opacity and scale through the entrance's curves.
 */
#include "widgets/sheet_entrance.h"

#include "core/easing.h"
#include "core/motion/reduce_motion.h"

#include <QPainter>
#include <algorithm>

namespace {
double eased(double t) { return Easing::easeOutCubic().valueForProgress(std::clamp(t, 0.0, 1.0)); }
} // namespace

double SheetEntrance::opacityAt(double t) const { return eased(t); }

double SheetEntrance::scaleAt(double t) const { return fromScale + (1.0 - fromScale) * eased(t); }

SheetEntranceEffect::SheetEntranceEffect(SheetEntrance entrance, QObject *parent)
    : QGraphicsEffect(parent), m_entrance(entrance)
{
    m_run.setStartValue(0.0);
    m_run.setEndValue(1.0);
    m_run.setDuration(std::max(1, m_entrance.durationMs));
    connect(&m_run, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { setProgress(v.toDouble()); });
}

void SheetEntranceEffect::setProgress(double t)
{
    const double clamped = std::clamp(t, 0.0, 1.0);
    // Repeated values are dropped, except 1: start() may jump straight there, and finished() must
    // still be emitted when the progress already was 1.
    if (clamped == m_progress && clamped < 1.0)
        return;
    m_progress = clamped;
    update();
    emit progressed();
    if (m_progress >= 1.0) {
        m_run.stop();
        emit finished();
    }
}

void SheetEntranceEffect::start()
{
    if (platformReducesMotion() || m_entrance.durationMs <= 0) {
        setProgress(1.0);
        return;
    }
    m_progress = 0;
    m_run.start();
}

void SheetEntranceEffect::draw(QPainter *painter)
{
    // Once complete, the source is painted directly, with no intermediate pixmap to resample.
    if (m_progress >= 1.0) {
        drawSource(painter);
        return;
    }
    QPoint offset;
    const QPixmap picture = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (picture.isNull())
        return;
    const QRectF box(offset, picture.deviceIndependentSize());
    const double scale = m_entrance.scaleAt(m_progress);
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // Multiplies the painter's opacity so that one already set still counts.
    painter->setOpacity(painter->opacity() * m_entrance.opacityAt(m_progress));
    // Scaling happens about the picture's centre: at scale 0.9, a 200 wide picture is inset by 10
    // on each side.
    painter->translate(box.center());
    painter->scale(scale, scale);
    painter->translate(-box.center());
    painter->drawPixmap(offset, picture);
    painter->restore();
}
