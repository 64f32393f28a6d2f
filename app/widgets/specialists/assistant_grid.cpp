/*
 * Arranges items row by row in one to three equal columns, chosen by the available width.
 * arrange() does both jobs: heightForWidth() runs it only to measure, setGeometry() runs it to
 * place the items, so both agree on the row heights. Each row is as tall as its tallest item.
 */
#include "widgets/specialists/assistant_grid.h"

#include <QStyle>
#include <QWidget>
#include <algorithm>

AssistantGridLayout::AssistantGridLayout(QWidget *parent) : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
}

AssistantGridLayout::~AssistantGridLayout()
{
    // The layout owns its items; takeAt() hands each one over and returns null once the list is
    // empty, which ends the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

int AssistantGridLayout::columnsFor(int width)
{
    if (width >= kThreeColumnsFrom)
        return 3;
    if (width >= kTwoColumnsFrom)
        return 2;
    return 1;
}

void AssistantGridLayout::addItem(QLayoutItem *item) { m_items.append(item); }

QLayoutItem *AssistantGridLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

int AssistantGridLayout::itemHeight(QLayoutItem *item, int width)
{
    const int wanted = item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
    // The item's minimum height wins when its wanted height is smaller.
    return std::max(wanted, item->minimumSize().height());
}

int AssistantGridLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

QSize AssistantGridLayout::minimumSize() const
{
    int width = 0;
    for (QLayoutItem *item : m_items)
        width = std::max(width, item->minimumSize().width());
    // Only the widest item counts, as a single column is the narrowest arrangement; the height is
    // left to heightForWidth().
    return QSize(width, 0);
}

QSize AssistantGridLayout::sizeHint() const
{
    const int width = kThreeColumnsFrom;
    return QSize(width, heightForWidth(width));
}

void AssistantGridLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int AssistantGridLayout::arrange(const QRect &rect, bool apply) const
{
    const int columns = columnsFor(rect.width());
    const double cell = (rect.width() - kGap * (columns - 1)) / double(columns);
    const QWidget *owner = parentWidget();
    const bool rtl = owner && owner->layoutDirection() == Qt::RightToLeft;
    int y = rect.top();
    for (int start = 0; start < m_items.size(); start += columns) {
        const int end = std::min<int>(start + columns, int(m_items.size()));
        int rowHeight = 0;
        for (int i = start; i < end; ++i)
            rowHeight = std::max(rowHeight, itemHeight(m_items.at(i), int(cell)));
        if (apply) {
            for (int i = start; i < end; ++i) {
                const int column = i - start;
                // Both edges are rounded from the exact fractional position, so rounding errors do
                // not add up across a row and the last of the columns ends at the right edge.
                const int left = int(std::lround(column * (cell + kGap)));
                const int right = int(std::lround(column * (cell + kGap) + cell));
                QRect box(rect.left() + left, y, right - left, rowHeight);
                // Mirrors the box within the rect: in a rect spanning 0 to 99, a box at 0 to 29
                // moves to 70 to 99.
                if (rtl)
                    box.moveLeft(rect.left() + rect.right() - box.right());
                m_items.at(i)->setGeometry(box);
            }
        }
        // The gap goes between rows only, so no space is added after the last one.
        y += rowHeight + (end < m_items.size() ? kGap : 0);
    }
    return y - rect.top();
}
