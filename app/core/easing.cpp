#include "core/easing.h"

#include <QPointF>

QEasingCurve Easing::cubic(double x1, double y1, double x2, double y2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1.0, 1.0));
    return curve;
}

QEasingCurve Easing::easeIn() { return cubic(0.42, 0, 1, 1); }
QEasingCurve Easing::easeOut() { return cubic(0, 0, 0.58, 1); }
QEasingCurve Easing::easeInCubic() { return cubic(0.55, 0.055, 0.675, 0.19); }
QEasingCurve Easing::easeOutCubic() { return cubic(0.215, 0.61, 0.355, 1); }
QEasingCurve Easing::easeInOutCubic() { return cubic(0.645, 0.045, 0.355, 1); }
QEasingCurve Easing::easeInOut() { return cubic(0.42, 0, 0.58, 1); }
QEasingCurve Easing::easeOutBack() { return cubic(0.175, 0.885, 0.32, 1.275); }
