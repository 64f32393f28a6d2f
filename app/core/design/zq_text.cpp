/*
 * Lays out a text for a given width and height, keeps the latest layouts, and answers questions of
 * size, lines, clipping and painting from them. Queries go through block(), which finds a layout
 * by a key of text, resolved font, line height, size and options, or builds one. Setters therefore
 * clear no layouts: a changed value makes a key that no longer matches. Questions about what is
 * shown pass the widget's height, while those about the height needed leave it out.
 */
#include "core/design/zq_text.h"

#include "core/app_config.h"
#include "core/design/zq_text_runs.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>

ZQText::ZQText(QWidget *parent) : ZQText(QString(), {}, parent) {}

ZQText::ZQText(const QString &text, StyleFn style, QWidget *parent)
    : QWidget(parent), m_text(text), m_style(std::move(style))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(&AppConfig::localeNotifier(), &ChangeNotifier::changed, this, &ZQText::invalidate);
}

void ZQText::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    invalidate();
}

void ZQText::setStyle(StyleFn style)
{
    m_style = std::move(style);
    invalidate();
}

void ZQText::setStyle(const ZQTextStyle &style)
{
    setStyle(StyleFn([style] { return style; }));
}

ZQTextStyle ZQText::style() const { return m_style ? m_style() : ZQTextStyle(); }

void ZQText::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void ZQText::setMaxLines(int lines)
{
    m_maxLines = lines;
    invalidate();
}

void ZQText::setWrap(bool wrap)
{
    m_wrap = wrap;
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(wrap);
    setSizePolicy(policy);
    invalidate();
}

void ZQText::setTextDirection(std::optional<Qt::LayoutDirection> direction)
{
    m_direction = direction;
    invalidate();
}

void ZQText::setColor(std::optional<QColor> color)
{
    m_color = color;
    update();
}

Qt::LayoutDirection ZQText::direction() const { return m_direction.value_or(layoutDirection()); }

std::shared_ptr<const ZQTextBlock> ZQText::block(qreal width, qreal maxHeight) const
{
    const ZQTextStyle s = style();
    const Typeface &face = typeface(s);
    const Qt::Alignment alignment = m_alignment & Qt::AlignHorizontal_Mask;
    const BlockKey key{m_text, face.font, face.lineHeight, width, maxHeight, m_maxLines,
                       alignment, direction(), m_wrap};
    for (auto it = m_laidOut.begin(); it != m_laidOut.end(); ++it) {
        if (it->key == key) {
            // A hit moves to the front, which keeps the list ordered by last use: with A, B, C
            // kept and C asked for, the order becomes C, A, B. The iterator then points at another
            // entry, hence front().
            std::rotate(m_laidOut.begin(), it, it + 1);
            return m_laidOut.front().block;
        }
    }
    auto b = std::make_shared<ZQTextBlock>(m_text, s, face.inherited);
    // A negative width asks for the natural size. Otherwise unwrapped text gets half a pixel of
    // tolerance: a natural width of 100.4 still counts as fitting in 100, while 100.6 takes the
    // ellipsis.
    if (m_wrap || width < 0) {
        b->layout(width, m_maxLines, alignment, key.direction, maxHeight);
    } else if (b->naturalWidth() <= width + 0.5) {
        b->layout(width, 0, alignment, key.direction, maxHeight);
    } else {
        // A one-line text narrower than itself ends in an ellipsis.
        b->layout(width, 1, alignment, key.direction, maxHeight);
    }
    // The last entry is the one unused for longest. A caller still holding its block keeps it
    // alive through the shared pointer, as textCut() may with two at once.
    if (int(m_laidOut.size()) >= kLaidOutKept)
        m_laidOut.pop_back();
    m_laidOut.insert(m_laidOut.begin(), LaidOut{key, b});
    return b;
}

void ZQText::invalidate()
{
    updateGeometry();
    update();
}

QSize ZQText::sizeHint() const
{
    const std::shared_ptr<const ZQTextBlock> b = block(-1);
    // Rounded up with a pixel to spare, so that a layout at this width does not wrap over a
    // fraction: 80.2 gives 82.
    const int width = qCeil(b->size().width()) + 1;
    return QSize(width, m_wrap ? heightForWidth(width) : qCeil(b->size().height()));
}

