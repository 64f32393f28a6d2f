/*
 * Lays out a legend of two chips and rows of paired cards once, in a column of fixed width, and
 * keeps the result until invalidateLayout drops it. Painting scales that column into the widget
 * and takes each row's opacity, shift and mark progress from the elapsed time. Motion therefore
 * never changes the layout, and columnGeometry and fitted read the same cached layout that
 * paintEvent draws.
 */
#include "widgets/onboarding/onboarding_versus_art.h"

#include "core/design/strike_through.h"
#include "core/design/zq_radius.h"
#include "core/design/zq_text_block.h"
#include "core/design/zq_typography.h"
#include "core/motion/motion_math.h"

#include <QPainter>

using MotionMath::atOpacity;

namespace {
// Sizes in the column's own units; the painter's scale applies to them later, and the text scale
// does not.
constexpr double kVersusChipPadH = 10;
constexpr double kVersusChipPadV = 6;
constexpr double kChipMark = 16;
constexpr double kChipMarkGap = 6;
constexpr double kVersusChipGap = 8;
constexpr double kVersusCardPad = 14;
constexpr double kCardMark = 20;
constexpr double kCardMarkGap = 10;

// Holds the label by unique_ptr, so a chip can be moved but not copied.
struct Chip {
    QRectF rect;
    std::unique_ptr<ZQTextBlock> label;
};
struct Card {
    QRectF rect;
    std::unique_ptr<ZQTextBlock> text;
};
} // namespace

// One complete measurement of the column. The rects are already mirrored for the direction stored
// beside them, so painting must use that direction for the marks too.
struct OnboardingVersusArt::Layout {
    QSizeF size;
    Chip general, app;
    std::vector<std::pair<Card, Card>> rows;
    Qt::LayoutDirection direction = Qt::LeftToRight;
};

// The base is initialised first, so the row count is read before rows is moved into m_rows.
OnboardingVersusArt::OnboardingVersusArt(QString generalLabel, QString appLabel, QList<OnboardingCopy::VersusRow> rows,
                                         QWidget *parent)
    : OnboardingTimeline(VersusArt::durationMs(int(rows.size())), parent), m_generalLabel(std::move(generalLabel)),
      m_appLabel(std::move(appLabel)), m_rows(std::move(rows))
{
}

// Defined here because destroying m_layout needs the full Layout type, which the header only
// declares.
OnboardingVersusArt::~OnboardingVersusArt() = default;

// The next call of layout() builds everything again; references it returned earlier are dead after
// this.
void OnboardingVersusArt::invalidateLayout() { m_layout.reset(); }

