/*
 * Computes where the pieces of the onboarding pictures lie and how far each has moved, faded or
 * been drawn at a given moment. The functions keep no state between calls: a picture passes in a
 * side or a size and the time in milliseconds, and gets back plain values or a freshly built frame
 * to paint. Nearly all the timing runs through obPhase, which turns a time window into eased
 * progress, so a sequence is a set of overlapping windows. Lengths are mostly fractions of the
 * side s, which lets a picture scale without changing its timing.
 */
#include "widgets/onboarding/onboarding_geometry.h"

#include "core/design/zq_radius.h"
#include "core/motion/motion_math.h"
#include "widgets/motion/path_measure.h"

#include <QLineF>
#include <algorithm>
#include <array>
#include <cmath>

using MotionMath::clamp01;

// Progress of t through the window from start to end, held at the ends outside it. A window of no
// length becomes a step that is 1 from end onwards, which also avoids a division by zero. A null
// curve means easeOutCubic; passing clamp01 as the curve gives linear progress.
double obPhase(double t, double start, double end, double (*curve)(double))
{
    const double x = end > start ? clamp01((t - start) / (end - start)) : (t >= end ? 1.0 : 0.0);
    return curve ? curve(x) : MotionMath::easeOutCubic(x);
}

// The colours are given by position, so both branches must list them in the same order.
OnboardingPalette OnboardingPalette::of(bool dark)
{
    if (dark)
        return {QColor(0xF5F5F5), QColor(0xB8B8B8), QColor(0x171717), QColor(0x151515), QColor(0x454545), QColor(0x808080)};
    return {QColor(0x171717), QColor(0x606060), QColor(0xF5F5F5), QColor(0xF6F6F6), QColor(0xDADADA), QColor(0x767676)};
}

// ---------------------------------------------------------------- marks

std::vector<QPolygonF> OnboardingMark::strokes(Kind kind, double size)
{
    auto at = [size](double x, double y) { return QPointF(x * size, y * size); };
    if (kind == Kind::Check)
        return {QPolygonF{at(0.2, 0.55), at(0.42, 0.76), at(0.8, 0.28)}};
    return {QPolygonF{at(0.26, 0.26), at(0.74, 0.74)}, QPolygonF{at(0.74, 0.26), at(0.26, 0.74)}};
}

// Spends a budget of length along the strokes, as a pen would. A cross at progress 0.75 has used
// up its first diagonal and half of the second, so the path stops at the centre of the mark.
// Progress 0 gives an empty path.
QPainterPath OnboardingMark::drawn(Kind kind, double size, double progress)
{
    const std::vector<QPolygonF> all = strokes(kind, size);
    double total = 0;
    for (const QPolygonF &s : all)
        for (int i = 1; i < s.size(); ++i)
            total += QLineF(s[i - 1], s[i]).length();
    double left = clamp01(progress) * total;
    QPainterPath path;
    for (const QPolygonF &s : all) {
        if (left <= 0)
            break;
        path.moveTo(s.first());
        for (int i = 1; i < s.size() && left > 0; ++i) {
            const QLineF edge(s[i - 1], s[i]);
            if (edge.length() <= left) {
                path.lineTo(s[i]);
                left -= edge.length();
            } else {
                // Here the edge is longer than what is left, and left is above zero, so the
                // division is sound and the point lies on the edge.
                path.lineTo(edge.pointAt(left / edge.length()));
                left = 0;
            }
        }
    }
    return path;
}

// ---------------------------------------------------------------- page 0

namespace {
// Final heights as fractions of the side, in order from the left.
constexpr std::array<double, LogoArt::kBookCount> kBookHeights{0.34, 0.46, 0.40, 0.52, 0.44, 0.50, 0.38, 0.46, 0.36};
}

QRectF LogoArt::square(const QSizeF &area)
{
    const double s = std::max(0.0, std::min(area.width(), area.height()));
    return QRectF((area.width() - s) / 2, (area.height() - s) / 2, s, s);
}

// An open path from the left foot over the apex to the right foot. The direction matters, because
// at() reveals the arch by cutting a segment from its start.
QPainterPath LogoArt::archPath(double s)
{
    QPainterPath p;
    p.moveTo(0.17 * s, 0.9 * s);
    p.lineTo(0.17 * s, 0.54 * s);
    p.cubicTo(0.17 * s, 0.375 * s, 0.3845 * s, 0.282 * s, 0.5 * s, kApex * s);
    p.cubicTo(0.6155 * s, 0.282 * s, 0.83 * s, 0.375 * s, 0.83 * s, 0.54 * s);
    p.lineTo(0.83 * s, 0.9 * s);
    return p;
}

