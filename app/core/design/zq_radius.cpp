/*
 * Turns a set of corner radii into a closed painter path and hands out the corner sets that the
 * design shares. Each shared set is a function-local static, built on the first call and returned
 * by const reference, so callers may keep the reference.
 */
#include "core/design/zq_radius.h"

#include <algorithm>

QPainterPath ZQCorners::path(const QRectF &r) const
{
    // No radius may exceed half the shorter side, or neighbouring arcs would overlap. On a
    // rectangle 100 wide and 40 high a radius of 999 becomes 20, which makes a pill.
    const double cap = std::min(r.width(), r.height()) / 2.0;
    const double tl = std::min(topLeft, cap), tr = std::min(topRight, cap);
    const double br = std::min(bottomRight, cap), bl = std::min(bottomLeft, cap);
    QPainterPath p;
    p.moveTo(r.left() + tl, r.top());
    p.lineTo(r.right() - tr, r.top());
    if (tr > 0)
        p.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
    p.lineTo(r.right(), r.bottom() - br);
    if (br > 0)
        p.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    p.lineTo(r.left() + bl, r.bottom());
    if (bl > 0)
        p.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    p.lineTo(r.left(), r.top() + tl);
    if (tl > 0)
        p.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
    p.closeSubpath();
    return p;
}

const ZQCorners &ZQRadius::xsBorder()
{
    static const ZQCorners c = ZQCorners::all(8);
    return c;
}
const ZQCorners &ZQRadius::cardBorder()
{
    static const ZQCorners c = ZQCorners::all(24);
    return c;
}
const ZQCorners &ZQRadius::inputBorder()
{
    static const ZQCorners c = ZQCorners::all(28);
    return c;
}
const ZQCorners &ZQRadius::dialogBorder()
{
    static const ZQCorners c = ZQCorners::all(28);
    return c;
}
const ZQCorners &ZQRadius::chipBorder()
{
    static const ZQCorners c = ZQCorners::all(999);
    return c;
}
const ZQCorners &ZQRadius::sheetBorder()
{
    static const ZQCorners c{32, 32, 0, 0};
    return c;
}
