/*
 * Shows book cards in a scrolling list whose model rows each hold one or more cards side by side.
 * The model groups cards into rows, the delegate paints them, and the view measures cells, finds
 * the card under the pointer and tracks hover, press and keyboard position. "Item" means a
 * position in the card list and "row" a model row. Sizes are cached, so whatever changes width,
 * font or direction must call invalidateSizes() and then ask for a new layout.
 */
#include "widgets/catalog/book_card_list.h"

#include "core/design/app_theme.h"
#include "core/design/zq_scroll_area.h"
#include "core/easing.h"
#include "core/locale_scope.h"
#include "widgets/catalog/book_card_layout.h"
#include "widgets/catalog/book_reading_rows.h"
#include "core/motion/reduce_motion.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

// ---- model

void BookCardRowModel::reset(QList<BookIdentityCard> cards, int columns)
{
    beginResetModel();
    m_cards = std::move(cards);
    // At least one column, because the view divides by this number.
    m_columns = std::max(1, columns);
    endResetModel();
}

QList<int> BookCardRowModel::itemsOf(int row) const
{
    return BookReadingRows::rowItems(row, m_columns, int(m_cards.size()));
}

int BookCardRowModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : BookReadingRows::rowCount(m_columns, int(m_cards.size()));
}

QVariant BookCardRowModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    // One model row stands for several cards, so its text joins their labels and leaves out empty
    // cells.
    QStringList labels;
    for (int item : itemsOf(index.row()))
        if (item >= 0)
            labels << m_cards.at(item).accessibleLabel();
    return labels.join(QStringLiteral(" · "));
}

// ---- delegate

class BookCardRowDelegate : public QStyledItemDelegate {
public:
    explicit BookCardRowDelegate(BookCardList *list) : QStyledItemDelegate(list), m_list(list) {}

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        // The full viewport width gives each model row a line of its own; the cards are placed
        // inside it by cardRect().
        return QSize(m_list->viewport()->width(), m_list->rowHeight(index.row()));
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const bool dark = AppTheme::isDarkAt(m_list);
        // The ring shows only after keyboard use; a mouse press turns it off again.
        const bool ringShown = m_list->hasFocus() && m_list->m_keyboardFocus;
        for (int item : m_list->m_model->itemsOf(index.row())) {
            if (item < 0)
                continue;
            // The box comes from the same cardRect() that cardAt() uses, so what is drawn and what
            // reacts to the pointer agree.
            const QRect box = m_list->cardRect(item);
            if (box.isEmpty())
                continue;
            const BookCardLayout &layout = m_list->paintedLayout(item, box.width());
            layout.paint(painter, box.topLeft(), box.height(),
                         BookCardLayout::colors(dark, m_list->hoverAmount(item)),
                         ringShown && item == m_list->currentCard());
        }
    }

private:
    BookCardList *m_list;
};

// ---- view

BookCardList::BookCardList(QWidget *parent) : QListView(parent), m_model(new BookCardRowModel(this))
{
    setObjectName(QStringLiteral("BookCardList"));
    setModel(m_model);
    setItemDelegate(new BookCardRowDelegate(this));
    // Selection is not used: the current card is the view's current row together with
    // m_currentColumn.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(false);
    setResizeMode(QListView::Adjust);
    setFrameShape(QFrame::NoFrame);
    // Hover needs move events while no button is down.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    zqUseThinScrollBar(this, 0);
    verticalScrollBar()->setSingleStep(24);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    setPalette(pal);

    for (QVariantAnimation *a : {&m_hoverIn, &m_hoverOut}) {
        a->setDuration(kHoverMs);
        a->setEasingCurve(Easing::easeOutCubic());
        connect(a, &QVariantAnimation::valueChanged, viewport(), qOverload<>(&QWidget::update));
    }
    // Interface faces change with the language, and with them the heights.
    LocaleScope::watch(this, [this] {
        invalidateSizes();
        scheduleDelayedItemsLayout();
    });
}

void BookCardList::setCards(QList<BookIdentityCard> cards)
{
    // These are positions in the old card list and would point at other books in the new one.
    // m_painted goes for the same reason, while m_heights can stay because its keys are made from
    // card content.
    m_hovered = m_pressed = m_fadingOut = -1;
    m_hoverIn.stop();
    m_hoverOut.stop();
    m_gridHeight = -1;
    m_painted.clear();
    m_currentColumn = 0;
    m_model->reset(std::move(cards), wantedColumns());
}

