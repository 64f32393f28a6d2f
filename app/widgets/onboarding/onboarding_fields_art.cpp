/*
 * Draws fields of study as labelled nodes on a ring around the brand mark, with a chip beneath,
 * for whichever moment the timeline has reached. A paint takes its square from square(), asks
 * FieldsArt::at for the animated frame at that side and time, and takes the text boxes from
 * placement(), which ignores the time, so the boxes stand still while the rest grows and fades.
 * square() itself calls placement() repeatedly to find a side at which the texts fit, and keeps
 * the answer until the widget's size changes or invalidateLayout() drops it.
 */
#include "widgets/onboarding/onboarding_fields_art.h"

#include "core/design/scholarly_fonts.h"
#include "core/design/zq_radius.h"
#include "core/design/zq_text_block.h"
#include "core/design/zq_typography.h"
#include "core/design/zq_text_runs.h"
#include "core/motion/motion_math.h"
#include "widgets/zarqelin_mark.h"

#include <QPainter>

using MotionMath::atOpacity;

namespace {
constexpr double kFieldChipPadH = 12;
constexpr double kFieldChipPadV = 6;
}

OnboardingFieldsArt::OnboardingFieldsArt(QStringList fields, QString exclusive, QWidget *parent)
    : OnboardingTimeline(FieldsArt::kDurationMs, parent), m_fields(std::move(fields)), m_exclusive(std::move(exclusive))
{
}

// The two states differ in weight alone; size and line height stay equal, so the highlight leaves
// the line spacing as it was.
ZQTextStyle OnboardingFieldsArt::labelStyle(bool highlighted) const
{
    return ScholarlyFonts::outfit({.fontSize = 12 * textScale(), .fontWeight = highlighted ? 600 : 400, .height = 1.35});
}

// Takes from the frame just the values that depend on s and the number of fields, so the result
// holds at any time. With s = 300 and an exclusive text of 80 by 16, the chip is 104 by 28 with
// its left edge at 98 and its top at 267.5, because chipBottom is 295.5.
OnboardingFieldsArt::Placement OnboardingFieldsArt::placement(double s) const
{
    Placement out;
    const int n = int(m_fields.size());
    const FieldsArt::Frame f = FieldsArt::at(s, n, FieldsArt::kDurationMs);
    double lowest = 0;
    for (int i = 0; i < n; ++i) {
        const FieldsArt::Label &label = f.labels[size_t(i)];
        // Measured in the heavier face, so the highlight never widens it.
        ZQTextBlock text(m_fields[i], labelStyle(true), font());
        text.layout(label.maxWidth, 2, label.textAlignment(), layoutDirection());
        const QRectF box = label.boxFor(text.size());
        out.labels.push_back(box);
        lowest = std::max(lowest, box.bottom());
    }
    ZQTextBlock label(m_exclusive, ZQTypography::captionMedium().withSize(12 * textScale()), font());
    label.layout(-1, 0, Qt::AlignLeading, layoutDirection());
    const QSizeF chip(std::min(s, label.size().width() + 2 * kFieldChipPadH), label.size().height() + 2 * kFieldChipPadV);
    out.chip = QRectF((s - chip.width()) / 2, f.chipBottom - chip.height(), chip.width(), chip.height());
    // On a small ring the chip would cover the lower labels: it goes under them.
    for (const QRectF &r : out.labels) {
        // One hit is enough to stop: the new place lies below the lowest label, so it clears the
        // others too.
        if (r.adjusted(-4, 0, 4, 0).intersects(out.chip)) {
            out.chip.moveTop(lowest + 6);
            out.chipMoved = true;
            break;
        }
    }
    return out;
}

QRectF OnboardingFieldsArt::square() const
{
    // The search below lays out the texts again for each side it tries, so its result is kept per
    // widget size.
    if (m_square && m_squareFor == size())
        return *m_square;
    auto centred = [this](double s) { return QRectF((width() - s) / 2, (height() - s) / 2, s, s); };
    // The labels stand outside the ring and may reach past the square: the
    // ring is as large as the space allows with all of them and the chip inside.
    const QRectF space(QPointF(0, 0), QSizeF(size()));
    // Half a pixel of tolerance keeps rounding from rejecting a box that lies right on the
    // widget's edge.
    auto fits = [&](double s) {
        const QPointF origin = centred(s).topLeft();
        const Placement placed = placement(s);
        if (!space.adjusted(-0.5, -0.5, 0.5, 0.5).contains(placed.chip.translated(origin)))
            return false;
        for (const QRectF &label : placed.labels)
            if (!space.adjusted(-0.5, -0.5, 0.5, 0.5).contains(label.translated(origin)))
                return false;
        return true;
    };
    double s = LogoArt::square(size()).width();
    if (s > 0 && !fits(s)) {
        // The largest ring whose labels and chip stay inside.
        double lo = 0, hi = s;
        // Fourteen halvings narrow the range to s / 16384, about 0.02 pixel for a side of 360. lo
        // moves only to sides that passed, so the result fits; if none passes it stays 0 and
        // paintEvent draws nothing.
        for (int i = 0; i < 14; ++i) {
            const double mid = (lo + hi) / 2;
            (fits(mid) ? lo : hi) = mid;
        }
        s = lo;
    }
    m_square = centred(s);
    m_squareFor = size();
    return *m_square;
}

