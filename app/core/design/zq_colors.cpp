#include "core/design/zq_colors.h"

QColor ZQColors::atOpacity(QColor color, double opacity)
{
    color.setAlphaF(float(opacity));
    return color;
}

QColor ZQColors::border(bool d) { return d ? QColor(0x454545) : QColor(0xDADADA); }
QColor ZQColors::borderSubtle(bool d) { return d ? QColor(0x2D2D2D) : QColor(0xEBEBEB); }
QColor ZQColors::surfaceSubtle(bool d) { return d ? QColor(0x353535) : QColor(0xEDEDED); }
QColor ZQColors::onInverted(bool d) { return d ? QColor(0x151515) : QColor(0xF6F6F6); }
QColor ZQColors::onInvertedMuted(bool d) { return atOpacity(onInverted(d), 0.72); }
QColor ZQColors::ink(bool d) { return d ? QColor(0xF5F5F5) : QColor(0x171717); }
QColor ZQColors::secondaryText(bool d) { return d ? QColor(0xB8B8B8) : QColor(0x606060); }
QColor ZQColors::tertiaryText(bool d) { return d ? QColor(0x9A9A9A) : QColor(0x6B6B6B); }
QColor ZQColors::page(bool d) { return d ? QColor(0x151515) : QColor(0xF6F6F6); }
QColor ZQColors::raised(bool d) { return d ? QColor(0x292929) : QColor(0xFFFFFF); }
QColor ZQColors::error(bool d) { return d ? QColor(0xF87171) : QColor(0xB91C1C); }
