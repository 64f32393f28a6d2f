#pragma once

#include "core/design/zq_text_block.h"
#include "widgets/catalog/book_identity_card.h"

#include <QFont>
#include <QList>
#include <QRectF>

#include <memory>

class QPainter;

// One book card laid out at a width: where the index, title, author, facts
// and chevron go, in card coordinates. Right to left mirrors every box; a
// title or author in Arabic script is set right-aligned in the reading face,
// anything else left-aligned in the interface face.
class BookCardLayout {
public:
    static constexpr int kPadding = 20;
    static constexpr int kIndexGap = 10;
    static constexpr int kAuthorGap = 4;
    static constexpr int kFactsGap = 12;
    static constexpr int kFactSpacing = 16;
    static constexpr int kFactLineSpacing = 4;
    static constexpr int kFactIcon = 16;
    static constexpr int kFactIconGap = 4;
    static constexpr int kChevron = 24;
    static constexpr int kChevronGap = 8;
    static constexpr int kTitleLines = 2;
    static constexpr int kAuthorLines = 1;
    static constexpr int kFactLines = 2;

    BookCardLayout(const BookIdentityCard &card, int width, Qt::LayoutDirection direction,
                   const QFont &base = QFont());

    int width() const { return m_width; }
    // The height the whole card needs at its width.
    int height() const { return m_height; }

    // Boxes in card coordinates, as drawn (mirrored right to left).
    QRectF indexRect() const { return mirrored(m_indexRect); } // empty without an index
    QRectF titleRect() const { return mirrored(m_titleRect); }
    QRectF authorRect() const { return mirrored(m_authorRect); }
    QList<QRectF> factRects() const; // each fact: icon, gap and text
    QRectF chevronRect() const { return mirrored(m_chevronRect); }
    Qt::LayoutDirection titleDirection() const { return m_titleDirection; }
    Qt::LayoutDirection authorDirection() const { return m_authorDirection; }
    int titleLineCount() const;

    struct Colors {
        QColor fill, border, ink, secondary, muted, chevron;
    };
    // The card's colours in a theme; hover 0..1 blends the border from the
    // faint grey to the strong one, and turns the chevron to ink past half.
    static Colors colors(bool isDark, double hover);

    // Draws the card's surface and content with its top-left at origin; a
    // focus ring when focused. The height may exceed height() (equal cells).
    void paint(QPainter *painter, const QPointF &origin, int height, const Colors &colors, bool focused) const;

private:
    struct Fact {
        QString icon;
        std::shared_ptr<ZQTextBlock> text;
        Qt::LayoutDirection direction;
        QRectF box;      // icon + gap + text
        QRectF iconBox;
        QRectF textBox;
    };
    QRectF mirrored(const QRectF &box) const;

    int m_width;
    int m_height = 0;
    Qt::LayoutDirection m_direction;
    Qt::LayoutDirection m_titleDirection = Qt::LeftToRight;
    Qt::LayoutDirection m_authorDirection = Qt::LeftToRight;
    std::shared_ptr<ZQTextBlock> m_index;
    std::shared_ptr<ZQTextBlock> m_title;
    std::shared_ptr<ZQTextBlock> m_author;
    QList<Fact> m_facts;
    QRectF m_indexRect, m_titleRect, m_authorRect, m_chevronRect;
};
