#include "core/design/zq_text.h"

#include "core/app_config.h"

#include <QEvent>
#include <QPainter>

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

ZQTextBlock ZQText::block(qreal width) const
{
    ZQTextBlock b(m_text, style(), font());
    b.layout(m_wrap ? width : -1, m_maxLines, m_alignment & Qt::AlignHorizontal_Mask, direction());
    return b;
}

void ZQText::invalidate()
{
    updateGeometry();
    update();
}

QSize ZQText::sizeHint() const
{
    const ZQTextBlock b = block(-1);
    const int width = qCeil(b.size().width()) + 1;
    return QSize(width, m_wrap ? heightForWidth(width) : qCeil(b.size().height()));
}

QSize ZQText::minimumSizeHint() const
{
    if (!m_wrap)
        return sizeHint();
    const int width = qMin(sizeHint().width(), 48);
    return QSize(width, heightForWidth(sizeHint().width()));
}

int ZQText::heightForWidth(int width) const { return qCeil(block(width).size().height()); }

int ZQText::lineCount() const { return block(width()).lineCount(); }

qreal ZQText::lineHeight() const { return block(width()).lineHeight(); }

void ZQText::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const ZQTextStyle s = style();
    const QColor color = m_color ? *m_color : s.color.value_or(palette().color(QPalette::WindowText));
    const ZQTextBlock b = block(width());
    // Horizontally the layout aligns each line; vertically the text sits at
    // the top unless centred.
    const qreal top = (m_alignment & Qt::AlignVCenter) ? (height() - b.size().height()) / 2 : 0;
    b.draw(&p, QPointF(0, top), isEnabled() ? color : QColor(color.red(), color.green(), color.blue(), color.alpha() * 0.38));
}

void ZQText::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange)
        invalidate();
    QWidget::changeEvent(event);
}