QSize ZQText::minimumSizeHint() const
{
    const QSize hint = sizeHint();
    if (!m_wrap && m_maxLines == 0)
        return hint;
    // Wrapped text: no narrower than its longest word, and at least the
    // height of its paragraphs on one line each (layouts that know the
    // width ask heightForWidth).
    const ZQTextStyle s = style();
    const Typeface &face = typeface(s);
    // Width, height, line limit, alignment and direction are constants here because the longest
    // word does not depend on them, so a resize reuses the measured word.
    const BlockKey key{m_text, face.font, face.lineHeight, 0, 0, 0, {}, Qt::LeftToRight, m_wrap};
    if (!m_longestWord || !(m_longestWord->first == key))
        m_longestWord = std::make_pair(key, ZQTextBlock(m_text, s, face.inherited).longestWordWidth());
    const int width = qMin(hint.width(), qCeil(m_longestWord->second) + 1);
    // The height is taken at the hinted width, not at the smaller minimum width, where the text
    // may need more lines.
    return QSize(width, m_wrap ? heightForWidth(hint.width()) : hint.height());
}

const ZQText::Typeface &ZQText::typeface(const ZQTextStyle &style) const
{
    const QFont inherited = font();
    // An empty probe block resolves the style to a font and line height. Both are kept until the
    // style or the inherited font changes, since each call of block() needs them for its key.
    if (!m_typeface || !(m_typeface->style == style) || m_typeface->inherited != inherited) {
        const ZQTextBlock probe(QString(), style, inherited);
        m_typeface = Typeface{style, inherited, probe.font(), probe.fixedLineHeight()};
    }
    return *m_typeface;
}

int ZQText::heightForWidth(int width) const { return qCeil(block(width)->size().height()); }

int ZQText::lineCount() const { return block(width(), height())->lineCount(); }

QStringList ZQText::lines() const { return block(width(), height())->lines(); }

Qt::LayoutDirection ZQText::paragraphDirection() const { return block(width(), height())->direction(); }

qreal ZQText::lineHeight() const { return block(width())->lineHeight(); }

QString ZQText::textCut() const
{
    if (m_text.isEmpty() || width() <= 0)
        return {};
    const std::shared_ptr<const ZQTextBlock> shownBlock = block(width(), height());
    const ZQTextBlock &shown = *shownBlock;
    if (!shown.elided())
        return {};
    const std::shared_ptr<const ZQTextBlock> wholeBlock = block(width());
    const ZQTextBlock &whole = *wholeBlock;
    // The whole block has the line limit but no height limit. With a limit of 2, two lines in both
    // means nothing to report; if the height fits only one of them, the check goes on to the
    // clipped message.
    if (m_maxLines > 0 && shown.lineCount() >= whole.lineCount())
        return {}; // cut at its own line limit, as asked
    if (!m_wrap && m_maxLines == 0)
        return QStringLiteral("elided: %1 px wide, the text needs %2 px").arg(width()).arg(qCeil(whole.naturalWidth()));
    return QStringLiteral("clipped: %1 of %2 lines fit in %3 px height")
        .arg(shown.lineCount())
        .arg(whole.lineCount())
        .arg(height());
}

QColor ZQText::paintColor() const
{
    const QColor color = m_color ? *m_color : style().color.value_or(palette().color(QPalette::WindowText));
    // Disabled text keeps 38% of its alpha: 255 becomes 96, as the fraction is cut off.
    return isEnabled() ? color : QColor(color.red(), color.green(), color.blue(), color.alpha() * 0.38);
}

// Horizontally the layout aligns each line; vertically the text sits at the
// top unless centred (never above the top edge).
qreal ZQText::blockTop(const ZQTextBlock &b) const
{
    return (m_alignment & Qt::AlignVCenter) ? qMax<qreal>(0, (height() - b.size().height()) / 2) : 0;
}

QVariantList ZQText::textRuns() const
{
    if (m_text.isEmpty() || width() <= 0)
        return {};
    const std::shared_ptr<const ZQTextBlock> laidOut = block(width(), height());
    const ZQTextBlock &b = *laidOut;
    const QRectF area = QRectF(0, blockTop(b), width(), b.size().height()).intersected(QRectF(rect()));
    return {ZQTextRuns::run(area, paintColor(), b.font())};
}

void ZQText::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Lines that do not fit the height are left out.
    const std::shared_ptr<const ZQTextBlock> laidOut = block(width(), height());
    const ZQTextBlock &b = *laidOut;
    b.draw(&p, QPointF(0, blockTop(b)), paintColor());
}

void ZQText::changeEvent(QEvent *event)
{
    // The inherited font and the direction both feed the layout key and can change the size, so
    // the parent layout has to ask for it again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange)
        invalidate();
    QWidget::changeEvent(event);
}
