/*
 * Paints the whole button itself in layers: the checked disc, the hover or press tint, the focus
 * ring, then the icon. The focus handlers record whether focus came by keyboard, and painting
 * draws the ring only in that case.
 */
#include "widgets/catalog/catalog_icon_button.h"

#include "core/design/app_theme.h"
#include "core/design/zq_icon.h"

#include <QFocusEvent>
#include <QPainter>

CatalogIconButton::CatalogIconButton(const QString &iconName, const QString &tooltip, QWidget *parent)
    : QAbstractButton(parent), m_icon(iconName)
{
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint the button when the pointer enters or leaves, which the hover tint depends
    // on.
    setAttribute(Qt::WA_Hover);
    // A click does not take the focus, so it stays where it was.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CatalogIconButton::setIconName(const QString &name)
{
    m_icon = name;
    update();
}

void CatalogIconButton::paintEvent(QPaintEvent *)
{
    const bool dark = AppTheme::isDarkAt(this);
    const QColor ink = ZQColors::ink(dark);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The 1 px inset leaves room for the outer half of the 2 px focus ring, which would otherwise
    // be clipped at the widget's edge.
    const QRectF disc = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (isChecked())
        p.setBrush(ZQColors::surfaceSubtle(dark));
    else
        p.setBrush(Qt::NoBrush);
    p.setPen(Qt::NoPen);
    p.drawEllipse(disc);
    if (isEnabled() && (isDown() || underMouse())) {
        p.setBrush(ZQColors::atOpacity(ink, isDown() ? 0.12 : 0.06));
        p.drawEllipse(disc);
    }
    if (m_keyboardFocus && hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(ink, 2));
        p.drawEllipse(disc);
    }
    // Only a checkable button that is unchecked gets the secondary colour; a plain button keeps
    // the full ink.
    const QColor color = isCheckable() && !isChecked() ? ZQColors::secondaryText(dark) : ink;
    const QRectF icon((width() - kIcon) / 2.0, (height() - kIcon) / 2.0, kIcon, kIcon);
    ZQIcon::paint(&p, icon, m_icon, isEnabled() ? color : ZQColors::atOpacity(color, 0.38), layoutDirection());
}

void CatalogIconButton::focusInEvent(QFocusEvent *event)
{
    // Focus set by code or by a window coming to the front has another reason and shows no ring.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

void CatalogIconButton::focusOutEvent(QFocusEvent *event)
{
    m_keyboardFocus = false;
    QAbstractButton::focusOutEvent(event);
}
