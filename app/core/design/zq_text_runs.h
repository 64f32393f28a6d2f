#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QVariantList>

class QPainter;
class QWidget;

// What a painted view tells the layout check about the texts it draws, so
// that their contrast with what lies under them can be measured: one entry
// per text, with the area it is drawn in (widget coordinates), the colour it
// is drawn in (alpha included) and its face. A view declares them either as a
// property "zqTextRuns" (QVariantList) computed at its current size, or sets
// that property in paintEvent (the check paints the tree first).
namespace ZQTextRuns {

inline constexpr const char *kProperty = "zqTextRuns";
// Set (true) on a view that shows an option not open yet, faded on purpose:
// the texts inside it are left out of the contrast measure, as those of a
// disabled view are.
inline constexpr const char *kInactiveProperty = "zqInactive";

QVariantMap run(const QRectF &area, const QColor &color, const QFont &font);
// A text drawn through painter: its area mapped by the painter's transform,
// its face scaled with it and its colour faded by the painter's opacity.
QVariantMap drawn(const QPainter &painter, const QRectF &area, const QColor &color, const QFont &font);

// Read back (the layout check).
struct Run {
    QRectF area;
    QColor color;
    QFont font;
};
QList<Run> of(const QWidget *widget);

} // namespace ZQTextRuns
