#include "core/design/strike_through.h"

#include "core/design/zq_text_block.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <optional>

namespace {
bool hasArabic(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.script() == QChar::Script_Arabic; });
}

// Ink tops (heights above the baseline) of the glyphs laid out for text, in
// visual order from left to right.
QList<qreal> inkTops(const QFont &font, const QString &text)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6);
    layout.endLayout();
    QList<QPair<qreal, qreal>> placed; // x, top
    for (const QGlyphRun &run : line.glyphRuns()) {
        const QRawFont raw = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (int i = 0; i < glyphs.size() && i < positions.size(); ++i) {
            const QRectF ink = raw.pathForGlyph(glyphs[i]).boundingRect();
            if (!ink.isEmpty())
                placed.append({positions[i].x(), -ink.top()});
        }
    }
    std::sort(placed.begin(), placed.end());
    QList<qreal> out;
    for (const auto &p : placed)
        out << p.second;
    return out;
}

// Between the joining stroke (a tatweel) and the tooth of a dotless medial
// beh: the dots of ت and ث sit above that tooth, those of ب below the line.
std::optional<qreal> arabicHeight(const QFont &font)
{
    static QHash<QString, std::optional<qreal>> known;
    const QString key = font.key();
    if (const auto it = known.constFind(key); it != known.constEnd())
        return *it;
    std::optional<qreal> height;
    const QList<qreal> stroke = inkTops(font, QStringLiteral("\u0640"));
    const QList<qreal> tooth = inkTops(font, QStringLiteral("\u0640\u066E\u0640"));
    if (stroke.size() == 1 && tooth.size() == 3 && tooth[1] > stroke[0])
        height = (stroke[0] + tooth[1]) / 2;
    known.insert(key, height);
    return height;
}
} // namespace

namespace StrikeThrough {

qreal heightAboveBaseline(const QFont &font, const QString &text)
{
    if (hasArabic(text))
        if (const std::optional<qreal> h = arabicHeight(font))
            return *h;
    return QFontMetricsF(font).strikeOutPos();
}

qreal thickness(const QFont &font) { return std::max<qreal>(1.0, QFontMetricsF(font).lineWidth()); }

void draw(QPainter *painter, const ZQTextBlock &block, const QString &text, const QPointF &topLeft, const QColor &color)
{
    const qreal height = heightAboveBaseline(block.font(), text);
    const qreal width = thickness(block.font());
    painter->save();
    for (const ZQTextBlock::LineGeometry &line : block.lineGeometry()) {
        const qreal y = topLeft.y() + line.baseline - height;
        painter->fillRect(QRectF(topLeft.x() + line.left, y - width / 2, line.right - line.left, width), color);
    }
    painter->restore();
}

} // namespace StrikeThrough