// Builds on first use and returns the cached layout afterwards. The cache is mutable so that const
// readers such as columnGeometry can trigger the build.
const OnboardingVersusArt::Layout &OnboardingVersusArt::layout() const
{
    if (m_layout)
        return *m_layout;
    auto l = std::make_unique<Layout>();
    const double W = VersusArt::kColumnWidth;
    const double k = textScale();
    const Qt::LayoutDirection dir = layoutDirection();
    l->direction = dir;
    // Everything is placed left to right, then mirrored for Arabic.
    auto mirror = [W, dir](QRectF r) {
        // In a column 352 wide, a rect from 0 to 100 moves to 252 to 352; its width stays the
        // same.
        if (dir == Qt::RightToLeft)
            r.moveLeft(W - r.right());
        return r;
    };
    const ZQTextStyle chipStyle = ZQTypography::captionMedium().withSize(12 * k);

    // Sizes a chip around its label and leaves it at the origin; the caller places it. A label of
    // 60 by 15 gives 20 + 16 + 6 + 60 = 102 wide and 12 + 16 = 28 high, the mark being taller than
    // the text.
    auto makeChip = [&](const QString &text, double maxWidth) {
        Chip chip;
        chip.label = std::make_unique<ZQTextBlock>(text, chipStyle, font());
        const double labelMax = maxWidth - 2 * kVersusChipPadH - kChipMark - kChipMarkGap;
        chip.label->layout(-1, 0, Qt::AlignLeading, dir);
        // The first pass finds the natural width; only a label too wide for the column is laid out
        // again within the limit. At 352 that limit is 352 - 20 - 16 - 6 = 310.
        if (chip.label->size().width() > labelMax)
            chip.label->layout(labelMax, 0, Qt::AlignLeading, dir);
        const QSizeF label = chip.label->size();
        chip.rect = QRectF(0, 0, 2 * kVersusChipPadH + kChipMark + kChipMarkGap + label.width(),
                           2 * kVersusChipPadV + std::max(kChipMark, label.height()));
        return chip;
    };
    l->general = makeChip(m_generalLabel, W);
    l->app = makeChip(m_appLabel, W);
    // Side by side when both fit, else the second wraps under the first.
    if (l->general.rect.width() + kVersusChipGap + l->app.rect.width() <= W) {
        // The shorter chip is centred on the taller one. Chips 102 and 120 wide need 230 with the
        // gap, so both fit in 352 and the second starts at 110.
        const double h = std::max(l->general.rect.height(), l->app.rect.height());
        l->general.rect.moveTopLeft({0, (h - l->general.rect.height()) / 2});
        l->app.rect.moveTopLeft({l->general.rect.width() + kVersusChipGap, (h - l->app.rect.height()) / 2});
    } else {
        l->app.rect.moveTopLeft({0, l->general.rect.height() + kVersusChipGap});
    }
    // Mirrored only after both are placed, since the second position is derived from the
    // unmirrored first.
    l->general.rect = mirror(l->general.rect);
    l->app.rect = mirror(l->app.rect);
    // The lower of the two bottoms works for both arrangements.
    double y = std::max(l->general.rect.bottom(), l->app.rect.bottom()) + VersusArt::kLegendGap;

    const double cardWidth = (W - VersusArt::kCardGap) / 2;
    const double textWidth = cardWidth - 2 * kVersusCardPad;
    const ZQTextStyle generalStyle = ZQTypography::body().withSize(14 * k);
    const ZQTextStyle appStyle = ZQTypography::bodyMedium().withSize(14 * k);
    for (const OnboardingCopy::VersusRow &row : m_rows) {
        Card general, app;
        general.text = std::make_unique<ZQTextBlock>(row.general, generalStyle, font());
        app.text = std::make_unique<ZQTextBlock>(row.app, appStyle, font());
        general.text->layout(textWidth, 0, Qt::AlignLeading, dir);
        app.text->layout(textWidth, 0, Qt::AlignLeading, dir);
        // Both cards of a row take the height of the longer text, so their edges line up. With 40
        // of text the height is 28 + 20 + 10 + 40 = 98.
        const double content = std::max(general.text->size().height(), app.text->size().height());
        const double h = 2 * kVersusCardPad + kCardMark + kCardMarkGap + content;
        general.rect = mirror(QRectF(0, y, cardWidth, h));
        app.rect = mirror(QRectF(cardWidth + VersusArt::kCardGap, y, cardWidth, h));
        // One entry per claim, in the order of m_rows; painting relies on that to find the source
        // text by index.
        l->rows.emplace_back(std::move(general), std::move(app));
        y += h + VersusArt::kRowGap;
    }
    l->size = QSizeF(W, y);
    m_layout = std::move(l);
    return *m_layout;
}

// Copies only the rects, so the result stays valid after the layout is dropped.
OnboardingVersusArt::Geometry OnboardingVersusArt::columnGeometry() const
{
    const Layout &l = layout();
    Geometry g;
    g.size = l.size;
    g.generalChip = l.general.rect;
    g.appChip = l.app.rect;
    for (const auto &[general, app] : l.rows)
        g.rows.emplace_back(general.rect, app.rect);
    return g;
}

FittedColumn OnboardingVersusArt::fitted() const
{
    return fitColumn(layout().size, size(), VersusArt::kMaxWidth, VersusArt::kMaxHeight);
}

