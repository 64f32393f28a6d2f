/*
 * Stacks fixed-height placeholder cards in a column and wraps each in a ZQReveal, whose delay
 * grows with the row until it reaches its cap. A card paints itself from the current theme, taking
 * its bar rectangles from a static function that depends only on the inner area and the layout
 * direction.
 */
#include "widgets/zq_skeleton_list.h"

#include "core/design/app_theme.h"
#include "widgets/zq_reveal.h"

#include <QCoreApplication>
#include <QPainter>
#include <QVBoxLayout>

ZQSkeletonList::ZQSkeletonList(int count, int height, QWidget *parent) : QWidget(parent), m_count(std::max(0, count))
{
    // The toolkit's own label for a refreshing list.
    setAccessibleName(QCoreApplication::translate("ZQSkeletonList", "Refresh"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    for (int i = 0; i < m_count; ++i)
        layout->addWidget(new ZQReveal(i, std::nullopt, new ZQSkeletonCard(height)));
    // Takes up the spare height so the cards stay packed at the top.
    layout->addStretch(1);
}

ZQSkeletonCard::ZQSkeletonCard(int height, QWidget *parent) : QWidget(parent)
{
    setFixedHeight(height);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

std::vector<QRectF> ZQSkeletonCard::bars(const QRectF &inner, Qt::LayoutDirection direction)
{
    const QSizeF sizes[] = {{180, 16}, {260, 10}, {120, 10}};
    const double total = 16 + 10 + 10;
    // The height left over is split into two equal gaps: an inner height of 88 gives (88 - 36) / 2
    // = 26, so the bars start at 0, 42 and 78. Below 36 the gap is 0 and the bars run past the
    // bottom edge.
    const double gap = std::max(0.0, (inner.height() - total) / 2);
    std::vector<QRectF> out;
    double y = inner.top();
    for (const QSizeF &s : sizes) {
        const double x = direction == Qt::RightToLeft ? inner.right() - s.width() : inner.left();
        out.emplace_back(x, y, s.width(), s.height());
        y += s.height() + gap;
    }
    return out;
}

void ZQSkeletonCard::paintEvent(QPaintEvent *)
{
    const bool dark = AppTheme::isDarkAt(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the 1 px border on whole pixels and keeps it inside the widget.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = ZQRadius::cardBorder().path(card);
    p.fillPath(shape, ZQColors::raised(dark));
    p.setPen(QPen(ZQColors::border(dark), 1));
    p.drawPath(shape);
    p.setPen(Qt::NoPen);
    p.setBrush(ZQColors::surfaceSubtle(dark));
    for (const QRectF &bar : bars(QRectF(rect()).adjusted(16, 16, -16, -16), layoutDirection()))
        p.drawRoundedRect(bar, 8, 8);
}
