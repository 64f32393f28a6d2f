#pragma once

#include <QPainterPath>
#include <QRectF>

// A rounded-corner shape; radii larger than half a side become a pill.
struct ZQCorners {
    double topLeft = 0;
    double topRight = 0;
    double bottomRight = 0;
    double bottomLeft = 0;

    static ZQCorners all(double r) { return {r, r, r, r}; }
    QPainterPath path(const QRectF &rect) const;
    bool operator==(const ZQCorners &other) const = default;
};

// The shared corner shapes.
class ZQRadius {
public:
    static const ZQCorners &xsBorder();     // 8
    static const ZQCorners &cardBorder();   // 24
    static const ZQCorners &inputBorder();  // 28
    static const ZQCorners &dialogBorder(); // 28
    static const ZQCorners &chipBorder();   // 999, a pill
    static const ZQCorners &sheetBorder();  // 32 on top, square below
};
