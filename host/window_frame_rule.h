#pragma once

#include <QRectF>

// Where the window may stand: always 920 wide and as tall as the screen's
// visible area, movable only sideways within it.
namespace WindowFrameRule {
constexpr double kWidth = 920.0;
// Used when there is no screen at all.
inline QRectF fallbackVisibleArea() { return QRectF(0, 0, 1280, 820); }

// The frame the window opens with on a visible area.
QRectF initialFrame(const QRectF &visible);
// The frame a proposed frame becomes on a visible area.
QRectF constrain(const QRectF &proposed, const QRectF &visible);
} // namespace WindowFrameRule
