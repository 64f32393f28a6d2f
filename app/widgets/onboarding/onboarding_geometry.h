#pragma once

#include <QColor>
#include <QLineF>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>
#include <vector>

// The introduction's pictures as pure functions of the elapsed time t (ms)
// and the picture's size, so tests check numbers, not pixels.

// curve(clamp((t - start) / (end - start), 0, 1)); ease-out cubic by default.
double obPhase(double t, double start, double end, double (*curve)(double) = nullptr);

// The colour roles of the introduction's pictures.
struct OnboardingPalette {
    QColor primary;
    QColor secondary;
    QColor inverse; // text on a primary fill
    QColor background;
    QColor cardOutline;
    QColor chipOutline;

    static OnboardingPalette of(bool dark);
};

// The check mark and the cross, drawn stroke after stroke.
namespace OnboardingMark {
enum class Kind { Check, Cross };
constexpr double kStroke = 2.4;
// The strokes in a size x size box, each an open polyline.
std::vector<QPolygonF> strokes(Kind kind, double size);
// The first progress x (total length) of the strokes.
QPainterPath drawn(Kind kind, double size, double progress);
} // namespace OnboardingMark

// Page 0: a shelf of nine books under an arch, the brand mark crowning it.
namespace LogoArt {
constexpr int kDurationMs = 3600;
constexpr int kBookCount = 9;
// The arch's apex, and the room between it and the mark (both of s).
constexpr double kApex = 0.24;
constexpr double kMarkClearance = 0.025;

struct Book {
    QRectF rect;         // at its current height, standing on the baseline
    QPainterPath shape;  // top corners rounded
    double fillAlpha = 0;
    std::vector<QLineF> bands; // two lines once the book is 80 % grown
};

struct Frame {
    QLineF baseline;           // zero length before it starts
    std::vector<Book> books;   // only the books that have started
    double archDrawn = 0;      // a: fraction of the arch's length
    QPainterPath arch;         // the drawn part (empty while a is 0)
    QRectF markBox;            // unscaled
    double markScale = 0.7;
    double markOpacity = 0;
};

// The square the picture fills inside an area: side min(w, h), centred.
QRectF square(const QSizeF &area);
// The whole arch of a square of side s.
QPainterPath archPath(double s);
Frame at(double s, double t);
} // namespace LogoArt

// Page 1: general AI set against Zarqelin, one row of cards per claim.
namespace VersusArt {
constexpr double kColumnWidth = 352;
constexpr double kMaxWidth = 560;
constexpr double kMaxHeight = 720;
constexpr double kLegendGap = 20;
constexpr double kRowGap = 16;
constexpr double kCardGap = 8;

int durationMs(int rows);
double rowStart(int row);
double legendOpacity(double t);

struct Row {
    double generalOpacity = 0; // p
    double shake = 0;          // sideways px
    double crossProgress = 0;  // x
    bool struck = false;       // x > 0.5
    double appOpacity = 0;     // y
    double appShift = 18;      // px to the right
    double checkProgress = 0;
};
Row row(int index, double t);
} // namespace VersusArt

// A column of natural width fitted into the available space (capped at
// maxW x maxH), scaled uniformly and centred.
struct FittedColumn {
    double scale = 1;
    QRectF box; // where the scaled column lies in the area
};
FittedColumn fitColumn(const QSizeF &column, const QSizeF &area, double maxW, double maxH);

// Page 2: a ring of fields of study with one highlighted at a time.
namespace FieldsArt {
constexpr int kDurationMs = 5200;
constexpr int kHighlightStartMs = 1900;
constexpr int kHighlightStepMs = 650;
constexpr int kChipFadeMs = 280;
constexpr double kLabelGap = 16;

// The highlighted node at t, or -1 before the highlight starts.
int highlighted(double t);
QPointF centre(double s);
double ringRadius(double s);
double nodeRadius(double s);
QPointF node(int i, int n, double s);

struct Node {
    QPointF centre;
    double radius = 0; // m
    bool highlighted = false;
    double haloRadius = 0;
    double haloAlpha = 0;
};
struct Spoke {
    QLineF line;
    double alpha = 0.2;
};
// A label stands outside the ring, beyond its node: its box starts at the
// anchor (1.25 r + 16 from the node, straight out from the centre) and grows
// away from the node, so neither the ring nor a spoke runs through it.
struct Label {
    QPointF anchor;
    Qt::Alignment grows; // AlignLeft: to the right of the anchor, AlignTop: below it...
    double maxWidth = 0; // 0.34 s
    double opacity = 0;
    bool highlighted = false;
    // The box of a text of this size.
    QRectF boxFor(const QSizeF &text) const;
    // Where its lines align: towards the node.
    Qt::Alignment textAlignment() const;
};
struct Frame {
    double ringSweep = 0; // radians, clockwise from the top
    std::vector<Spoke> spokes;
    std::vector<Node> nodes;
    bool hasDot = false;
    QPointF dot;
    double markOpacity = 0;
    QRectF markBox;
    std::vector<Label> labels;
    double chipOpacity = 0;
    double chipBottom = 0; // the chip's bottom edge
};
Frame at(double s, int n, double t);
} // namespace FieldsArt

// Page 3: a question typed, a pause, an answer with its passage and reference.
namespace AskArt {
constexpr int kDurationMs = 6200;
constexpr double kColumnWidth = 340;
constexpr const char *kCursor = "\u258D";

// Grapheme clusters of the question shown at t, of `total`.
int typedClusters(int total, double t);
bool cursorShown(int total, double t);
double dotsOpacity(double t);
double dotLift(int i, double t);
double answerOpacity(double t);
double answerShift(double t);
// The width of a bar that starts at `start`, as a fraction of the line.
double barWidth(double fraction, double start, double t);
double referenceOpacity(double t);
double referenceCheck(double t);

struct Bar {
    double fraction;
    double startMs;
};
// The explanation's three bars and the passage's two.
const std::vector<Bar> &explanationBars();
const std::vector<Bar> &passageBars();
} // namespace AskArt