LogoArt::Frame LogoArt::at(double s, double t)
{
    Frame f;
    const double w = s, h = s;
    f.baseline = QLineF(0.14 * w, 0.9 * h, 0.14 * w + 0.72 * w * obPhase(t, 0, 500), 0.9 * h);

    const double gap = 0.008 * w;
    // Nine books and eight gaps fill 0.6 of the width, from 0.2 to 0.8. These numbers go with
    // kBookCount and have to change together with it.
    const double b = (0.6 * w - 8 * gap) / 9;
    for (int i = 0; i < kBookCount; ++i) {
        // Each book starts 130 ms after its left neighbour and grows for 600 ms. Books that have
        // not started are skipped, so the list holds just the first few at early times.
        const double q = MotionMath::easeOutCubic(clamp01((t - (350 + 130 * i)) / 600));
        if (q <= 0)
            continue;
        Book book;
        const double height = kBookHeights[size_t(i)] * h * q;
        book.rect = QRectF(0.2 * w + i * (b + gap), 0.9 * h - height, b, height);
        book.shape = ZQCorners{4, 4, 0, 0}.path(book.rect);
        book.fillAlpha = 0.10 + 0.07 * (i % 3);
        if (q > 0.8) {
            for (double at : {0.22, 0.34}) {
                // Measured up from the baseline as a share of the current height, so the bands
                // rise with the book while it finishes growing.
                const double y = 0.9 * h - at * height;
                book.bands.emplace_back(book.rect.left() + 2, y, book.rect.right() - 2, y);
            }
        }
        f.books.push_back(std::move(book));
    }

    f.archDrawn = MotionMath::easeInOutCubic(obPhase(t, 1500, 2500));
    // The finished arch needs no measuring; before the start the path stays empty.
    if (f.archDrawn >= 1.0) {
        f.arch = archPath(s);
    } else if (f.archDrawn > 0) {
        const PathMeasure measure(archPath(s));
        f.arch = measure.segment(0, f.archDrawn * measure.length());
    }

    // Above the apex: inside the arch the mark would stand on its line and
    // on the tallest books.
    const double mark = 0.2 * s;
    f.markBox = QRectF((s - mark) / 2, (kApex - kMarkClearance) * s - mark, mark, mark);
    // easeOutBack runs past 1 before it settles, so the mark briefly grows beyond its full size.
    // It is opaque 200 ms before the scale comes to rest.
    f.markScale = 0.7 + 0.3 * obPhase(t, 2300, 3100, MotionMath::easeOutBack);
    f.markOpacity = obPhase(t, 2300, 2900);
    return f;
}

// ---------------------------------------------------------------- page 1

int VersusArt::durationMs(int rows) { return 1250 * std::max(0, rows) + 1400; }

double VersusArt::rowStart(int row) { return 600 + 1250.0 * row; }

double VersusArt::legendOpacity(double t) { return obPhase(t, 0, 500); }

// The steps overlap but finish within the row's 1250 ms: the check is done at b + 1180, before the
// next row begins.
VersusArt::Row VersusArt::row(int index, double t)
{
    const double b = rowStart(index);
    Row r;
    r.generalOpacity = obPhase(t, b, b + 320);
    r.crossProgress = obPhase(t, b + 320, b + 700);
    // The shake is at most 2.2 either way. It is zero until the general side appears, and dies
    // away as the cross is completed.
    r.shake = std::sin(0.09 * t) * 2.2 * (1 - r.crossProgress) * r.generalOpacity;
    r.struck = r.crossProgress > 0.5;
    r.appOpacity = obPhase(t, b + 760, b + 1080);
    r.appShift = 18 * (1 - r.appOpacity);
    r.checkProgress = obPhase(t, b + 860, b + 1180);
    return r;
}

