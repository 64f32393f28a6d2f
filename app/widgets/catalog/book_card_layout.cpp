/*
 * Measures one book card at a fixed width and draws it. The constructor lays out the text blocks
 * from top to bottom, with y as the running edge, and stores all boxes as if the card read left to
 * right. mirrored() flips them only when they are read or painted, so measuring does not depend on
 * the side. The resulting height is the minimum; paint() accepts a taller cell and moves the facts
 * and chevron down.
 */
#include "widgets/catalog/book_card_layout.h"

#include "core/answer_direction.h"
#include "core/arabic_catalog.h"
#include "core/design/scholarly_fonts.h"
#include "core/design/zq_colors.h"
#include "core/design/zq_icon.h"
#include "core/design/zq_radius.h"
#include "core/design/zq_typography.h"

#include <QPainter>
#include <cmath>

namespace {
// Absolute alignment: an Arabic title hugs the right edge in either direction.
Qt::Alignment alignmentFor(Qt::LayoutDirection textDirection)
{
    return Qt::AlignAbsolute | (textDirection == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
}

QColor mix(const QColor &a, const QColor &b, double t)
{
    // The clamp makes a t outside 0..1 give one of the two end colours instead of an invalid
    // channel. Alpha is blended like the other channels.
    t = std::clamp(t, 0.0, 1.0);
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}
} // namespace

BookCardLayout::BookCardLayout(const BookIdentityCard &card, int width, Qt::LayoutDirection direction,
                               const QFont &base)
    : m_width(width), m_direction(direction)
{
    // A card narrower than its two paddings gets no room rather than a negative width: at 360
    // inner is 320, at 30 it is 0.
    const double inner = std::max(0, width - 2 * kPadding);
    double y = kPadding;

    // Top row: the index, then the title.
    double titleX = kPadding;
    double titleWidth = inner;
    double indexWidth = 0;
    if (card.index) {
        m_index = std::make_shared<ZQTextBlock>(BookIdentityCard::indexText(*card.index),
                                                ArabicCatalog::ui(QColor(), 12, 600), base);
        // The index is laid out before the title because its measured width decides where the
        // title starts. With inner 320 and an index 18 wide, the title starts at 48 and has 292
        // left.
        m_index->layout(-1, 1, Qt::AlignLeading, Qt::RightToLeft);
        indexWidth = m_index->size().width();
        titleX += indexWidth + kIndexGap;
        titleWidth = std::max(0.0, inner - indexWidth - kIndexGap);
    }
    // Face and alignment follow the script of the text, not the direction of the card, so both
    // kinds of title can stand in one list.
    m_titleDirection = answerDirection(card.title);
    const ZQTextStyle titleStyle = m_titleDirection == Qt::RightToLeft
        ? ScholarlyFonts::scheherazadeNew({.fontSize = 22, .fontWeight = 400, .height = 1.55})
        : ZQTypography::cardTitle();
    m_title = std::make_shared<ZQTextBlock>(card.title, titleStyle, base);
    m_title->layout(titleWidth, kTitleLines, alignmentFor(m_titleDirection), m_titleDirection);
    m_titleRect = QRectF(titleX, y, titleWidth, m_title->size().height());
    if (m_index) {
        // Centred on the title's first line.
        const double firstLine = std::min(m_title->lineHeight(), m_title->size().height());
        m_indexRect = QRectF(kPadding, y + (firstLine - m_index->size().height()) / 2, indexWidth,
                             m_index->size().height());
    }
    // The title may take one or two lines, so everything below hangs on its measured height.
    y += m_title->size().height() + kAuthorGap;

    m_authorDirection = answerDirection(card.author);
    const ZQTextStyle authorStyle = m_authorDirection == Qt::RightToLeft
        ? ScholarlyFonts::scheherazadeNew({.fontSize = 16, .height = 1.5})
        : ZQTypography::caption();
    m_author = std::make_shared<ZQTextBlock>(card.author, authorStyle, base);
    m_author->layout(inner, kAuthorLines, alignmentFor(m_authorDirection), m_authorDirection);
    m_authorRect = QRectF(kPadding, y, inner, m_author->size().height());
    y += m_author->size().height() + kFactsGap;

    // Facts flow from the start edge; the chevron closes the row at the end.
    const double flowWidth = std::max(0.0, inner - kChevron - kChevronGap);
    // At width 360 inner is 320, the facts flow in 288 beside the chevron, and a fact with an icon
    // has 268 for its text.
    const double textRoom = std::max(0.0, flowWidth - kFactIcon - kFactIconGap);
    double x = 0;
    double rowTop = 0;
    double rowHeight = 0;
    for (const BookIdentityCard::Fact &fact : card.shownFacts()) {
        Fact f;
        f.icon = fact.icon;
        f.direction = answerDirection(fact.text);
        const ZQTextStyle style = f.direction == Qt::RightToLeft ? ArabicCatalog::ui(QColor(), 12)
                                                                 : ZQTypography::caption();
        f.text = std::make_shared<ZQTextBlock>(fact.text, style, base);
        const double iconPart = f.icon.isEmpty() ? 0 : kFactIcon + kFactIconGap;
        const double room = f.icon.isEmpty() ? flowWidth : textRoom;
        // Rounded up so that a fraction of a pixel does not force a break in text that fits. Text
        // wider than the room is laid out at the room's width, on up to kFactLines lines.
        const double natural = std::ceil(f.text->naturalWidth());
        f.text->layout(std::min(natural, room), kFactLines, Qt::AlignLeading, f.direction);
        const double w = iconPart + f.text->size().width();
        const double h = std::max<double>(f.icon.isEmpty() ? 0 : kFactIcon, f.text->size().height());
        // x > 0 keeps a fact that is too wide for the row from leaving an empty row above it. With
        // 288 to fill, a first fact of 150 puts x at 166; a second of 130 would end at 296, so it
        // opens a new row.
        if (x > 0 && x + w > flowWidth) {
            x = 0;
            rowTop += rowHeight + kFactLineSpacing;
            rowHeight = 0;
        }
        f.box = QRectF(kPadding + x, y + rowTop, w, h);
        const double firstLine = std::min(f.text->lineHeight(), f.text->size().height());
        // The icon is centred on the first line of its text, so it stays at the top when the fact
        // wraps.
        f.iconBox = f.icon.isEmpty() ? QRectF()
                                     : QRectF(f.box.left(), f.box.top() + (firstLine - kFactIcon) / 2, kFactIcon, kFactIcon);
        f.textBox = QRectF(f.box.left() + iconPart, f.box.top(), f.text->size().width(), f.text->size().height());
        m_facts.append(f);
        x += w + kFactSpacing;
        rowHeight = std::max(rowHeight, h);
    }
    // rowTop is the top of the last row and rowHeight the height of that row, so their sum is the
    // full height. Without facts the chevron alone sets the height of the row.
    const double factsHeight = m_facts.isEmpty() ? 0 : rowTop + rowHeight;
    const double rowBox = std::max<double>(factsHeight, kChevron);
    m_chevronRect = QRectF(width - kPadding - kChevron, y + (rowBox - kChevron) / 2, kChevron, kChevron);
    y += rowBox + kPadding;
    // Rounded up, since a height cut to whole pixels could clip the bottom.
    m_height = int(std::ceil(y));
}

QRectF BookCardLayout::mirrored(const QRectF &box) const
{
    // On a card 360 wide a box from 20 to 120 moves to 240 to 340. A null box stays null, so a
    // missing index does not turn into a box at the far edge.
    if (m_direction != Qt::RightToLeft || box.isNull())
        return box;
    return QRectF(m_width - box.right(), box.top(), box.width(), box.height());
}

QList<QRectF> BookCardLayout::factRects() const
{
    QList<QRectF> out;
    for (const Fact &f : m_facts)
        out << mirrored(f.box);
    return out;
}

int BookCardLayout::titleLineCount() const { return m_title ? m_title->lineCount() : 0; }

BookCardLayout::Colors BookCardLayout::colors(bool isDark, double hover)
{
    Colors c;
    c.fill = ZQColors::raised(isDark);
    const QColor strong = isDark ? QColor(0x808080) : QColor(0x767676);
    c.border = mix(ZQColors::borderSubtle(isDark), strong, hover);
    c.ink = ZQColors::ink(isDark);
    c.secondary = ZQColors::secondaryText(isDark);
    c.muted = ZQColors::tertiaryText(isDark);
    // The chevron changes colour in one step, while the border blends gradually.
    c.chevron = hover > 0.5 ? c.ink : c.muted;
    return c;
}

// Surface and ring fill the given height, and index, title and author stay at the top. In a cell
// of 200 with a height() of 170, the facts and chevron move down by 30.
void BookCardLayout::paint(QPainter *p, const QPointF &origin, int height, const Colors &colors, bool focused) const
{
    p->save();
    p->translate(origin);
    p->setRenderHint(QPainter::Antialiasing);
    // The inset of half a pixel puts the 1 px border on pixel centres, so it is drawn sharp and
    // inside the card.
    const QRectF card = QRectF(0, 0, m_width, height).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = ZQRadius::cardBorder().path(card);
    p->fillPath(shape, colors.fill);
    p->setPen(QPen(colors.border, 1));
    p->drawPath(shape);
    if (focused) {
        p->setPen(QPen(colors.ink, 2));
        // An inset of 1 holds the whole 2 px ring within the card, so it does not spill into the
        // gap.
        p->drawPath(ZQRadius::cardBorder().path(QRectF(0, 0, m_width, height).adjusted(1, 1, -1, -1)));
    }

    if (m_index)
        m_index->draw(p, mirrored(m_indexRect).topLeft(), colors.muted);
    m_title->draw(p, mirrored(m_titleRect).topLeft(), colors.ink);
    m_author->draw(p, mirrored(m_authorRect).topLeft(), colors.secondary);
    // In a taller cell the facts row keeps to the bottom, level with its neighbours'.
    const QPointF down(0, std::max(0, height - m_height));
    for (const Fact &f : m_facts) {
        if (!f.icon.isEmpty())
            ZQIcon::paint(p, mirrored(f.iconBox).translated(down), f.icon, colors.secondary, m_direction);
        f.text->draw(p, mirrored(f.textBox).topLeft() + down, colors.secondary);
    }
    // Points towards the far side: left in a right-to-left list.
    ZQIcon::paint(p, mirrored(m_chevronRect).translated(down), QStringLiteral("chevron_right_rounded"), colors.chevron, m_direction);
    p->restore();
}
