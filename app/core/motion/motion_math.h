#pragma once

#include <QColor>

// Small numeric helpers shared by the painted views.
namespace MotionMath {
double clamp01(double x);
// The interface's timing curves, evaluated at x (clamped to 0..1).
double easeIn(double x);
double easeOut(double x);
double easeInCubic(double x);
double easeOutCubic(double x);
double easeInOutCubic(double x);
double easeInOut(double x);
// Overshoots 1 on the way (up to about 1.087), ends exactly at 1.
double easeOutBack(double x);
// y^2 (3 - 2y)
double smoothstep(double y);
// x - floor(x)
double frac(double x);
// The colour with its alpha replaced by a (clamped to 0..1).
QColor atOpacity(QColor color, double a);
// Progress of the part of a clock after a delay: 0 until the clock reaches
// delay/total, then easeOutCubic of the rest.
double delayedEaseOut(double clock, double delayMs, double totalMs);
} // namespace MotionMath