void BookCardList::setReadingMode(int widthAllowance)
{
    // In reading mode the number of columns follows the viewport width less this allowance, and
    // each row is as high as its own tallest card.
    m_grid = false;
    m_widthAllowance = widthAllowance;
    m_gap = BookReadingRows::kGap;
    invalidateSizes();
    regroup();
}

void BookCardList::setGridMode(int columns, int minCellHeight, int gap)
{
    // In grid mode the number of columns is fixed, and all cells share the height of the tallest
    // card, at least minCellHeight.
    m_grid = true;
    m_gridColumns = std::max(1, columns);
    m_minCellHeight = minCellHeight;
    m_gap = gap;
    invalidateSizes();
    regroup();
}

void BookCardList::setSideMargin(int margin)
{
    m_sideMargin = std::max(0, margin);
    invalidateSizes();
    scheduleDelayedItemsLayout();
}

void BookCardList::setTopMargin(int margin)
{
    // The top margin does not change any card's width, and rowHeight() adds it afresh, so the
    // cached heights remain valid.
    m_topMargin = std::max(0, margin);
    scheduleDelayedItemsLayout();
}

int BookCardList::wantedColumns() const
{
    if (m_grid)
        return m_gridColumns;
    return BookReadingRows::columns(viewport()->width() - m_widthAllowance, BookReadingRows::platformTextScale());
}

void BookCardList::regroup()
{
    const int wanted = wantedColumns();
    // A model reset loses the current row, so it happens only when the number of columns really
    // changes. The cards keep their positions, so hover and press still refer to the same books.
    if (wanted != m_model->columns()) {
        const QList<BookIdentityCard> cards = m_model->cards();
        m_model->reset(cards, wanted);
        m_currentColumn = 0;
    }
    scheduleDelayedItemsLayout();
    viewport()->update();
}

void BookCardList::invalidateSizes()
{
    // Only empties the caches. The caller must also schedule a layout, or the rows keep their old
    // heights.
    m_heights.clear();
    m_painted.clear();
    m_gridHeight = -1;
}

// With a side margin of 24 and a scroll bar that takes 10, the end margin is 14.
int BookCardList::endMargin() const
{
    // The scroll bar stands in the end margin, so the cards line up with
    // what lies above the list.
    return std::max(0, m_sideMargin - (width() - viewport()->width()));
}

int BookCardList::cellWidth() const
{
    const int c = m_model->columns();
    const int available = viewport()->width() - m_sideMargin - endMargin();
    // A viewport of 790 with margins 24 and 14 leaves 752; two columns with a gap of 16 are 368
    // wide each. The division drops any remaining pixels.
    return std::max(0, (available - (c - 1) * m_gap) / c);
}

int BookCardList::cardHeight(int item, int width) const
{
    const BookIdentityCard &card = m_model->cards().at(item);
    // The key holds the card's text and the width, so equal cards share one measurement. The
    // control characters keep fields apart: "ab" with "c" differs from "a" with "bc". Font and
    // direction are not in the key, which is why a change of either has to clear the cache.
    const QString key = card.title + QChar(1) + card.author + QChar(1) + card.facts.join(QChar(2)) + QChar(1)
        + card.deathLabel.value_or(QString()) + QChar(1)
        + (card.index ? BookIdentityCard::indexText(*card.index) : QString()) + QChar(1) + QString::number(width);
    const auto it = m_heights.constFind(key);
    if (it != m_heights.constEnd())
        return *it;
    const int h = BookCardLayout(card, width, layoutDirection(), font()).height();
    m_heights.insert(key, h);
    return h;
}

const BookCardLayout &BookCardList::paintedLayout(int item, int width) const
{
    // Laid out when first painted and again when the width differs. The returned reference lasts
    // until this entry is rebuilt or m_painted is cleared, so use it at once and don't store it.
    std::shared_ptr<const BookCardLayout> &layout = m_painted[item];
    if (!layout || layout->width() != width)
        layout = std::make_shared<const BookCardLayout>(m_model->cards().at(item), width, layoutDirection(), font());
    return *layout;
}

