#include "core/design/zq_text_block.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QRawFont>
#include <QPainter>
#include <QStyle>
#include <QTextOption>
#include <cmath>
#include <limits>

namespace {
constexpr qreal kUnbounded = std::numeric_limits<int>::max() / 4;

QTextOption optionFor(Qt::Alignment alignment, Qt::LayoutDirection direction, QTextOption::WrapMode wrap)
{
    // QTextLayout takes alignment as visual: start and end are resolved here.
    QTextOption option(QStyle::visualAlignment(direction, alignment));
    option.setTextDirection(direction);
    option.setWrapMode(wrap);
    return option;
}

// The widest line when every line holds as little as the wrap mode allows.
qreal widestLine(const QString &text, const QFont &font, QTextOption::WrapMode wrap, qreal lineWidth)
{
    QTextLayout probe(text, font);
    probe.setTextOption(optionFor(Qt::AlignLeading, Qt::LeftToRight, wrap));
    probe.beginLayout();
    qreal width = 0;
    for (QTextLine line = probe.createLine(); line.isValid(); line = probe.createLine()) {
        line.setLineWidth(lineWidth);
        width = qMax(width, line.naturalTextWidth());
    }
    probe.endLayout();
    return std::ceil(width);
}
} // namespace

ZQTextBlock::ZQTextBlock(QString text, const ZQTextStyle &style, const QFont &inherited)
    : m_text(std::move(text)), m_font(style.font(inherited)), m_fixedLineHeight(style.lineHeightPx())
{
    if (!m_fixedLineHeight && style.height)
        m_fixedLineHeight = *style.height * QFontInfo(m_font).pixelSize();
    m_text.replace(QLatin1Char('\n'), QChar::LineSeparator);
}

qreal ZQTextBlock::naturalWidth() const { return widestLine(m_text, m_font, QTextOption::NoWrap, kUnbounded); }

qreal ZQTextBlock::longestWordWidth() const
{
    // With word wrapping at a zero width every line holds exactly one word.
    return widestLine(m_text, m_font, QTextOption::WordWrap, 0);
}

void ZQTextBlock::layout(qreal width, int maxLines, Qt::Alignment alignment, Qt::LayoutDirection direction,
                         qreal maxHeight)
{
    if (direction == Qt::LayoutDirectionAuto)
        direction = m_text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    m_direction = direction;
    layoutLines(width, maxLines, alignment, direction);
    if (maxHeight < 0 || m_size.height() <= maxHeight + 0.5)
        return;
    // Keep the lines that fit (at least one), the last with an ellipsis.
    const int fit = qMax(1, int(std::floor((maxHeight - m_overflowTop - m_overflowBottom + 0.5) / m_lineHeight)));
    if (fit < m_lineCount)
        layoutLines(width, fit, alignment, direction);
}

