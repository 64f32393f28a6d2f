#pragma once

#include <QLayout>
#include <QList>

// Cards in rows: 1, 2 or 3 columns by the grid's own width, equal cells with
// 12 px between them and between rows, every card as tall as the tallest of
// its row. A last row that is not full keeps the cell width of the others.
// Rows start at the start edge (the right in a right-to-left view).
class AssistantGridLayout : public QLayout {
public:
    static constexpr int kGap = 12;
    static constexpr int kTwoColumnsFrom = 560;
    static constexpr int kThreeColumnsFrom = 900;

    explicit AssistantGridLayout(QWidget *parent = nullptr);
    ~AssistantGridLayout() override;

    // Columns for a grid of this width.
    static int columnsFor(int width);
    // The entrance position of the card at grid position i: 1..6, repeating.
    static int revealIndexFor(int position) { return position % 6 + 1; }

    int columns() const { return columnsFor(geometry().width()); }

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    int arrange(const QRect &rect, bool apply) const;
    static int itemHeight(QLayoutItem *item, int width);

    QList<QLayoutItem *> m_items;
};
