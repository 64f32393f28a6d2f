#pragma once

#include "core/design/zq_radius.h"
#include "core/design/zq_text_style.h"

#include <QColor>

// Everything a painted button needs to draw itself.
struct ZQButtonStyle {
    QColor fill = Qt::transparent;
    QColor foreground;
    QColor disabledFill = Qt::transparent;
    QColor disabledForeground;
    QColor border = Qt::transparent;
    double borderWidth = 0;
    int minWidth = 0;
    int minHeight = 0;
    int paddingH = 0;
    int paddingV = 0;
    int iconSize = 18;
    int iconGap = 8;
    ZQCorners shape = ZQCorners::all(999);
    ZQTextStyle label;

    bool operator==(const ZQButtonStyle &other) const = default;
};

// Button styles for places that differ from the theme's buttons.
class ZQButtons {
public:
    static ZQButtonStyle compactOutlined(bool isDark);
    // For buttons on ink-coloured panels; isDark only picks the disabled colours.
    static ZQButtonStyle onInk(bool isDark = false);
    static ZQButtonStyle destructive(bool isDark);
};
