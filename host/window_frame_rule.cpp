/*
 * Computes frames as tall as the visible area, keeping only x from a proposal.
 */
#include "window_frame_rule.h"

#include <algorithm>

QRectF WindowFrameRule::initialFrame(const QRectF &visible)
{
    const double x = std::max(visible.left(), (visible.right() - kWidth) * 0.5);
    return QRectF(x, visible.top(), kWidth, visible.height());
}

QRectF WindowFrameRule::constrain(const QRectF &proposed, const QRectF &visible)
{
    double x = proposed.x();
    if (x + kWidth > visible.right())
        x = visible.right() - kWidth;
    // Checked last, so the left edge wins when the area is too narrow: from 0 to 800, x becomes
    // -120, then 0.
    if (x < visible.left())
        x = visible.left();
    return QRectF(x, visible.top(), kWidth, visible.height());
}
