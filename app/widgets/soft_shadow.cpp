#include "widgets/soft_shadow.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <algorithm>
#include <cmath>

void SoftShadow::paint(QPainter *painter, const QPainterPath &shape, const QColor &color, double opacity, double blur,
                       QPointF offset)
{
    if (opacity <= 0)
        return;
    const int steps = std::clamp(int(std::ceil(blur / 2)), 1, 16);
    painter->save();
    painter->setPen(Qt::NoPen);
    const QPainterPath base = shape.translated(offset);
    // Layers from the widest (faintest edge) to the shape shrunk by half the
    // blur: each adds opacity / steps, so the core reaches the full opacity.
    for (int i = 0; i < steps; ++i) {
        const double spread = blur / 2 * (1.0 - 2.0 * (i + 0.5) / steps);
        QPainterPath layer = base;
        if (spread > 0) {
            QPainterPathStroker stroker;
            stroker.setWidth(2 * spread);
            stroker.setJoinStyle(Qt::RoundJoin);
            layer = base.united(stroker.createStroke(base));
        } else if (spread < 0) {
            QPainterPathStroker stroker;
            stroker.setWidth(-2 * spread);
            layer = base.subtracted(stroker.createStroke(base));
        }
        QColor c = color;
        c.setAlphaF(float(std::clamp(opacity / steps, 0.0, 1.0)));
        painter->setBrush(c);
        painter->drawPath(layer);
    }
    painter->restore();
}
