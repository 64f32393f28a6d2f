#pragma once

#include "widgets/catalog/book_identity_card.h"

#include <QAbstractListModel>
#include <QHash>
#include <QListView>
#include <QVariantAnimation>

#include <memory>

class BookCardLayout;
class BookCardList;

// The list's rows: one reading row (or grid row) of up to `columns` cards each.
class BookCardRowModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void reset(QList<BookIdentityCard> cards, int columns);
    const QList<BookIdentityCard> &cards() const { return m_cards; }
    int columns() const { return m_columns; }
    // The card indexes of a row; -1 for an empty cell.
    QList<int> itemsOf(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<BookIdentityCard> m_cards;
    int m_columns = 1;
};

// A scrolling list of book cards that lays out and paints only the rows on
// screen. In reading mode a row holds one card, or two of equal width and
// height when the width (less an allowance) reaches 800 and the text is not
// large; in grid mode a row holds `columns` cells of one height. Cards light
// their border while hovered (180 ms), show the click cursor and activate on
// a click, Enter or Space; the arrow keys move between cards.
class BookCardList : public QListView {
    Q_OBJECT
public:
    static constexpr int kHoverMs = 180;

    explicit BookCardList(QWidget *parent = nullptr);

    void setCards(QList<BookIdentityCard> cards);
    const QList<BookIdentityCard> &cards() const { return m_model->cards(); }

    // Reading rows; columns follow the viewport width less widthAllowance.
    void setReadingMode(int widthAllowance);
    // A grid of columns; each cell at least minCellHeight high (and as high
    // as the tallest card, so no card is cut), `gap` apart both ways.
    void setGridMode(int columns, int minCellHeight, int gap);
    bool gridMode() const { return m_grid; }
    // Space between the viewport's sides and the cards.
    void setSideMargin(int margin);
    // Space above the first row.
    void setTopMargin(int margin);

    int columns() const { return m_model->columns(); }
    // Where a card is, in viewport coordinates (empty when it is not laid out).
    QRect cardRect(int item) const;
    // The card under a viewport point, or -1.
    int cardAt(const QPoint &viewportPoint) const;
    int hoveredCard() const { return m_hovered; }
    double hoverAmount(int item) const;
    int currentCard() const;
    // Calls the activation of a card as a click would.
    void activateCard(int item);

    // The height a card needs at a cell width (cached).
    int cardHeight(int item, int cellWidth) const;
    int cellWidth() const;
    int rowHeight(int row) const;

signals:
    void cardActivated(int item);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    friend class BookCardRowDelegate;
    void regroup();
    void setHovered(int item);
    void invalidateSizes();
    int wantedColumns() const;
    int endMargin() const;
    int gridCellHeight() const;
    const BookCardLayout &paintedLayout(int item, int cellWidth) const;

    BookCardRowModel *m_model;
    bool m_grid = false;
    int m_gridColumns = 1;
    int m_minCellHeight = 0;
    int m_gap = 12;
    int m_widthAllowance = 0;
    int m_sideMargin = 0;
    int m_topMargin = 0;
    int m_lastWidth = -1;
    int m_hovered = -1;
    int m_pressed = -1;
    int m_currentColumn = 0;
    bool m_keyboardFocus = false;
    // Hover in and out of the last two cards.
    int m_fadingOut = -1;
    QVariantAnimation m_hoverIn;
    QVariantAnimation m_hoverOut;
    mutable QHash<QString, int> m_heights;
    // The shown cards as laid out for painting, so a hover frame does not lay
    // every visible card out again; dropped with the cards or the sizes.
    mutable QHash<int, std::shared_ptr<const BookCardLayout>> m_painted;
    mutable int m_gridHeight = -1;
};
