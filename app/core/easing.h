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
// The plain ease-in-out: slow at both ends, symmetric.
QEasingCurve easeInOut();
// Ease-out that overshoots its end by about 9 % before settling.
QEasingCurve easeOutBack();
} // namespace Easing
