/*
 * Builds the arch as one contour of two straight sides joined by two mirrored curves.
 */
#include "widgets/motion/zq_arch_path.h"

QPainterPath zqArchPath(const QRectF &rect, bool open)
{
    const double L = rect.left(), T = rect.top(), R = rect.right(), B = rect.bottom();
    const double w = rect.width(), h = rect.height(), c = (L + R) / 2.0;
    QPainterPath path;
    path.moveTo(L, B);
    path.lineTo(L, T + 0.4 * h);
    // The first control point stays at x = L, so the side runs into the curve without a corner;
    // the second lies below the apex, which makes the tip pointed.
    path.cubicTo(L, T + 0.19 * h, c - 0.2 * w, T + 0.075 * h, c, T);
    path.cubicTo(c + 0.2 * w, T + 0.075 * h, R, T + 0.19 * h, R, T + 0.4 * h);
    path.lineTo(R, B);
    if (!open)
        path.closeSubpath();
    return path;
}
