/*
 * Paints a flat round button by hand from three states: hover, press and keyboard focus. The event
 * handlers only record a flag and request a repaint; paintEvent() then layers the circle, the
 * focus ring and the icon.
 */
#include "widgets/google_auth/auth_icon_button.h"

#include "core/design/app_theme.h"
#include "core/design/zq_icon.h"

#include <QFocusEvent>
#include <QPainter>

AuthIconButton::AuthIconButton(const QString &iconName, const QString &tooltip, QWidget *parent)
    : QAbstractButton(parent), m_iconName(iconName)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // With a fixed policy, layouts keep the button at its size hint of kSide by kSide.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setTooltipText(tooltip);
}

void AuthIconButton::setTooltipText(const QString &tooltip)
{
    setToolTip(tooltip);
    setAccessibleName(tooltip);
}

void AuthIconButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = AppTheme::isDarkAt(this);
    const QColor ink = ZQColors::ink(dark);
    const QRectF circle = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (m_hovered || isDown()) {
        p.setPen(Qt::NoPen);
        // Press wins over hover: while held down the circle has opacity 0.12, otherwise 0.06.
        p.setBrush(ZQColors::atOpacity(ink, isDown() ? 0.12 : 0.06));
        p.drawEllipse(circle);
    }
    if (m_keyboardFocus) {
        p.setPen(QPen(ink, 2));
        p.setBrush(Qt::NoBrush);
        // On a 40 pixel button the ring's path runs from 2 to 38, so its 2 pixel pen covers 1 to
        // 39 and stays within the hover circle.
        p.drawEllipse(circle.adjusted(1, 1, -1, -1));
    }
    const QRectF box((width() - kIconSize) / 2.0, (height() - kIconSize) / 2.0, kIconSize, kIconSize);
    ZQIcon::paint(&p, box, m_iconName, isEnabled() ? ink : ZQColors::atOpacity(ink, 0.38), layoutDirection());
}

void AuthIconButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void AuthIconButton::focusInEvent(QFocusEvent *event)
{
    // Only Tab and Backtab bring up the ring; focus set from code does not.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    update();
    QAbstractButton::focusInEvent(event);
}

void AuthIconButton::focusOutEvent(QFocusEvent *event)
{
    m_keyboardFocus = false;
    update();
    QAbstractButton::focusOutEvent(event);
}

void AuthIconButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}
