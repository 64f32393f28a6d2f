/*
 * Draws the button by hand from its current state at every repaint, in layers from checked disc
 * through hover or press tint and focus ring to the icon, while the icon setter and the focus
 * handlers store what the next paint reads.
 */
#include "widgets/round_icon_button.h"

#include "core/design/app_theme.h"
#include "core/design/zq_icon.h"

#include <QFocusEvent>
#include <QPainter>

RoundIconButton::RoundIconButton(const QString &iconName, const QString &tooltip, QWidget *parent)
    : QAbstractButton(parent), m_iconName(iconName)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    // Tab reaches the button but a click doesn't focus it, so clicking leaves the focus where it
    // was.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setTooltipText(tooltip);
}

void RoundIconButton::setIconName(const QString &name)
{
    m_iconName = name;
    update();
}

void RoundIconButton::setTooltipText(const QString &tooltip)
{
    setToolTip(tooltip);
    setAccessibleName(tooltip);
}

void RoundIconButton::paintEvent(QPaintEvent *)
{
    const bool dark = AppTheme::isDarkAt(this);
    const QColor ink = ZQColors::ink(dark);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by half the ring's 2 px pen: at 40 px the disc spans 1 to 39 and the stroke 0 to 40,
    // so the edge isn't clipped.
    const QRectF disc = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(Qt::NoPen);
    if (isChecked()) {
        p.setBrush(ZQColors::surfaceSubtle(dark));
        p.drawEllipse(disc);
    }
    if (isEnabled() && (isDown() || underMouse())) {
        p.setBrush(ZQColors::atOpacity(ink, isDown() ? 0.12 : 0.06));
        p.drawEllipse(disc);
    }
    if (m_keyboardFocus && hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(ink, 2));
        p.drawEllipse(disc);
    }
    const QColor color = isCheckable() && !isChecked() ? ZQColors::secondaryText(dark) : ink;
    const QRectF icon((width() - kIconSize) / 2.0, (height() - kIconSize) / 2.0, kIconSize, kIconSize);
    ZQIcon::paint(&p, icon, m_iconName, isEnabled() ? color : ZQColors::atOpacity(color, 0.38), layoutDirection());
}

void RoundIconButton::focusInEvent(QFocusEvent *event)
{
    // Focus that comes back for another reason, such as window activation, clears the flag, so no
    // ring shows then.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

void RoundIconButton::focusOutEvent(QFocusEvent *event)
{
    m_keyboardFocus = false;
    QAbstractButton::focusOutEvent(event);
}
