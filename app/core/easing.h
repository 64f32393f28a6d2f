#pragma once

#include <QEasingCurve>

// The cubic Bézier timing curves the interface uses.
namespace Easing {
QEasingCurve cubic(double x1, double y1, double x2, double y2);
QEasingCurve easeIn();
QEasingCurve easeOut();
QEasingCurve easeInCubic();
QEasingCurve easeOutCubic();
QEasingCurve easeInOutCubic();
} // namespace Easing
