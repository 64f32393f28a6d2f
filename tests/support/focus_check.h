#pragma once

#include <QImage>
#include <QRect>
#include <QString>

class QWidget;

// Checks of what the keyboard focus looks like, on pictures of a window.
namespace FocusCheck {

// How many pixels of area changed their lightness by at least a quarter of
// the whole range from one picture to the other.
int changedPixels(const QImage &before, const QImage &after, const QRect &area);

// Whether target, which has the focus now, shows it in window: against a
// picture of window taken while it did not have it, at least half a
// one-pixel ring's worth of pixels in and around target (8 pixels out, as
// far as within reaches; the whole window without it) changed clearly. why
// says what was seen.
bool showsFocus(QWidget *window, const QImage &unfocused, QWidget *target, QString *why, QRect within = {});

// "ClassName "objectName"", or "nothing".
QString describe(const QWidget *widget);

} // namespace FocusCheck
