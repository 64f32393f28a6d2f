#include "core/design/zq_card.h"

#include "core/design/app_theme.h"

#include <QPainter>

ZQCard::ZQCard(QWidget *parent) : QWidget(parent) {}

void ZQCard::setFill(std::optional<QColor> fill)
{
    m_fill = fill;
    update();
}

void ZQCard::setBorder(std::optional<QColor> border)
{
    m_border = border;
    update();
}

void ZQCard::setCorners(std::optional<ZQCorners> corners)
{
    m_corners = corners;
    update();
}

void ZQCard::paintEvent(QPaintEvent *)
{
    const ZQCardTheme card = AppTheme::at(this).card;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double inset = card.borderWidth / 2;
    const QPainterPath shape = m_corners.value_or(card.shape).path(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
    p.fillPath(shape, m_fill.value_or(card.fill));
    const QColor border = m_border.value_or(card.border);
    if (border.alpha() > 0) {
        p.setPen(QPen(border, card.borderWidth));
        p.drawPath(shape);
    }
}