void OnboardingVersusArt::paintEvent(QPaintEvent *)
{
    const Layout &l = layout();
    const FittedColumn fit = fitted();
    // A scale of zero or less means there is no room to draw in.
    if (fit.scale <= 0)
        return;
    const double t = elapsedMs();
    const OnboardingPalette c = colors();
    const bool rtl = l.direction == Qt::RightToLeft;

    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // Move first, then scale: the box is in widget coordinates, and everything drawn after this is
    // in column units.
    p.translate(fit.box.topLeft());
    p.scale(fit.scale, fit.scale);

    // Mark first at the start side, then the text.
    auto markBox = [rtl](const QRectF &inner, double size) {
        return QRectF(rtl ? inner.right() - size : inner.left(), inner.top(), size, size);
    };

    const double legend = VersusArt::legendOpacity(t);
    if (legend > 0) {
        p.save();
        p.setOpacity(legend);
        auto drawChip = [&](const Chip &chip, OnboardingMark::Kind kind, const QColor &ink, const QColor &outline,
                            const QColor &fill) {
            const QPainterPath shape = ZQRadius::chipBorder().path(chip.rect.adjusted(0.5, 0.5, -0.5, -0.5));
            p.setPen(QPen(outline, 1));
            p.setBrush(fill);
            p.drawPath(shape);
            const QRectF inner = chip.rect.adjusted(kVersusChipPadH, kVersusChipPadV, -kVersusChipPadH, -kVersusChipPadV);
            QRectF mark = markBox(inner, kChipMark);
            // markBox puts the mark at the top of the padded area; in a chip it is centred
            // instead, as a wrapped label can be taller than the mark.
            mark.moveTop(chip.rect.center().y() - kChipMark / 2);
            paintMark(p, kind, mark, ink, 1.0);
            const QSizeF label = chip.label->size();
            // The label follows the mark towards the end side, so right to left its own width is
            // subtracted to get the left edge.
            const double x = rtl ? mark.left() - kChipMarkGap - label.width() : mark.right() + kChipMarkGap;
            chip.label->draw(&p, QPointF(x, chip.rect.center().y() - label.height() / 2), ink);
        };
        drawChip(l.general, OnboardingMark::Kind::Cross, c.secondary, c.chipOutline, Qt::transparent);
        drawChip(l.app, OnboardingMark::Kind::Check, c.inverse, c.primary, c.primary);
        p.restore();
    }

    for (int i = 0; i < int(l.rows.size()); ++i) {
        const VersusArt::Row r = VersusArt::row(i, t);
        const auto &[general, app] = l.rows[size_t(i)];
        if (r.generalOpacity > 0) {
            p.save();
            p.setOpacity(r.generalOpacity);
            // Moves outline, mark, text and strike together. The save and restore keep this shift
            // and opacity from reaching the next card.
            p.translate(r.shake, 0);
            p.setPen(QPen(atOpacity(c.cardOutline, 0.9), 1));
            p.setBrush(Qt::NoBrush);
            p.drawPath(ZQRadius::cardBorder().path(general.rect.adjusted(0.5, 0.5, -0.5, -0.5)));
            const QRectF inner = general.rect.adjusted(kVersusCardPad, kVersusCardPad, -kVersusCardPad, -kVersusCardPad);
            paintMark(p, OnboardingMark::Kind::Cross, markBox(inner, kCardMark), c.secondary, r.crossProgress);
            // Text and strike must share this origin, or the line would miss the words.
            const QPointF at(inner.left(), inner.top() + kCardMark + kCardMarkGap);
            general.text->draw(&p, at, c.secondary);
            if (r.struck)
                StrikeThrough::draw(&p, *general.text, m_rows[i].general, at, c.secondary);
            p.restore();
        }
        if (r.appOpacity > 0) {
            p.save();
            p.setOpacity(r.appOpacity);
            p.translate(r.appShift, 0);
            p.setPen(Qt::NoPen);
            p.setBrush(c.primary);
            // Filled without a pen, so the half-pixel inset of the outlined card is not needed.
            p.drawPath(ZQRadius::cardBorder().path(app.rect));
            const QRectF inner = app.rect.adjusted(kVersusCardPad, kVersusCardPad, -kVersusCardPad, -kVersusCardPad);
            paintMark(p, OnboardingMark::Kind::Check, markBox(inner, kCardMark), c.inverse, r.checkProgress);
            app.text->draw(&p, QPointF(inner.left(), inner.top() + kCardMark + kCardMarkGap), c.inverse);
            p.restore();
        }
    }
}
