#pragma once

#include <QImage>
#include <QRect>
#include <QString>

class QWidget;

// Checks of what the keyboard focus looks like, on pictures of a window.
namespace FocusCheck {

// How many pixels of area changed their lightness by at least 96 of 255
// from one picture to the other.
int changedPixels(const QImage &before, const QImage &after, const QRect &area);

// Whether target, which the keyboard has just moved the focus to, shows it
// in window: a picture with the focus against one without it (the focus
// taken away for a moment, then given back as Tab gives it) differs clearly
// in at least half a one-pixel ring's worth of pixels in and around target
// (8 pixels out, as far as within reaches; the whole window without it). why
// says what was seen.
bool showsFocus(QWidget *window, QWidget *target, QString *why, QRect within = {});

// "ClassName "objectName"", or "nothing".
QString describe(const QWidget *widget);

} // namespace FocusCheck