// The limits cap the scale, while the centring uses the whole area. A column of 340 by 500 in an
// area of 360 by 420, with both limits at 400, gets scale 0.8 and a box of 272 by 400 at (44, 10).
// Small columns are enlarged too. An empty column or area gives scale 0 and an empty box in the
// middle.
FittedColumn fitColumn(const QSizeF &column, const QSizeF &area, double maxW, double maxH)
{
    FittedColumn f;
    const double aw = std::min(area.width(), maxW);
    const double ah = std::min(area.height(), maxH);
    if (column.width() <= 0 || column.height() <= 0 || aw <= 0 || ah <= 0) {
        f.scale = 0;
        f.box = QRectF(area.width() / 2, area.height() / 2, 0, 0);
        return f;
    }
    f.scale = std::min(aw / column.width(), ah / column.height());
    const QSizeF scaled = column * f.scale;
    f.box = QRectF((area.width() - scaled.width()) / 2, (area.height() - scaled.height()) / 2, scaled.width(),
                   scaled.height());
    return f;
}

// ---------------------------------------------------------------- page 2

int FieldsArt::highlighted(double t)
{
    static constexpr std::array<int, 5> kOrder{0, 2, 3, 4, 1};
    if (t < kHighlightStartMs)
        return -1;
    const int step = std::min(int(std::floor((t - kHighlightStartMs) / kHighlightStepMs)), 4);
    return kOrder[size_t(step)];
}

QPointF FieldsArt::centre(double s) { return {s / 2, s / 2}; }
double FieldsArt::ringRadius(double s) { return 0.34 * s; }
double FieldsArt::nodeRadius(double s) { return 0.062 * s; }

QPointF FieldsArt::node(int i, int n, double s)
{
    // Node 0 stands at the top, and since y grows downwards the others follow clockwise. With five
    // nodes, node 1 is at -18 degrees, to the right and a little above the centre.
    const double theta = 2 * M_PI * i / std::max(1, n) - M_PI / 2;
    return centre(s) + ringRadius(s) * QPointF(std::cos(theta), std::sin(theta));
}

FieldsArt::Frame FieldsArt::at(double s, int n, double t)
{
    Frame f;
    const QPointF c = centre(s);
    const double r = nodeRadius(s);
    const int lit = highlighted(t);
    f.ringSweep = 2 * M_PI * MotionMath::easeInOutCubic(obPhase(t, 100, 1400));

    for (int i = 0; i < n; ++i) {
        const QPointF at = node(i, n, s);
        const double q = MotionMath::easeOutCubic(clamp01((t - (300 + 120 * i)) / 700));
        Spoke spoke;
        spoke.line = QLineF(c, c + q * (at - c));
        spoke.alpha = i == lit ? 0.7 : 0.2;
        f.spokes.push_back(spoke);
    }
    // The order in highlighted() is made for five fields, so with fewer the lit index can lie
    // outside the ring and no dot is shown.
    if (lit >= 0 && lit < n) {
        // The remainder sends the dot out from the centre again at each step, even after the
        // highlight has settled on its last field.
        const double g = MotionMath::easeInOut(std::fmod(t - kHighlightStartMs, kHighlightStepMs) / kHighlightStepMs);
        f.hasDot = true;
        f.dot = c + g * (node(lit, n, s) - c);
    }

    for (int i = 0; i < n; ++i) {
        Node nd;
        nd.centre = node(i, n, s);
        // The overshoot of easeOutBack makes a node swell past its radius before it settles.
        const double q = MotionMath::easeOutBack(MotionMath::easeOutCubic(clamp01((t - (600 + 120 * i)) / 600)));
        nd.highlighted = i == lit;
        nd.radius = r * q * (nd.highlighted ? 1.25 : 1.0);
        if (nd.highlighted) {
            // k swings between 0 and 1, so the halo reaches 8 to 15 beyond the node, and its alpha
            // runs from 0.05 to 0.10.
            const double k = 0.5 + 0.5 * std::sin(0.012 * t);
            nd.haloRadius = nd.radius + 8 + 7 * k;
            nd.haloAlpha = 0.05 + 0.05 * k;
        }
        f.nodes.push_back(nd);
    }

    const double mark = 0.2 * s;
    f.markBox = QRectF(c.x() - mark / 2, c.y() - mark / 2, mark, mark);
    f.markOpacity = obPhase(t, 600, 1200);

    for (int i = 0; i < n; ++i) {
        Label label;
        const QPointF at = node(i, n, s);
        const QPointF out = (at - c) / ringRadius(s);
        // The distance allows for the enlarged radius of a lit node, so the label need not move
        // when the highlight arrives.
        label.anchor = at + (1.25 * r + kLabelGap) * out;
        // Straight out from the centre, the box grows on the far side of the
        // node's tangent, where the ring never is.
        const Qt::Alignment horizontal = out.x() > 0.25 ? Qt::AlignLeft : out.x() < -0.25 ? Qt::AlignRight : Qt::AlignHCenter;
        const Qt::Alignment vertical = out.y() > 0.25 ? Qt::AlignTop : out.y() < -0.25 ? Qt::AlignBottom : Qt::AlignVCenter;
        label.grows = horizontal | vertical;
        label.maxWidth = 0.34 * s;
        label.opacity = MotionMath::easeOutCubic(clamp01((t - (900 + 150 * i)) / 600));
        label.highlighted = i == lit;
        f.labels.push_back(label);
    }

    // The chip belongs to the second field, the last one highlighted: it
    // fades in over 280 ms once the highlight settles there.
    const double settled = kHighlightStartMs + 4.0 * kHighlightStepMs;
    // Field 1 is lit from the fifth step on, so the time since settled is not negative here. With
    // a single field the chip stays hidden.
    f.chipOpacity = n > 1 && lit == 1 ? clamp01((t - settled) / kChipFadeMs) : 0.0;
    f.chipBottom = s - 0.015 * s;
    return f;
}

