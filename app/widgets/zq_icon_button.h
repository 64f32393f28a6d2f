#pragma once

#include "core/design/zq_button.h"

// A round, borderless button holding one icon, with a tooltip that names it.
class ZQIconButton : public ZQButton {
    Q_OBJECT
public:
    static constexpr int kBox = 40;

    ZQIconButton(const QString &iconName, const QString &tooltip, int iconSize = 22, QWidget *parent = nullptr);

    // The style: a 40 x 40 circle in the theme's ink (or `color` when set).
    static ZQButtonStyle styleFor(bool isDark, int iconSize, std::optional<QColor> color = {});
    void setIconColor(std::optional<QColor> color);

private:
    int m_iconSize;
    std::optional<QColor> m_color;
};