void ZQTextBlock::layoutLines(qreal width, int maxLines, Qt::Alignment alignment, Qt::LayoutDirection direction)
{
    const bool wrap = width >= 0;
    const qreal lineWidth = wrap ? width : kUnbounded;
    m_layout = std::make_unique<QTextLayout>(m_text, m_font);
    m_layout->setTextOption(
        optionFor(alignment, direction, wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap));
    m_elidedLine.reset();
    m_elided = false;
    m_lineCount = 0;

    const QFontMetricsF metrics(m_font);
    m_lineHeight = m_fixedLineHeight ? *m_fixedLineHeight : metrics.lineSpacing();
    qreal y = 0;
    qreal widest = 0;
    qreal inkTop = 0;
    qreal inkBottom = 0;
    const auto measureInk = [&](const QTextLine &line) {
        // Glyphs whose face's box fits the line box keep inside it; only
        // taller faces (Arabic ones, mostly) are measured glyph by glyph.
        if (line.ascent() + line.descent() <= m_lineHeight)
            return;
        for (const QGlyphRun &run : line.glyphRuns()) {
            // The glyphs' own outlines: a run's bounding box is its line box.
            const QRawFont font = run.rawFont();
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (int i = 0; i < glyphs.size() && i < positions.size(); ++i) {
                const QRectF ink = font.boundingRect(glyphs.at(i)).translated(positions.at(i));
                if (ink.isEmpty())
                    continue;
                inkTop = qMin(inkTop, ink.top());
                inkBottom = qMax(inkBottom, ink.bottom());
            }
        }
    };
    const auto place = [&](QTextLine &line) {
        const qreal glyphs = line.ascent() + line.descent();
        line.setPosition(QPointF(0, y + (m_lineHeight - glyphs) / 2));
        widest = qMax(widest, line.naturalTextWidth());
        ++m_lineCount;
        y += m_lineHeight;
    };
    m_layout->beginLayout();
    for (QTextLine line = m_layout->createLine(); line.isValid(); line = m_layout->createLine()) {
        line.setLineWidth(lineWidth);
        const bool last = maxLines > 0 && m_lineCount + 1 == maxLines;
        const int end = line.textStart() + line.textLength();
        if (last && end < m_text.size()) {
            // Cut here: the rest goes on this line with an ellipsis.
            QString rest = m_text.mid(line.textStart());
            rest.replace(QChar::LineSeparator, QLatin1Char(' '));
            const QString cut = metrics.elidedText(rest, Qt::ElideRight, wrap ? width : metrics.horizontalAdvance(rest));
            m_elidedLine = std::make_unique<QTextLayout>(cut, m_font);
            m_elidedLine->setTextOption(optionFor(alignment, direction, QTextOption::NoWrap));
            m_elidedLine->beginLayout();
            QTextLine only = m_elidedLine->createLine();
            only.setLineWidth(lineWidth);
            place(only);
            m_elidedLine->endLayout();
            measureInk(only);
            m_elided = true;
            break;
        }
        place(line);
    }
    m_layout->endLayout();
    // Only the first and the last line can reach out of the block.
    const int kept = m_elided ? m_lineCount - 1 : m_layout->lineCount();
    if (kept > 0)
        measureInk(m_layout->lineAt(0));
    if (kept > 1 && !m_elidedLine)
        measureInk(m_layout->lineAt(kept - 1));
    if (m_text.isEmpty()) {
        m_lineCount = 1;
        y = m_lineHeight;
    }
    m_overflowTop = std::ceil(qMax<qreal>(0, -inkTop));
    m_overflowBottom = std::ceil(qMax<qreal>(0, inkBottom - y));
    m_size = QSizeF(std::ceil(widest), std::ceil(y + m_overflowTop + m_overflowBottom));
}

QStringList ZQTextBlock::lines() const
{
    QStringList out;
    if (!m_layout)
        return out;
    const int drawn = m_elided ? m_lineCount - 1 : m_layout->lineCount();
    for (int i = 0; i < drawn && i < m_layout->lineCount(); ++i) {
        const QTextLine line = m_layout->lineAt(i);
        out << m_text.mid(line.textStart(), line.textLength());
    }
    if (m_elidedLine)
        out << m_elidedLine->text();
    return out;
}

void ZQTextBlock::draw(QPainter *painter, const QPointF &topLeft, const QColor &color) const
{
    if (!m_layout)
        return;
    painter->save();
    painter->setPen(color);
    painter->setFont(m_font);
    const QPointF origin = topLeft + QPointF(0, m_overflowTop);
    const int drawn = m_elided ? m_lineCount - 1 : m_layout->lineCount();
    for (int i = 0; i < drawn && i < m_layout->lineCount(); ++i)
        m_layout->lineAt(i).draw(painter, origin);
    if (m_elidedLine)
        m_elidedLine->lineAt(0).draw(painter, origin);
    painter->restore();
}

QList<ZQTextBlock::LineGeometry> ZQTextBlock::lineGeometry() const
{
    QList<LineGeometry> out;
    if (!m_layout)
        return out;
    const auto add = [&](const QTextLine &line) {
        const QRectF text = line.naturalTextRect();
        out.append({text.left(), text.right(), m_overflowTop + line.y() + line.ascent()});
    };
    const int drawn = m_elided ? m_lineCount - 1 : m_layout->lineCount();
    for (int i = 0; i < drawn && i < m_layout->lineCount(); ++i)
        add(m_layout->lineAt(i));
    if (m_elidedLine)
        add(m_elidedLine->lineAt(0));
    return out;
}
