/*
 * Lays out and paints a list of styled runs as one wrapped text. The runs become a single string
 * with format ranges, laidAt breaks it into lines for a width, and the size queries, the line
 * count and painting all read that result. One layout is cached, keyed by width and direction, and
 * the least width is cached apart from it; whatever changes the runs or the font must drop both.
 */
#include "widgets/learning/rich_text_view.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QStyle>
#include <QTextLayout>
#include <cmath>

// A finished layout, good for just this width and direction. size includes the room in top.
struct RichTextView::Laid {
    int width = -1;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    std::unique_ptr<QTextLayout> layout;
    qreal top = 0; // room above the first line for ink that reaches out of it
    QSizeF size;
};

namespace {

struct RichSource {
    QString text;
    QList<QTextLayout::FormatRange> formats;
    QList<qreal> lineHeights; // per format range
};

RichSource richSource(const QList<RichRun> &runs, const QFont &base)
{
    RichSource source;
    for (const RichRun &run : runs) {
        QString piece = run.text;
        // QTextLayout breaks lines at the line separator, not at a line feed. The swap is one
        // character for one, so the range offsets stay right.
        piece.replace(QLatin1Char('\n'), QChar::LineSeparator);
        const QFont font = run.font(base);
        QTextLayout::FormatRange range;
        range.start = int(source.text.size());
        range.length = int(piece.size());
        range.format.setFont(font, QTextCharFormat::FontPropertiesAll);
        if (run.style.color)
            range.format.setForeground(*run.style.color);
        source.formats << range;
        const std::optional<double> height = run.style.lineHeightPx();
        // Added in step with formats, since richLineHeight pairs the two lists by index. A run
        // without a line height of its own takes its font's line spacing.
        source.lineHeights << (height ? *height : QFontMetricsF(font).lineSpacing());
        source.text += piece;
    }
    return source;
}

QTextOption richOption(Qt::LayoutDirection direction, QTextOption::WrapMode wrap)
{
    // The leading edge is resolved here: left for left to right, right for right to left.
    QTextOption option(QStyle::visualAlignment(direction, Qt::AlignLeading));
    option.setTextDirection(direction);
    option.setWrapMode(wrap);
    return option;
}

// The tallest line height of the runs that share [start, end).
qreal richLineHeight(const RichSource &source, int start, int end)
{
    qreal height = 0;
    for (int i = 0; i < source.formats.size(); ++i) {
        const QTextLayout::FormatRange &f = source.formats.at(i);
        // Both ranges are half open: a run over [0, 10) does not count for a line starting at 10.
        if (f.start < end && f.start + f.length > start)
            height = std::max(height, source.lineHeights.at(i));
    }
    // A line that no run overlaps, as in an empty text, takes the first run's height; with no runs
    // the height is 0.
    if (height <= 0 && !source.lineHeights.isEmpty())
        height = source.lineHeights.first();
    return height;
}

// How far the glyphs of a line reach above and below its line box.
std::pair<qreal, qreal> richInk(const QTextLine &line)
{
    // Glyph positions include the line's place in the layout, so the results are in layout
    // coordinates and need lines that are already positioned. Starting at 0 means top is never
    // positive and bottom never negative.
    qreal top = 0, bottom = 0;
    for (const QGlyphRun &run : line.glyphRuns()) {
        const QRawFont font = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (int i = 0; i < glyphs.size() && i < positions.size(); ++i) {
            const QRectF ink = font.boundingRect(glyphs.at(i)).translated(positions.at(i));
            if (ink.isEmpty())
                continue;
            top = std::min(top, ink.top());
            bottom = std::max(bottom, ink.bottom());
        }
    }
    return {top, bottom};
}

} // namespace

RichTextView::RichTextView(QList<RichRun> runs, QWidget *parent) : QWidget(parent), m_runs(std::move(runs))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Layouts ask for heightForWidth only when the policy carries this flag.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(text());
}

RichTextView::~RichTextView() = default;

void RichTextView::setRuns(QList<RichRun> runs)
{
    m_runs = std::move(runs);
    m_laid.reset();
    m_minWidth = -1;
    setAccessibleName(text());
    updateGeometry();
    update();
}

void RichTextView::setTextDirection(std::optional<Qt::LayoutDirection> direction)
{
    m_direction = direction;
    // m_minWidth can stay, as its probe always uses the same direction.
    m_laid.reset();
    updateGeometry();
    update();
}

Qt::LayoutDirection RichTextView::direction() const { return m_direction.value_or(layoutDirection()); }