void OnboardingFieldsArt::invalidateLayout() { m_square.reset(); }

void OnboardingFieldsArt::paintEvent(QPaintEvent *)
{
    const QRectF sq = square();
    if (sq.width() <= 0)
        return;
    const double s = sq.width();
    const int n = int(m_fields.size());
    const double t = elapsedMs();
    const FieldsArt::Frame f = FieldsArt::at(s, n, t);
    const OnboardingPalette c = colors();
    const QPointF centre = FieldsArt::centre(s);
    const double R = FieldsArt::ringRadius(s);

    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    p.translate(sq.topLeft());

    // The ring, from the top, clockwise.
    if (f.ringSweep > 0) {
        QPainterPath ring;
        const QRectF box(centre.x() - R, centre.y() - R, 2 * R, 2 * R);
        ring.arcMoveTo(box, 90);
        // Qt counts arc angles in degrees, counter-clockwise from three o'clock, hence the start
        // at 90 and the minus sign. A ringSweep of half pi becomes -90, the quarter from the top
        // to the right.
        ring.arcTo(box, 90, -f.ringSweep * 180 / M_PI);
        p.setPen(QPen(atOpacity(c.primary, 0.16), 1.3, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawPath(ring);
    }
    for (const FieldsArt::Spoke &spoke : f.spokes) {
        if (spoke.line.length() <= 0)
            continue;
        p.setPen(QPen(atOpacity(c.primary, spoke.alpha), 1.3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(spoke.line);
    }
    if (f.hasDot) {
        p.setPen(Qt::NoPen);
        p.setBrush(atOpacity(c.primary, 0.08));
        p.drawEllipse(f.dot, 11, 11);
        p.setBrush(c.primary);
        p.drawEllipse(f.dot, 4, 4);
    }
    for (const FieldsArt::Node &node : f.nodes) {
        if (node.radius <= 0)
            continue;
        if (node.highlighted) {
            p.setPen(Qt::NoPen);
            p.setBrush(atOpacity(c.primary, node.haloAlpha));
            p.drawEllipse(node.centre, node.haloRadius, node.haloRadius);
            p.setBrush(c.primary);
            p.drawEllipse(node.centre, node.radius, node.radius);
        } else {
            p.setPen(Qt::NoPen);
            // A full spoke runs to the node's centre, so the page colour has to cover its end
            // before the half-transparent outline goes on. Nodes must therefore be drawn after the
            // spokes.
            p.setBrush(c.background);
            p.drawEllipse(node.centre, node.radius, node.radius);
            p.setPen(QPen(atOpacity(c.primary, 0.5), 1.3, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(node.centre, node.radius, node.radius);
        }
    }
    if (f.markOpacity > 0) {
        // The mark sits on a disc of the page colour, so the spokes end at
        // its edge instead of running through it.
        p.save();
        p.setOpacity(f.markOpacity);
        // With s = 300 the mark's box is 60 wide and the disc's radius is 36, so the disc reaches
        // 6 past the sides of the box.
        const double disc = 0.6 * f.markBox.width();
        p.setPen(Qt::NoPen);
        p.setBrush(c.background);
        p.drawEllipse(f.markBox.center(), disc, disc);
        ZarqelinMark::paint(&p, f.markBox, c.primary);
        p.restore();
    }

    const double k = textScale();
    const Placement placed = placement(s);
    QVariantList runs;
    for (int i = 0; i < n && i < int(f.labels.size()); ++i) {
        const FieldsArt::Label &label = f.labels[size_t(i)];
        // A label that has not begun to fade in is left out of the runs as well.
        if (label.opacity <= 0)
            continue;
        const QRectF box = placed.labels[size_t(i)];
        ZQTextBlock text(m_fields[i], labelStyle(label.highlighted), font());
        text.layout(box.width(), 2, label.textAlignment(), layoutDirection());
        p.save();
        p.setOpacity(label.opacity);
        text.draw(&p, box.topLeft(), label.highlighted ? c.primary : c.secondary);
        // Handed the painter before restore(), while the label's opacity is still set on it.
        runs << ZQTextRuns::drawn(p, box, label.highlighted ? c.primary : c.secondary, text.font());
        p.restore();
    }

    if (f.chipOpacity > 0) {
        const QRectF chip = placed.chip;
        ZQTextBlock label(m_exclusive, ZQTypography::captionMedium().withSize(12 * k), font());
        label.layout(chip.width() - 2 * kFieldChipPadH, 1, Qt::AlignHCenter, layoutDirection());
        p.save();
        p.setOpacity(f.chipOpacity);
        p.setPen(Qt::NoPen);
        p.setBrush(c.primary);
        p.drawPath(ZQRadius::chipBorder().path(chip));
        label.draw(&p, chip.topLeft() + QPointF(kFieldChipPadH, kFieldChipPadV), c.background);
        runs << ZQTextRuns::drawn(p, chip, c.background, label.font());
        p.restore();
    }
    // Replaces the list of the previous paint; it is empty as long as no text has appeared.
    setProperty(ZQTextRuns::kProperty, runs);
}