// grows names the edge that touches the anchor. For right and bottom, a text of 60 by 20 at anchor
// (100, 50) gets the box from (40, 30) to (100, 50).
QRectF FieldsArt::Label::boxFor(const QSizeF &text) const
{
    double x = anchor.x() - text.width() / 2;
    if (grows & Qt::AlignLeft)
        x = anchor.x();
    else if (grows & Qt::AlignRight)
        x = anchor.x() - text.width();
    double y = anchor.y() - text.height() / 2;
    if (grows & Qt::AlignTop)
        y = anchor.y();
    else if (grows & Qt::AlignBottom)
        y = anchor.y() - text.height();
    return QRectF(QPointF(x, y), text);
}

// AlignAbsolute stops Qt from swapping left and right in a right-to-left layout; the side follows
// from the node's place on the ring, not from the language.
Qt::Alignment FieldsArt::Label::textAlignment() const
{
    if (grows & Qt::AlignLeft)
        return Qt::AlignLeft | Qt::AlignAbsolute;
    if (grows & Qt::AlignRight)
        return Qt::AlignRight | Qt::AlignAbsolute;
    return Qt::AlignHCenter;
}

// ---------------------------------------------------------------- page 3

int AskArt::typedClusters(int total, double t)
{
    return int(std::lround(total * obPhase(t, 500, 1700, MotionMath::clamp01)));
}

// On and off for 330 ms each, starting with on. It goes for good when the last cluster is typed,
// and an empty question has no cursor.
bool AskArt::cursorShown(int total, double t)
{
    return typedClusters(total, t) < total && int(std::floor(t / 330)) % 2 == 0;
}

// Two fades multiplied: full from 2000 to 2900 ms, then out as the answer starts to come in.
double AskArt::dotsOpacity(double t) { return obPhase(t, 1800, 2000) * (1 - obPhase(t, 2900, 3100)); }

// Each dot trails the one before it by 0.9 radians, about 75 ms. Cutting off the negative half of
// the sine lets a dot rest between hops.
double AskArt::dotLift(int i, double t) { return 4 * std::max(0.0, std::sin(0.012 * t - 0.9 * i)); }

double AskArt::answerOpacity(double t) { return obPhase(t, 2900, 3500); }

double AskArt::answerShift(double t) { return 18 * (1 - answerOpacity(t)); }

// The result is a share of the full width, so the caller has to scale it.
double AskArt::barWidth(double fraction, double start, double t) { return fraction * obPhase(t, start, start + 520); }

double AskArt::referenceOpacity(double t) { return obPhase(t, 4700, 5100); }

double AskArt::referenceCheck(double t) { return obPhase(t, 5000, 5500); }

const std::vector<AskArt::Bar> &AskArt::explanationBars()
{
    static const std::vector<Bar> bars{{1.0, 3300}, {0.9, 3500}, {0.62, 3700}};
    return bars;
}

// The last bar is complete at 4670 ms, just before the reference starts to fade in at 4700.
const std::vector<AskArt::Bar> &AskArt::passageBars()
{
    static const std::vector<Bar> bars{{1.0, 3900}, {0.74, 4150}};
    return bars;
}
