#include "core/design/app_theme.h"
#include "core/design/zq_button_style.h"
#include "core/design/zq_typography.h"

ZQButtonStyle ZQButtons::compactOutlined(bool isDark)
{
    ZQButtonStyle s = AppTheme::forBrightness(isDark).outlinedButton;
    s.foreground = ZQColors::ink(isDark);
    s.border = isDark ? QColor(0x808080) : QColor(0x767676);
    s.borderWidth = 1;
    s.minHeight = 36;
    s.minWidth = 0;
    s.paddingH = 12;
    s.paddingV = 0;
    s.label = ZQTypography::captionMedium();
    return s;
}

ZQButtonStyle ZQButtons::onInk(bool isDark)
{
    ZQButtonStyle s = AppTheme::forBrightness(isDark).filledButton;
    s.fill = QColor(0xF5F5F5);
    s.foreground = QColor(0x171717);
    return s;
}

ZQButtonStyle ZQButtons::destructive(bool isDark)
{
    ZQButtonStyle s = AppTheme::forBrightness(isDark).filledButton;
    s.fill = isDark ? QColor(0xF87171) : QColor(0xB91C1C);
    s.foreground = isDark ? QColor(0x171717) : QColor(0xFFFFFF);
    return s;
}
