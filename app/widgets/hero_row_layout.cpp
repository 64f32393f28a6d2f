/*
 * Arranges the visible items either side by side, with a trailing item of fixed width and a
 * leading one taking the rest, or stacked at full width. The rule given to the constructor chooses
 * by width, and side by side also needs exactly two visible items. heightForWidth() and
 * setGeometry() make this choice separately with the same widths and gaps, so a change in one must
 * be matched in the other.
 */
#include "widgets/hero_row_layout.h"

#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace {
int heightAt(QLayoutItem *item, int width)
{
    const int h = item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
    // The upper bound is raised to the minimum if need be, because std::clamp is undefined when
    // its bounds are reversed.
    return std::clamp(h, item->minimumSize().height(), std::max(item->minimumSize().height(), item->maximumSize().height()));
}
} // namespace

HeroRowLayout::HeroRowLayout(QWidget *parent, Rule sideBySide, int trailingWidth, int rowGap, int columnGap)
    : QLayout(parent), m_rule(std::move(sideBySide)), m_trailingWidth(trailingWidth), m_rowGap(rowGap),
      m_columnGap(columnGap)
{
    setContentsMargins(0, 0, 0, 0);
}

HeroRowLayout::~HeroRowLayout()
{
    // The layout owns its items, and takeAt() hands that ownership over, so they are deleted here.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void HeroRowLayout::addItem(QLayoutItem *item) { m_items.append(item); }

int HeroRowLayout::count() const { return int(m_items.size()); }

QLayoutItem *HeroRowLayout::itemAt(int index) const { return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr; }

QLayoutItem *HeroRowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    invalidate();
    return m_items.takeAt(index);
}

bool HeroRowLayout::sideBySide(int width) const { return m_rule && m_rule(width); }

QList<QLayoutItem *> HeroRowLayout::visibleItems() const
{
    QList<QLayoutItem *> shown;
    // A hidden widget's item counts as empty, so hiding one of two items gives the other the full
    // width and leaves no gap.
    for (QLayoutItem *item : m_items)
        if (!item->isEmpty())
            shown << item;
    return shown;
}

int HeroRowLayout::heightForWidth(int width) const
{
    const QList<QLayoutItem *> items = visibleItems();
    if (items.isEmpty())
        return 0;
    // With a width of 800, a column gap of 24 and a trailing width of 300, the leading item is
    // measured at 476. The taller item sets the row's height.
    if (items.size() == 2 && sideBySide(width))
        return std::max(heightAt(items[0], std::max(0, width - m_columnGap - m_trailingWidth)),
                        heightAt(items[1], m_trailingWidth));
    int h = 0;
    for (QLayoutItem *item : items)
        h += heightAt(item, width);
    // Gaps lie between items, so three items have two.
    return h + int(items.size() - 1) * m_rowGap;
}

QSize HeroRowLayout::sizeHint() const
{
    const QList<QLayoutItem *> items = visibleItems();
    int w = 0;
    // The preferred width is that of the widest item, as in the stacked form, not the sum of two
    // columns.
    for (QLayoutItem *item : items)
        w = std::max(w, item->sizeHint().width());
    return {w, heightForWidth(w)};
}

// The height a given width needs comes from heightForWidth; the minimum
// holds for every width.
QSize HeroRowLayout::minimumSize() const
{
    int w = 0;
    int h = 0;
    for (QLayoutItem *item : visibleItems()) {
        w = std::max(w, item->minimumSize().width());
        h = std::max(h, item->minimumSize().height());
    }
    return {w, h};
}

void HeroRowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QList<QLayoutItem *> items = visibleItems();
    m_side = items.size() == 2 && sideBySide(rect.width());
    const Qt::LayoutDirection direction = parentWidget() ? parentWidget()->layoutDirection() : Qt::LeftToRight;
    // The rectangles below are worked out for left to right; this mirrors them within the layout
    // for right to left, where the trailing item ends up on the left.
    auto place = [&](QLayoutItem *item, const QRect &r) { item->setGeometry(QStyle::visualRect(direction, rect, r)); };
    if (m_side) {
        const int leading = std::max(0, rect.width() - m_columnGap - m_trailingWidth);
        place(items[0], QRect(rect.left(), rect.top(), leading, rect.height()));
        // QRect::right() is one less than the true edge, hence the + 1.
        place(items[1], QRect(rect.right() + 1 - m_trailingWidth, rect.top(), m_trailingWidth, rect.height()));
        return;
    }
    int y = rect.top();
    for (QLayoutItem *item : items) {
        const int h = heightAt(item, rect.width());
        place(item, QRect(rect.left(), y, rect.width(), h));
        y += h + m_rowGap;
    }
}
