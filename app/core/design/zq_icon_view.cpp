#include "core/design/zq_icon_view.h"

#include "core/design/zq_colors.h"
#include "core/design/zq_icon.h"

#include <QPainter>

ZQIconView::ZQIconView(const QString &name, int size, std::optional<QColor> color, QWidget *parent)
    : QWidget(parent), m_name(name), m_size(size), m_color(color)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ZQIconView::setIconName(const QString &name)
{
    m_name = name;
    update();
}

void ZQIconView::setColor(std::optional<QColor> color)
{
    m_color = color;
    update();
}

void ZQIconView::setIconSize(int size)
{
    m_size = size;
    updateGeometry();
    update();
}

void ZQIconView::paintEvent(QPaintEvent *)
{
    if (m_name.isEmpty())
        return;
    QPainter p(this);
    const qreal side = qMin<qreal>(m_size, qMin(width(), height()));
    const QRectF box((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    const QColor color = m_color.value_or(palette().color(QPalette::WindowText));
    ZQIcon::paint(&p, box, m_name, isEnabled() ? color : ZQColors::atOpacity(color, 0.38), layoutDirection());
}
