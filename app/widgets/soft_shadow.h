#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPointF>

class QPainter;

// A soft drop shadow under a shape: the shape, offset, spread over about
// `blur` pixels by stacked layers whose opacities add up to `opacity`.
class SoftShadow {
public:
    static void paint(QPainter *painter, const QPainterPath &shape, const QColor &color, double opacity, double blur,
                      QPointF offset);
};
