#include "widgets/motion/motion_effect.h"

#include <QPainter>
#include <QWidget>
#include <algorithm>

MotionEffect::MotionEffect(QObject *parent) : QGraphicsEffect(parent) { setEnabled(false); }

MotionEffect *MotionEffect::on(QWidget *widget)
{
    if (auto *existing = qobject_cast<MotionEffect *>(widget->graphicsEffect()))
        return existing;
    auto *effect = new MotionEffect(widget);
    widget->setGraphicsEffect(effect);
    return effect;
}

void MotionEffect::setOpacity(double opacity)
{
    opacity = std::clamp(opacity, 0.0, 1.0);
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    changed();
}

void MotionEffect::setOffset(QPointF offset)
{
    if (offset == m_offset)
        return;
    m_offset = offset;
    changed();
}

void MotionEffect::setScale(double scale)
{
    if (scale == m_scale)
        return;
    m_scale = scale;
    changed();
}

void MotionEffect::changed()
{
    const bool identity = m_opacity >= 1.0 && m_offset.isNull() && m_scale == 1.0;
    setEnabled(!identity);
    updateBoundingRect();
    update();
}

QRectF MotionEffect::boundingRectFor(const QRectF &rect) const
{
    return rect.united(rect.translated(m_offset));
}

void MotionEffect::draw(QPainter *painter)
{
    if (m_opacity <= 0.0)
        return;
    QPoint origin;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &origin, QGraphicsEffect::NoPad);
    if (pixmap.isNull())
        return;
    painter->save();
    painter->setOpacity(painter->opacity() * m_opacity);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QRectF bounds = sourceBoundingRect(Qt::LogicalCoordinates);
    const QPointF centre = bounds.center();
    QTransform transform;
    transform.translate(m_offset.x(), m_offset.y());
    transform.translate(centre.x(), centre.y());
    transform.scale(m_scale, m_scale);
    transform.translate(-centre.x(), -centre.y());
    painter->setWorldTransform(transform, true);
    painter->drawPixmap(origin, pixmap);
    painter->restore();
}
