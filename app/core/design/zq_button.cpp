/*
 * Draws a push button from theme values instead of the platform style. buttonStyle() supplies
 * sizes, colours and shape and is asked again for each size hint and paint, so no cached style can
 * go stale. labelRoom() gives painting and the textCut() check the same measure of label space.
 * The event handlers keep the hover and keyboard focus flags that paintEvent() turns into a state
 * layer and a focus ring.
 */
#include "core/design/zq_button.h"

#include "core/app_config.h"
#include "core/design/app_theme.h"
#include "core/design/zq_icon.h"
#include "core/design/zq_text_block.h"
#include "core/design/zq_text_runs.h"

#include <QEvent>
#include <QFocusEvent>
#include <QPainter>

ZQButton::ZQButton(Variant variant, const QString &label, const QString &iconName, QWidget *parent)
    : QPushButton(label, parent), m_variant(variant), m_iconName(iconName)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    // Layouts do not stretch the button past its hint, and since minimumSizeHint() equals the
    // hint, they do not normally squeeze it either.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // The label's face and line height follow the language, so the size can change while the text
    // does not. Passing this as context ends the connection when the button is destroyed.
    connect(&AppConfig::localeNotifier(), &ChangeNotifier::changed, this, [this] {
        updateGeometry();
        update();
    });
}

void ZQButton::setIconName(const QString &name)
{
    m_iconName = name;
    updateGeometry();
    update();
}

void ZQButton::setStyleFn(StyleFn fn)
{
    m_styleFn = std::move(fn);
    updateGeometry();
    update();
}

ZQButtonStyle ZQButton::buttonStyle() const
{
    const bool dark = AppTheme::isDarkAt(this);
    // A style function takes precedence over the variant and receives the brightness.
    if (m_styleFn)
        return m_styleFn(dark);
    const AppThemeData &theme = AppTheme::forBrightness(dark);
    switch (m_variant) {
    case Variant::Filled:
        return theme.filledButton;
    case Variant::Elevated:
        return theme.elevatedButton;
    case Variant::Outlined:
        return theme.outlinedButton;
    case Variant::Text:
        break;
    }
    return theme.textButton;
}

QSize ZQButton::sizeHint() const
{
    const ZQButtonStyle s = buttonStyle();
    ZQTextBlock label(text(), s.label, font());
    label.layout(-1);
    // Rounded up so that a fraction of a pixel does not cut the label. With padding 16, a label of
    // 40.3, icon 18 and gap 8 the width is 32 + 41 + 26 = 99.
    int width = 2 * s.paddingH + qCeil(label.size().width());
    if (!m_iconName.isEmpty())
        width += s.iconSize + (text().isEmpty() ? 0 : s.iconGap);
    const int content = qMax(qCeil(label.size().height()), m_iconName.isEmpty() ? 0 : s.iconSize);
    return QSize(qMax(width, s.minWidth), qMax(s.minHeight, content + 2 * s.paddingV));
}

QSize ZQButton::minimumSizeHint() const { return sizeHint(); }

qreal ZQButton::labelRoom(const ZQButtonStyle &s) const
{
    const bool hasIcon = !m_iconName.isEmpty();
    const int gap = hasIcon && !text().isEmpty() ? s.iconGap : 0;
    // Negative when the button is narrower than its padding and icon; paintEvent() clamps that to
    // 0.
    return width() - 2 * s.paddingH - (hasIcon ? s.iconSize + gap : 0);
}

QString ZQButton::textCut() const
{
    if (text().isEmpty())
        return {};
    const ZQButtonStyle s = buttonStyle();
    ZQTextBlock label(text(), s.label, font());
    label.layout(-1);
    const qreal room = labelRoom(s);
    // The half pixel matches the slack paintEvent() gives the label, so rounding alone is not
    // reported as a cut.
    if (label.size().width() <= room + 0.5)
        return {};
    return QStringLiteral("elided: the label needs %1 px, has %2 px").arg(qCeil(label.size().width())).arg(qFloor(room));
}

QVariantList ZQButton::textRuns() const
{
    if (text().isEmpty())
        return {};
    const ZQButtonStyle s = buttonStyle();
    // The label sits on the pill: the whole button is what lies under it.
    return {ZQTextRuns::run(QRectF(rect()), isEnabled() ? s.foreground : s.disabledForeground, s.label.font(font()))};
}

