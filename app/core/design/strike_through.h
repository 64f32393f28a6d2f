#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QString>

class QPainter;
class ZQTextBlock;

// A line drawn through a text to cross it out. The face's own strike-out
// position suits Latin letters; in Arabic it runs through the dots above
// letters such as ت, so Arabic text is struck lower, between the top of the
// joining stroke and the top of the letters' teeth, clear of the dots above
// and below.
namespace StrikeThrough {

// Height of the line's middle above the baseline for text set in font.
qreal heightAboveBaseline(const QFont &font, const QString &text);
// Thickness of the line in font.
qreal thickness(const QFont &font);
// Draws the line through every drawn line of a laid-out block placed at topLeft.
void draw(QPainter *painter, const ZQTextBlock &block, const QString &text, const QPointF &topLeft,
          const QColor &color);

} // namespace StrikeThrough
