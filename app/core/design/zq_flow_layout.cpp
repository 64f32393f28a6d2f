#include "core/design/zq_flow_layout.h"

#include <QStyle>
#include <QWidget>

ZQFlowLayout::ZQFlowLayout(QWidget *parent, int hSpacing, int vSpacing)
    : QLayout(parent), m_hSpacing(hSpacing), m_vSpacing(vSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

ZQFlowLayout::~ZQFlowLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void ZQFlowLayout::addItem(QLayoutItem *item) { m_items.append(item); }

QLayoutItem *ZQFlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

int ZQFlowLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

QSize ZQFlowLayout::minimumSize() const
{
    // As narrow as the widest item; the height for that is heightForWidth's.
    QSize size;
    for (QLayoutItem *item : m_items)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize ZQFlowLayout::sizeHint() const
{
    // Everything on one row.
    int width = 0;
    int height = 0;
    int visible = 0;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint().expandedTo(item->minimumSize());
        width += hint.width();
        height = qMax(height, hint.height());
        ++visible;
    }
    width += qMax(0, visible - 1) * m_hSpacing;
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void ZQFlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int ZQFlowLayout::arrange(const QRect &rect, bool apply) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.marginsRemoved(m);
    const Qt::LayoutDirection direction = parentWidget() ? parentWidget()->layoutDirection() : Qt::LeftToRight;

    struct Placed {
        QLayoutItem *item;
        QSize size;
    };
    QList<QList<Placed>> rows(1);
    int rowWidth = 0;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        QSize size = item->sizeHint().expandedTo(item->minimumSize()).boundedTo(item->maximumSize());
        size.setWidth(qMin(size.width(), qMax(item->minimumSize().width(), area.width())));
        if (item->hasHeightForWidth())
            size.setHeight(item->heightForWidth(size.width()));
        const int needed = rows.last().isEmpty() ? size.width() : rowWidth + m_hSpacing + size.width();
        if (!rows.last().isEmpty() && needed > area.width()) {
            rows.append(QList<Placed>());
            rowWidth = size.width();
        } else {
            rowWidth = needed;
        }
        rows.last().append(Placed{item, size});
    }

    int y = area.top();
    bool first = true;
    for (const QList<Placed> &row : rows) {
        if (row.isEmpty())
            continue;
        if (!first)
            y += m_vSpacing;
        first = false;
        int height = 0;
        int width = -m_hSpacing;
        for (const Placed &p : row) {
            height = qMax(height, p.size.height());
            width += m_hSpacing + p.size.width();
        }
        if (apply) {
            int x = area.left();
            if (m_rowAlignment & Qt::AlignHCenter)
                x += qMax(0, (area.width() - width) / 2);
            else if (m_rowAlignment & (Qt::AlignTrailing | Qt::AlignRight))
                x += qMax(0, area.width() - width);
            for (const Placed &p : row) {
                const QRect logical(x, y + (height - p.size.height()) / 2, p.size.width(), p.size.height());
                p.item->setGeometry(QStyle::visualRect(direction, area, logical));
                x += p.size.width() + m_hSpacing;
            }
        }
        y += height;
    }
    return y - area.top() + m.top() + m.bottom();
}
