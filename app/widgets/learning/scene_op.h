#pragma once

#include "widgets/learning/scene_def.h"

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QSizeF>

// The timing and geometry of one op at a scene time (appearance, motion,
// shake and partial drawing), apart from any painter so that tests can read them.
namespace scene {

// The two timing curves: cubic Bézier curves from (0, 0) to (1, 1).
double easeOutCubic(double x);   // control points (0.215, 0.61), (0.355, 1)
double easeInOutCubic(double x); // control points (0.645, 0.045), (0.355, 1)

// Progress of a phase: curve(clamp((t - start) / dur)) when dur > 0; when
// dur <= 0, 1 from t >= start on, else 0.
double ease(double t, double start, double dur, double (*curve)(double) = easeOutCubic);

// Where an op stands at a time.
struct OpState {
    double e = 0;     // fade-in progress (ease-out)
    double m = 0;     // move progress (ease-in-out)
    double f = 0;     // fade-out progress
    double alpha = 0; // opacity, 0..1
    double x = 0, y = 0; // placed anchor: entry offset, move and shake applied
    double r = 0;     // radius after the move's change
    bool visible = false; // e > 0 and alpha > 0.003
};
OpState stateAt(const Op &op, double t);
// The end of a line: entry offset and move, no shake.
QPointF lineEnd(const Op &op, const OpState &s);

// The frame's scale: min(W / 100, H / 56); 0 for a view without area.
double sceneScale(QSizeF size);
// The base line width in scene units: max(1.3 / s, 0.38).
double baseLineWidth(double s);
// Font size of a text in logical pixels: max(size, 11 / s) * s, unrounded.
double textPixelSize(double size, double s);
// A text with a character of U+0600..U+06FF: set right to left in the Arabic style.
bool isArabicText(const QString &text);

// Adds an arc of the circle (centre, radius) from angle a0 sweeping `sweep`
// radians, clockwise on screen for a positive sweep. Starts a new contour at
// the arc's start when moveTo, else joins it with a line.
void addArc(QPainterPath &path, QPointF centre, double radius, double a0, double sweep, bool moveTo = true);
// The closed regular polygon of n vertices: vertex k at angle rot - π/2 + 2πk/n.
QPainterPath polyPath(QPointF centre, int n, double r, double rot);

// The path's contours flattened to polygons, in the path's own units.
QList<QPolygonF> contours(const QPainterPath &path);
double pathLength(const QPainterPath &path);
// The first fraction of the whole length, over every contour in order.
QPainterPath partialPath(const QPainterPath &path, double fraction);
// Dashes of `dash` units every `dash + gap` units from the start of each contour.
QPainterPath dashedPath(const QPainterPath &path, double dash, double gap);

// One shape to draw for an op.
struct Piece {
    enum Kind {
        Fill,         // filled with the ink at alpha * opacity
        Stroke,       // stroked with the op's dash and draw-on, width 1.15·lw
        StrokeDirect, // stroked as it is, at `width` (1.15·lw unless set)
        Glow,         // radial glow in centre/radius, ink at alpha·0.34 in the middle
        PaperFill,    // filled with the paper colour at alpha
    };
    Kind kind = Fill;
    QPainterPath path;
    double opacity = 1; // factor on the op's alpha
    double width = 0;   // StrokeDirect: the width; 0 means 1.15·lw
    QPointF centre;     // Glow
    double radius = 0;  // Glow
};

// The shapes of a visible op other than text, in drawing order, with lw the
// base line width.
QList<Piece> piecesOf(const Op &op, const OpState &s, double lw);

} // namespace scene