// The returned reference lasts until the cache is dropped or a call with another width replaces
// it, so callers take what they need before asking again.
const RichTextView::Laid &RichTextView::laidAt(int width) const
{
    width = std::max(1, width);
    if (m_laid && m_laid->width == width && m_laid->direction == direction())
        return *m_laid;
    auto laid = std::make_unique<Laid>();
    laid->width = width;
    laid->direction = direction();
    const RichSource source = richSource(m_runs, font());
    laid->layout = std::make_unique<QTextLayout>(source.text, font());
    laid->layout->setTextOption(richOption(laid->direction, QTextOption::WrapAtWordBoundaryOrAnywhere));
    laid->layout->setFormats(source.formats);
    qreal y = 0, widest = 0;
    laid->layout->beginLayout();
    for (QTextLine line = laid->layout->createLine(); line.isValid(); line = laid->layout->createLine()) {
        line.setLineWidth(width);
        const qreal height = richLineHeight(source, line.textStart(), line.textStart() + line.textLength());
        const qreal glyphs = line.ascent() + line.descent();
        // Centres the glyphs in the line height. With a height of 30 and glyphs of 20 the line
        // moves down by 5; with a height of 16 it moves up by 2, which can lift the first line's
        // ink above 0.
        line.setPosition(QPointF(0, y + (height - glyphs) / 2));
        widest = std::max(widest, line.naturalTextWidth());
        y += height;
    }
    laid->layout->endLayout();
    qreal inkTop = 0, inkBottom = y;
    const int lines = laid->layout->lineCount();
    // The lines at the two edges decide how far ink reaches out of the box. A single line is
    // measured twice without effect, and no lines at all are skipped by the range check.
    for (int i : {0, lines - 1}) {
        if (i < 0 || i >= lines)
            continue;
        const QTextLine line = laid->layout->lineAt(i);
        const auto [top, bottom] = richInk(line);
        inkTop = std::min(inkTop, top);
        inkBottom = std::max(inkBottom, bottom);
    }
    // Rounded up to whole pixels: an inkTop of -3.2 gives a top of 4, and an inkBottom of 58.5
    // then gives a height of 63.
    laid->top = std::ceil(-inkTop);
    laid->size = QSizeF(std::ceil(widest), std::ceil(laid->top + inkBottom));
    m_laid = std::move(laid);
    return *m_laid;
}

int RichTextView::lineCount() const { return laidAt(width()).layout->lineCount(); }

int RichTextView::heightForWidth(int width) const { return int(laidAt(width).size.height()); }

QSize RichTextView::sizeHint() const
{
    // The natural one-line width, up to a comfortable measure.
    const int natural = int(laidAt(100000).size.width());
    // A natural width of 900 gives 480 and the height of the text wrapped there; 300 stays 300.
    // That second layout replaces the wide one in the cache.
    const int w = std::min(natural, 480);
    return QSize(w, heightForWidth(w));
}

QSize RichTextView::minimumSizeHint() const
{
    // At line width 0 the text breaks at every word boundary, so the widest line is the widest
    // piece that cannot be split. -1 marks the value as not yet measured, since 0 is a real result
    // for an empty text.
    if (m_minWidth < 0) {
        const RichSource source = richSource(m_runs, font());
        QTextLayout probe(source.text, font());
        probe.setTextOption(richOption(Qt::LeftToRight, QTextOption::WordWrap));
        probe.setFormats(source.formats);
        qreal widest = 0;
        probe.beginLayout();
        for (QTextLine line = probe.createLine(); line.isValid(); line = probe.createLine()) {
            line.setLineWidth(0);
            widest = std::max(widest, line.naturalTextWidth());
        }
        probe.endLayout();
        m_minWidth = int(std::ceil(widest));
    }
    // The height is left open because it depends on the width, through heightForWidth.
    return QSize(m_minWidth, 0);
}

void RichTextView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The cache needs no reset here, because laidAt compares the width itself.
    update();
}

void RichTextView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The font enters both the layout and the least width, and laidAt does not compare fonts, so
    // an old layout would be reused without this reset.
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::FontChange) {
        m_laid.reset();
        m_minWidth = -1;
        updateGeometry();
        update();
    }
}

void RichTextView::paintEvent(QPaintEvent *)
{
    const Laid &laid = laidAt(width());
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Used by runs that carry no colour of their own.
    p.setPen(palette().color(QPalette::WindowText));
    // Moved down by top so that ink above the first line is not cut off at the widget's edge.
    laid.layout->draw(&p, QPointF(0, laid.top));
}