void ZQButton::paintEvent(QPaintEvent *)
{
    const ZQButtonStyle s = buttonStyle();
    const bool enabled = isEnabled();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A stroke is centred on its path, so the shape moves in by half the border width to keep the
    // outer half inside the widget.
    const double inset = s.borderWidth / 2;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    const QPainterPath shape = s.shape.path(box);
    const QColor fill = enabled ? s.fill : s.disabledFill;
    const QColor fg = enabled ? s.foreground : s.disabledForeground;
    if (fill.alpha() > 0)
        p.fillPath(shape, fill);
    // State layer in the content colour.
    if (enabled) {
        // One layer at a time: pressed outranks keyboard focus, which outranks hover.
        const double opacity = isDown() ? 0.12 : (m_keyboardFocus ? 0.10 : (m_hovered ? 0.08 : 0.0));
        if (opacity > 0)
            p.fillPath(shape, ZQColors::atOpacity(fg, opacity));
    }
    if (s.borderWidth > 0 && s.border.alpha() > 0) {
        QColor border = s.border;
        // Scales the border's own alpha, so a border that is already faint stays in proportion
        // when disabled.
        if (!enabled)
            border.setAlphaF(border.alphaF() * 0.5f);
        p.setPen(QPen(border, s.borderWidth));
        p.setBrush(Qt::NoBrush);
        p.drawPath(shape);
    }
    if (m_keyboardFocus) {
        // On a see-through button the ring runs along its edge in ink; on a
        // filled one, ink would vanish into the fill, so it runs just inside
        // in the label's colour.
        const bool onFill = fill.alpha() >= 128;
        // The ring is 2 wide and centred on its path: inset 1 covers 0 to 2 pixels from the edge,
        // inset 3 covers 2 to 4.
        const double ringInset = onFill ? 3 : 1;
        p.setPen(QPen(onFill ? fg : ZQColors::ink(AppTheme::isDarkAt(this)), 2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(s.shape.path(QRectF(rect()).adjusted(ringInset, ringInset, -ringInset, -ringInset)));
    }

    const bool hasIcon = !m_iconName.isEmpty();
    const int gap = hasIcon && !text().isEmpty() ? s.iconGap : 0;
    const qreal available = labelRoom(s);
    ZQTextBlock label(text(), s.label, font());
    label.layout(-1);
    const qreal labelWidth = qMin(label.size().width(), qMax<qreal>(0, available));
    const qreal total = labelWidth + (hasIcon ? s.iconSize + gap : 0);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Icon, gap and label are centred as one group: a total of 80 in a width of 120 starts at 20.
    qreal x = (width() - total) / 2;
    const qreal cy = height() / 2.0;
    // Icon at the start edge of the content.
    QRectF iconRect;
    qreal labelX = x;
    if (hasIcon) {
        if (rtl) {
            // Right to left, the label keeps x and the icon follows it: with x 20, a label of 54
            // and gap 8 the icon starts at 82.
            iconRect = QRectF(x + labelWidth + gap, cy - s.iconSize / 2.0, s.iconSize, s.iconSize);
        } else {
            iconRect = QRectF(x, cy - s.iconSize / 2.0, s.iconSize, s.iconSize);
            labelX = x + s.iconSize + gap;
        }
        ZQIcon::paint(&p, iconRect, m_iconName, fg, layoutDirection());
    }
    if (!text().isEmpty()) {
        // A button squeezed below its minimum still keeps inside its pill.
        ZQTextBlock placed(text(), s.label, font());
        placed.layout(labelWidth + 0.5, 1, Qt::AlignHCenter, layoutDirection());
        placed.draw(&p, QPointF(labelX, cy - placed.size().height() / 2.0), fg);
    }
}

void ZQButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QPushButton::enterEvent(event);
}

void ZQButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QPushButton::leaveEvent(event);
}

void ZQButton::focusInEvent(QFocusEvent *event)
{
    // Focus gained by mouse, shortcut or window activation shows no ring. The flag is set before
    // the base handler, which schedules the repaint.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QPushButton::focusInEvent(event);
}

void ZQButton::focusOutEvent(QFocusEvent *event)
{
    m_keyboardFocus = false;
    QPushButton::focusOutEvent(event);
}

void ZQButton::changeEvent(QEvent *event)
{
    // Both can alter the laid-out content, so the layout is told to ask for the size hint again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange)
        updateGeometry();
    QPushButton::changeEvent(event);
}