int BookCardList::gridCellHeight() const
{
    // -1 means not yet measured. The first call measures all cards, and later calls reuse the
    // result until it is invalidated.
    if (m_gridHeight >= 0)
        return m_gridHeight;
    int tallest = m_minCellHeight;
    const int w = cellWidth();
    for (int i = 0; i < m_model->cards().size(); ++i)
        tallest = std::max(tallest, cardHeight(i, w));
    m_gridHeight = tallest;
    return tallest;
}

int BookCardList::rowHeight(int row) const
{
    int cards = 0;
    if (m_grid) {
        cards = gridCellHeight();
    } else {
        const int w = cellWidth();
        for (int item : m_model->itemsOf(row))
            if (item >= 0)
                cards = std::max(cards, cardHeight(item, w));
    }
    // The row includes the gap below it and, for the first row, the top margin. Cards of 150 and
    // 180 with a gap of 12 and a top margin of 20 make row 0 212 high and a later row 192.
    return cards + m_gap + (row == 0 ? m_topMargin : 0);
}

QRect BookCardList::cardRect(int item) const
{
    const int c = m_model->columns();
    if (item < 0 || item >= m_model->cards().size())
        return {};
    // With two columns, item 5 is in row 2, column 1.
    const int row = item / c;
    const QRect rowRect = visualRect(m_model->index(row));
    if (!rowRect.isValid())
        return {};
    const int column = item % c;
    const int w = cellWidth();
    const int top = rowRect.top() + (row == 0 ? m_topMargin : 0);
    // Takes off what rowHeight() added, so gap and top margin are not part of the card and do not
    // react to clicks.
    const int height = rowHeight(row) - m_gap - (row == 0 ? m_topMargin : 0);
    const int fromStart = m_sideMargin + column * (w + m_gap);
    const int width = viewport()->width();
    // Columns count from the start edge. With a viewport of 790, cells of 368, a gap of 16 and a
    // side margin of 24, column 1 is at 408 left to right and at 14 right to left.
    const int x = layoutDirection() == Qt::RightToLeft ? width - fromStart - w : fromStart;
    return QRect(x, top, w, height);
}

int BookCardList::cardAt(const QPoint &point) const
{
    const QModelIndex index = indexAt(point);
    if (!index.isValid())
        return -1;
    // A point in a row can still lie in a gap, a margin or an empty cell; each of these gives -1.
    for (int item : m_model->itemsOf(index.row()))
        if (item >= 0 && cardRect(item).contains(point))
            return item;
    return -1;
}

double BookCardList::hoverAmount(int item) const
{
    if (item < 0)
        return 0;
    // A hovered card whose fade is not running counts as fully lit. That covers both a finished
    // fade and reduced motion, where no fade starts.
    if (item == m_hovered)
        return m_hoverIn.state() == QAbstractAnimation::Running ? m_hoverIn.currentValue().toDouble() : 1.0;
    if (item == m_fadingOut && m_hoverOut.state() == QAbstractAnimation::Running)
        return m_hoverOut.currentValue().toDouble();
    return 0;
}

void BookCardList::setHovered(int item)
{
    if (item == m_hovered)
        return;
    // Read before the animations stop and m_hovered changes, as both alter the answer. A card left
    // at 0.4 then fades from 0.4 instead of jumping to full first.
    const double leaving = hoverAmount(m_hovered);
    m_hoverIn.stop();
    m_hoverOut.stop();
    m_fadingOut = m_hovered;
    m_hovered = item;
    viewport()->setCursor(item >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (platformReducesMotion()) {
        m_fadingOut = -1;
    } else {
        if (m_fadingOut >= 0) {
            m_hoverOut.setStartValue(leaving);
            m_hoverOut.setEndValue(0.0);
            m_hoverOut.start();
        }
        if (m_hovered >= 0) {
            m_hoverIn.setStartValue(0.0);
            m_hoverIn.setEndValue(1.0);
            m_hoverIn.start();
        }
    }
    viewport()->update();
}

int BookCardList::currentCard() const
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return -1;
    const QList<int> items = m_model->itemsOf(current.row());
    const int column = std::clamp(m_currentColumn, 0, int(items.size()) - 1);
    // The row may end in empty cells: with items 4 and -1 and column 1 the result is 4.
    // m_currentColumn itself is not changed, so moving back to a full row returns to column 1.
    int item = items.value(column, -1);
    // An empty cell: the row's last card.
    for (int c = column; item < 0 && c >= 0; --c)
        item = items.value(c, -1);
    return item;
}

