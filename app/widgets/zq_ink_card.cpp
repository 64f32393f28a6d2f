/*
 * Draws a dark card in layers: the fill, hover tint and ripple come from the card's own paint,
 * then the watermark child, then the content on top. Two animations drive the repaints, one fading
 * the fill when the theme changes and one growing the ripple from the pressed point. Hover, ripple
 * and press handling apply only when a tap action is set.
 */
#include "widgets/zq_ink_card.h"

#include "core/design/app_fonts.h"
#include "core/design/app_theme.h"
#include "core/design/zq_radius.h"
#include "core/motion/motion_math.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>
#include <cmath>

namespace {
// The watermark: the text in one right-to-left line, scaled to fit its box.
class Watermark : public QWidget {
public:
    Watermark(const QString &text, QWidget *parent) : QWidget(parent), m_text(text)
    {
        // The layer covers the whole card, so it must let presses through to the card beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setAccessibleName(QString());
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        AppFonts::ensureLoaded({QString::fromLatin1(AppFonts::kArabicUI)});
        QFont font(QString::fromLatin1(AppFonts::kArabicUI));
        font.setPixelSize(36);
        font.setWeight(QFont::Bold);
        QTextLayout layout(m_text, font);
        QTextOption option;
        option.setTextDirection(Qt::RightToLeft);
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        if (!line.isValid())
            return;
        const double naturalW = line.naturalTextWidth();
        // The text is treated as 54 px high, whatever the font's own line height is.
        const double naturalH = 36 * 1.5;
        const QRectF box = ZQInkCard::watermarkBox(size());
        if (naturalW <= 0 || box.isEmpty())
            return;
        // The tighter side decides. In a 300 x 200 card the box is 255 x 130, so text 510 wide is
        // scaled by 0.5 and its 54 px height becomes 27.
        const double scale = std::min(box.width() / naturalW, box.height() / naturalH);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QColor(255, 255, 255, int(std::lround(0.08 * 255))));
        // Centred at the bottom of its box.
        p.translate(box.center().x() - naturalW * scale / 2, box.bottom() - naturalH * scale);
        p.scale(scale, scale);
        // Centres the real line height within the 54 px; this is in unscaled units because the
        // painter is already scaled.
        const double glyphTop = (naturalH - line.height()) / 2;
        line.setPosition(QPointF(0, glyphTop));
        // Subtracting the text's left edge makes it start at x = 0, which the centring above
        // counts on.
        layout.draw(&p, QPointF(-line.naturalTextRect().left(), 0));
    }

private:
    QString m_text;
};
} // namespace

ZQInkCard::ZQInkCard(QWidget *child, Options options, QWidget *parent)
    : QWidget(parent), m_child(child), m_options(std::move(options))
{
    // Makes Qt repaint on enter and leave, which paintEvent needs because it reads underMouse().
    setAttribute(Qt::WA_Hover);
    if (!m_options.watermark.isEmpty())
        m_watermark = new Watermark(m_options.watermark, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(m_options.insets);
    layout->addWidget(child);
    // The watermark has to stay below the content, whatever order the children were added in.
    if (m_watermark)
        m_watermark->lower();
    if (m_options.onTap)
        setCursor(Qt::PointingHandCursor);
    setAccessibleName(m_options.semanticsLabel);
    m_dark = AppTheme::isDarkAt(this);
    m_fill.setDuration(kColorMs);
    m_fill.setStartValue(fillFor(m_dark));
    m_fill.setEndValue(fillFor(m_dark));
    connect(&m_fill, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    m_ripple.setDuration(450);
    m_ripple.setStartValue(0.0);
    m_ripple.setEndValue(1.0);
    m_ripple.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_ripple, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

QColor ZQInkCard::fillFor(bool isDark) { return isDark ? QColor(0x292929) : QColor(0x171717); }

QColor ZQInkCard::currentFill() const
{
    const QVariant v = m_fill.currentValue();
    return v.isValid() ? v.value<QColor>() : fillFor(m_dark);
}

QRectF ZQInkCard::watermarkBox(const QSizeF &card)
{
    const double w = card.width() * 0.85, h = card.height() * 0.65;
    return QRectF((card.width() - w) / 2, card.height() - h, w, h);
}

void ZQInkCard::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::PaletteChange && event->type() != QEvent::ParentChange)
        return;
    const bool dark = AppTheme::isDarkAt(this);
    // Palette events that leave the brightness as it was must not restart the fade.
    if (dark == m_dark)
        return;
    m_dark = dark;
    // Taken before the animation is changed, so a switch in mid-fade goes on from the shade now
    // shown.
    const QColor from = currentFill();
    m_fill.stop();
    m_fill.setStartValue(from);
    m_fill.setEndValue(fillFor(dark));
    m_fill.start();
}

void ZQInkCard::resizeEvent(QResizeEvent *event)
{
    // The watermark is not in the layout, so its size has to follow the card by hand.
    QWidget::resizeEvent(event);
    if (m_watermark)
        m_watermark->setGeometry(rect());
}

void ZQInkCard::mousePressEvent(QMouseEvent *event)
{
    // Other buttons, and cards without a tap action, get the default handling, so a parent can
    // still receive the press.
    if (!m_options.onTap || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    m_rippleCentre = event->position();
    m_ripple.stop();
    m_ripple.start();
    event->accept();
}

void ZQInkCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_options.onTap || !m_pressed || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Cleared before onTap runs; the callback comes last, and only if the pointer is still within
    // the card.
    m_pressed = false;
    update();
    event->accept();
    if (rect().contains(event->position().toPoint()))
        m_options.onTap();
}

void ZQInkCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = ZQRadius::cardBorder().path(QRectF(rect()));
    p.fillPath(shape, currentFill());
    if (!m_options.onTap)
        return;
    // The ripple circle grows past the rounded corners, so it is clipped to the card's shape.
    p.setClipPath(shape);
    if (underMouse())
        p.fillPath(shape, QColor(255, 255, 255, 10));
    if (m_ripple.state() == QAbstractAnimation::Running || m_pressed) {
        const double v = m_ripple.currentValue().toDouble();
        // Distance to the farthest corner, so the full circle covers the card: a press at (50, 50)
        // on a 300 x 200 card gives hypot(250, 150), about 292.
        const double far = std::hypot(std::max(m_rippleCentre.x(), width() - m_rippleCentre.x()),
                                      std::max(m_rippleCentre.y(), height() - m_rippleCentre.y()));
        // The ripple keeps full strength while held, even after its 450 ms run. Once released it
        // fades with the remaining run: at 0.5 the alpha is 14 instead of 28.
        const double fade = m_pressed ? 1.0 : 1.0 - v;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, int(28 * fade)));
        p.drawEllipse(m_rippleCentre, far * v, far * v);
    }
}
