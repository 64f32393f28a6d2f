/*
 * Lays the whole text out once in a text document and reveals it by recolouring one word range
 * after another. The plan fixes the timing from the word count; the clock, started by the first
 * show event, turns into elapsed milliseconds, and each tick rewrites the colours and repaints.
 * Size queries work on throwaway copies of the document, so measuring never disturbs the one being
 * painted.
 */
#include "widgets/slide_words.h"

#include "core/motion/motion_clock.h"
#include "core/motion/motion_math.h"
#include "widgets/slide_reveal.h"

#include <QAbstractTextDocumentLayout>
#include <QFontInfo>
#include <QPainter>
#include <QTextCursor>
#include <algorithm>

SlideWords::Plan SlideWords::plan(const QString &text, int index)
{
    Plan p;
    p.words = text.split(QLatin1Char(' '));
    const int n = int(p.words.size());
    // The step shrinks as the text grows: 10 words give 110, capped to 48 ms; 50 words give 22 ms;
    // 100 words give 11, raised to 14 ms. Splitting keeps empty parts, so even an empty text
    // counts as one word and n is never 0.
    p.per = std::clamp(1100 / n, 14, 48);
    p.lead = slideDelay(index);
    // The last word starts at lead + (n - 1) * per, so its fade ends one step before the clock
    // does.
    p.total = p.per * n + p.lead + kWordMs;
    return p;
}

double SlideWords::wordProgress(const Plan &plan, int i, double elapsedMs)
{
    return MotionMath::easeOut((elapsedMs - plan.lead - i * plan.per) / kWordMs);
}

SlideWords::SlideWords(const QString &text, const QFont &font, std::optional<QColor> color, int index, QWidget *parent)
    : QWidget(parent), m_plan(plan(text, index)), m_color(color)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setFont(font);
    m_doc.setDocumentMargin(0);
    m_doc.setDefaultFont(font);
    // Words joined by single spaces: exactly the original text.
    m_doc.setPlainText(m_plan.words.join(QLatin1Char(' ')));
    QTextOption option = m_doc.defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The view's direction, never the text's first letter: an Arabic text
    // that opens with a Latin name still reads right to left.
    option.setTextDirection(layoutDirection());
    m_doc.setDefaultTextOption(option);
    // Must exist before applyColours() below, because wordColor() reads the clock.
    m_clock = new MotionClock(m_plan.total, this);
    connect(m_clock, &MotionClock::ticked, this, [this] {
        applyColours();
        update();
    });
    applyColours();
}

void SlideWords::setLineHeight(double multiple)
{
    m_lineHeight = std::max(0.0, multiple);
    applyLineHeight(m_doc);
    updateGeometry();
    update();
}

void SlideWords::applyLineHeight(QTextDocument &doc) const
{
    if (m_lineHeight <= 0)
        return;
    const QFontInfo info(doc.defaultFont());
    QTextBlockFormat format;
    format.setLineHeight(m_lineHeight * info.pixelSize(), QTextBlockFormat::MinimumHeight);
    QTextCursor cursor(&doc);
    cursor.select(QTextCursor::Document);
    cursor.mergeBlockFormat(format);
}

QColor SlideWords::baseColor() const { return m_color.value_or(palette().color(QPalette::WindowText)); }

QColor SlideWords::wordColor(int i) const
{
    const QColor base = baseColor();
    // The clock's value is a fraction of the whole run; the plan counts in milliseconds.
    const double elapsed = m_clock->value() * m_plan.total;
    return MotionMath::atOpacity(base, base.alphaF() * wordProgress(m_plan, i, elapsed));
}

void SlideWords::applyColours()
{
    QTextCursor cursor(&m_doc);
    int position = 0;
    for (int i = 0; i < m_plan.words.size(); ++i) {
        // A word's range takes in the space after it, except for the last word, so the positions
        // stay in step with the joined text.
        const int length = int(m_plan.words[i].size()) + (i + 1 < m_plan.words.size() ? 1 : 0);
        cursor.setPosition(position);
        cursor.setPosition(position + length, QTextCursor::KeepAnchor);
        QTextCharFormat format;
        format.setForeground(wordColor(i));
        cursor.mergeCharFormat(format);
        position += length;
    }
}

void SlideWords::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    m_clock->enter();
}

void SlideWords::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColours();
    if (event->type() == QEvent::LayoutDirectionChange) {
        QTextOption option = m_doc.defaultTextOption();
        option.setTextDirection(layoutDirection());
        m_doc.setDefaultTextOption(option);
        updateGeometry();
    }
}

int SlideWords::heightForWidth(int width) const
{
    QTextDocument copy;
    copy.setDocumentMargin(0);
    copy.setDefaultFont(m_doc.defaultFont());
    copy.setDefaultTextOption(m_doc.defaultTextOption());
    copy.setPlainText(m_doc.toPlainText());
    // Has to follow setPlainText(): the line height is merged into the blocks that exist at that
    // moment.
    applyLineHeight(copy);
    copy.setTextWidth(width);
    return int(std::ceil(copy.size().height()));
}

QSize SlideWords::sizeHint() const
{
    QTextDocument copy;
    copy.setDocumentMargin(0);
    copy.setDefaultFont(m_doc.defaultFont());
    copy.setPlainText(m_doc.toPlainText());
    // Prefers a single line's natural width but stops at 480 px, beyond which the text wraps.
    const int w = int(std::ceil(std::min(copy.idealWidth(), 480.0)));
    return QSize(w, heightForWidth(w));
}

// The width may shrink to nothing, while the height follows the current width, taken as at least
// 1.
QSize SlideWords::minimumSizeHint() const { return QSize(0, heightForWidth(std::max(1, width()))); }

void SlideWords::paintEvent(QPaintEvent *)
{
    m_doc.setTextWidth(width());
    QPainter p(this);
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.palette = palette();
    // Text without a colour of its own would be drawn in this one, so it stays invisible.
    ctx.palette.setColor(QPalette::Text, Qt::transparent);
    m_doc.documentLayout()->draw(&p, ctx);
}
