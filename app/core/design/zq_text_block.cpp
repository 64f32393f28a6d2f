#include "core/design/zq_text_block.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextOption>
#include <limits>

namespace {
QTextOption optionFor(Qt::Alignment alignment, Qt::LayoutDirection direction, bool wrap)
{
    // QTextLayout takes alignment as visual: start and end are resolved here.
    QTextOption option(QStyle::visualAlignment(direction, alignment));
    option.setTextDirection(direction);
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    return option;
}
} // namespace

ZQTextBlock::ZQTextBlock(QString text, const ZQTextStyle &style, const QFont &inherited)
    : m_text(std::move(text)), m_font(style.font(inherited)), m_fixedLineHeight(style.lineHeightPx())
{
    if (!m_fixedLineHeight && style.height)
        m_fixedLineHeight = *style.height * QFontInfo(m_font).pixelSize();
    m_text.replace(QLatin1Char('\n'), QChar::LineSeparator);
}

qreal ZQTextBlock::naturalWidth() const
{
    QTextLayout probe(m_text, m_font);
    probe.setTextOption(optionFor(Qt::AlignLeading, Qt::LeftToRight, false));
    probe.beginLayout();
    qreal width = 0;
    for (QTextLine line = probe.createLine(); line.isValid(); line = probe.createLine()) {
        line.setLineWidth(std::numeric_limits<int>::max() / 4);
        width = qMax(width, line.naturalTextWidth());
    }
    probe.endLayout();
    return std::ceil(width);
}

void ZQTextBlock::layout(qreal width, int maxLines, Qt::Alignment alignment, Qt::LayoutDirection direction)
{
    const bool wrap = width >= 0;
    const qreal lineWidth = wrap ? width : qreal(std::numeric_limits<int>::max() / 4);
    m_layout = std::make_unique<QTextLayout>(m_text, m_font);
    m_layout->setTextOption(optionFor(alignment, direction, wrap));
    m_elidedLine.reset();
    m_elided = false;
    m_lineCount = 0;

    const QFontMetricsF metrics(m_font);
    m_lineHeight = m_fixedLineHeight ? *m_fixedLineHeight : metrics.lineSpacing();
    qreal y = 0;
    qreal widest = 0;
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
            m_elidedLine->setTextOption(optionFor(alignment, direction, false));
            m_elidedLine->beginLayout();
            QTextLine only = m_elidedLine->createLine();
            only.setLineWidth(lineWidth);
            const qreal glyphs = only.ascent() + only.descent();
            only.setPosition(QPointF(0, y + (m_lineHeight - glyphs) / 2));
            widest = qMax(widest, only.naturalTextWidth());
            m_elidedLine->endLayout();
            m_elided = true;
            ++m_lineCount;
            y += m_lineHeight;
            break;
        }
        const qreal glyphs = line.ascent() + line.descent();
        line.setPosition(QPointF(0, y + (m_lineHeight - glyphs) / 2));
        widest = qMax(widest, line.naturalTextWidth());
        ++m_lineCount;
        y += m_lineHeight;
    }
    m_layout->endLayout();
    if (m_text.isEmpty()) {
        m_lineCount = 1;
        y = m_lineHeight;
    }
    m_size = QSizeF(std::ceil(widest), std::ceil(y));
}

void ZQTextBlock::draw(QPainter *painter, const QPointF &topLeft, const QColor &color) const
{
    if (!m_layout)
        return;
    painter->save();
    painter->setPen(color);
    painter->setFont(m_font);
    const int drawn = m_elided ? m_lineCount - 1 : m_layout->lineCount();
    for (int i = 0; i < drawn && i < m_layout->lineCount(); ++i)
        m_layout->lineAt(i).draw(painter, topLeft);
    if (m_elidedLine)
        m_elidedLine->lineAt(0).draw(painter, topLeft);
    painter->restore();
}
