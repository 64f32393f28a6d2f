#pragma once

#include "widgets/learning/rich_spans.h"

#include <QList>
#include <QStringList>
#include <QWidget>

class RichTextView;

// A slide's table: a header row on a subtle fill, then the rows, every cell
// holding styled runs; the first column takes one share of the width and
// every other column 1.4 shares. Thin lines between rows and columns, a frame
// around, corners rounded to 8. Right to left the columns run from the right.
class SlideTable : public QWidget {
    Q_OBJECT
public:
    struct Styles {
        ZQTextStyle head;
        ZQTextStyle first;
        ZQTextStyle cell;
        ZQTextStyle arabic;
    };

    static constexpr int kPadX = 12;
    static constexpr int kPadY = 8;
    static constexpr double kOtherShare = 1.4;

    // rows must hold as many cells as head (see learning::tableRows).
    SlideTable(const QStringList &head, const QList<QStringList> &rows, const Styles &styles, bool dark,
               QWidget *parent = nullptr);

    void setStyles(const Styles &styles);
    int columnCount() const { return m_columns; }
    int rowCount() const { return int(m_cells.size()) / std::max(1, m_columns); } // with the header row
    RichTextView *cell(int row, int column) const;
    // The left edge and width of column c at a total width.
    static QList<std::pair<int, int>> columnSpans(int columns, int width, bool rightToLeft);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QList<int> rowHeights(int width) const;
    void place();

    int m_columns;
    QStringList m_head;
    QList<QStringList> m_rows;
    QList<RichTextView *> m_cells; // row by row, header first
    bool m_dark;
};

// A column of small cards, each a title, a short body and a tag pill.
class SlideTrio : public QWidget {
    Q_OBJECT
public:
    struct Item {
        QString title, body, tag;
    };
    SlideTrio(const QList<Item> &items, bool dark, QWidget *parent = nullptr);
    int cardCount() const { return m_cards; }

private:
    int m_cards = 0;
};
