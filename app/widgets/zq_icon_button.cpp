/*
 * Sets up a text-variant button with no label, styled by a function that reads the icon colour
 * when called, so setIconColor() only stores the colour and repaints.
 */
#include "widgets/zq_icon_button.h"

#include "core/design/app_theme.h"

ZQIconButton::ZQIconButton(const QString &iconName, const QString &tooltip, int iconSize, QWidget *parent)
    : ZQButton(Variant::Text, QString(), iconName, parent), m_iconSize(iconSize)
{
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setStyleFn([this](bool dark) { return styleFor(dark, m_iconSize, m_color); });
}

ZQButtonStyle ZQIconButton::styleFor(bool isDark, int iconSize, std::optional<QColor> color)
{
    ZQButtonStyle s = AppTheme::forBrightness(isDark).textButton;
    s.foreground = color.value_or(ZQColors::ink(isDark));
    s.iconSize = iconSize;
    s.iconGap = 0;
    // An icon of 22 gets 9 px each side, making 40. An odd size such as 21 rounds down to 39, and
    // the minimum size makes up the rest.
    s.paddingH = (kBox - iconSize) / 2;
    s.paddingV = (kBox - iconSize) / 2;
    s.minWidth = kBox;
    s.minHeight = kBox;
    s.shape = ZQCorners::all(999);
    return s;
}

void ZQIconButton::setIconColor(std::optional<QColor> color)
{
    m_color = color;
    update();
}
