#include "widgets/notes/note_icon_button.h"

#include "core/design/app_theme.h"
#include "core/design/zq_colors.h"
#include "core/design/zq_icon.h"

#include <QPainter>

NoteIconButton::NoteIconButton(const QString &iconName, const QString &tooltip, QWidget *parent)
    : QAbstractButton(parent), m_iconName(iconName)
{
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void NoteIconButton::setIconName(const QString &name)
{
    m_iconName = name;
    update();
}

void NoteIconButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void NoteIconButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void NoteIconButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = AppTheme::isDarkAt(this);
    QColor ink = ZQColors::ink(dark);
    if (!isEnabled())
        ink = ZQColors::tertiaryText(dark);
    const double fill = isDown() ? 0.12 : (m_hovered || hasFocus()) ? 0.07 : 0.0;
    if (fill > 0 && isEnabled()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ZQColors::atOpacity(ink, fill));
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    const QRectF box((width() - kIconSize) / 2.0, (height() - kIconSize) / 2.0, kIconSize, kIconSize);
    ZQIcon::paint(&painter, box, m_iconName, ink, layoutDirection());
}