void BookCardList::activateCard(int item)
{
    if (item >= 0 && item < m_model->cards().size())
        emit cardActivated(item);
}

void BookCardList::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    // A change in height alone affects neither columns nor card heights, so the caches are kept.
    if (viewport()->width() == m_lastWidth)
        return;
    m_lastWidth = viewport()->width();
    invalidateSizes();
    regroup();
}

void BookCardList::mouseMoveEvent(QMouseEvent *event)
{
    QListView::mouseMoveEvent(event);
    setHovered(cardAt(event->position().toPoint()));
}

void BookCardList::mousePressEvent(QMouseEvent *event)
{
    m_keyboardFocus = false;
    // Only the left button arms a click; a press with another button clears an earlier one.
    m_pressed = event->button() == Qt::LeftButton ? cardAt(event->position().toPoint()) : -1;
    QListView::mousePressEvent(event);
    if (m_pressed >= 0) {
        // The base class has made the pressed row current; the column completes the position, so
        // arrow keys go on from the clicked card.
        m_currentColumn = m_pressed % m_model->columns();
        viewport()->update();
    }
}

void BookCardList::mouseReleaseEvent(QMouseEvent *event)
{
    QListView::mouseReleaseEvent(event);
    // m_pressed is cleared before the signal goes out. The card activates only if the button is
    // released over the card where it was pressed, so dragging away cancels.
    const int pressed = std::exchange(m_pressed, -1);
    if (event->button() == Qt::LeftButton && pressed >= 0 && cardAt(event->position().toPoint()) == pressed)
        activateCard(pressed);
}

void BookCardList::keyPressEvent(QKeyEvent *event)
{
    m_keyboardFocus = true;
    const int columns = m_model->columns();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        activateCard(currentCard());
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (columns > 1 && currentIndex().isValid()) {
            // Forward means towards the end of the row: Right in a left-to-right layout, Left in a
            // right-to-left one.
            const bool forward = (event->key() == Qt::Key_Right) == (layoutDirection() == Qt::LeftToRight);
            const int next = std::clamp(m_currentColumn + (forward ? 1 : -1), 0, columns - 1);
            // The step stops at the ends of the row and does not enter an empty cell.
            if (m_model->itemsOf(currentIndex().row()).value(next, -1) >= 0)
                m_currentColumn = next;
            viewport()->update();
        }
        // Left and Right end here even with a single column, so the base class does not act on
        // them.
        return;
    default:
        break;
    }
    // Other keys, such as Up and Down, move the current row in the base class, and m_currentColumn
    // keeps the column across rows.
    QListView::keyPressEvent(event);
    viewport()->update();
}

void BookCardList::focusInEvent(QFocusEvent *event)
{
    QListView::focusInEvent(event);
    // Arriving by Tab shows the ring and needs a card to put it on, so the first row becomes
    // current if none is. Focus gained by a click leaves the ring off.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason) {
        m_keyboardFocus = true;
        if (!currentIndex().isValid() && m_model->rowCount() > 0)
            setCurrentIndex(m_model->index(0));
    }
    viewport()->update();
}

bool BookCardList::viewportEvent(QEvent *event)
{
    // No move event follows once the pointer is outside, so the hover has to be ended here.
    if (event->type() == QEvent::Leave)
        setHovered(-1);
    return QListView::viewportEvent(event);
}

void BookCardList::changeEvent(QEvent *event)
{
    QListView::changeEvent(event);
    // Colours are looked up at each paint, so a new palette needs only a repaint. Direction and
    // font change the measured layouts, so those are thrown away.
    if (event->type() == QEvent::PaletteChange)
        viewport()->update();
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::FontChange) {
        invalidateSizes();
        scheduleDelayedItemsLayout();
    }
}

void BookCardList::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QListView::currentChanged(current, previous);
    viewport()->update();
}
