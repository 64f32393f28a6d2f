#include "core/design/zq_chip_button.h"

#include "core/app_config.h"
#include "core/design/app_theme.h"
#include "core/design/zq_text_block.h"
#include "core/design/zq_text_runs.h"

#include <QFocusEvent>
#include <QPainter>

ZQChipButton::ZQChipButton(const QString &label, QWidget *parent) : QAbstractButton(parent)
{
    setText(label);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&AppConfig::localeNotifier(), &ChangeNotifier::changed, this, [this] {
        updateGeometry();
        update();
    });
}

QSize ZQChipButton::sizeHint() const
{
    const ZQChipTheme chip = AppTheme::at(this).chip;
    ZQTextBlock label(text(), chip.labelStyle, font());
    label.layout(-1);
    return QSize(qCeil(label.size().width()) + 2 * chip.paddingH,
                 qMax(32, qCeil(label.size().height()) + 2 * chip.paddingV));
}

QString ZQChipButton::textCut() const
{
    const ZQChipTheme chip = AppTheme::at(this).chip;
    ZQTextBlock label(text(), chip.labelStyle, font());
    label.layout(-1);
    const int room = width() - 2 * chip.paddingH;
    if (text().isEmpty() || label.size().width() <= room + 0.5)
        return {};
    return QStringLiteral("elided: the label needs %1 px, has %2 px").arg(qCeil(label.size().width())).arg(room);
}

QVariantList ZQChipButton::textRuns() const
{
    if (text().isEmpty())
        return {};
    const ZQChipTheme chip = AppTheme::at(this).chip;
    const QColor labelColor = isChecked() ? chip.selectedLabelColor : chip.labelColor;
    return {ZQTextRuns::run(QRectF(rect()), isEnabled() ? labelColor : ZQColors::atOpacity(labelColor, 0.38),
                            chip.labelStyle.font(font()))};
}

void ZQChipButton::paintEvent(QPaintEvent *)
{
    const ZQChipTheme chip = AppTheme::at(this).chip;
    const bool selected = isChecked();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = chip.shape.path(QRectF(rect()));
    p.fillPath(shape, !isEnabled() ? chip.disabledFill : (selected ? chip.selectedFill : chip.fill));
    const QColor labelColor = selected ? chip.selectedLabelColor : chip.labelColor;
    if (isEnabled() && (isDown() || underMouse()))
        p.fillPath(shape, ZQColors::atOpacity(labelColor, isDown() ? 0.12 : 0.08));
    if (m_keyboardFocus) {
        p.setPen(QPen(labelColor, 2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(chip.shape.path(QRectF(rect()).adjusted(2, 2, -2, -2)));
    }
    ZQTextBlock label(text(), chip.labelStyle, font());
    label.layout(qMax(0, width() - 2 * chip.paddingH) + 0.5, 1, Qt::AlignHCenter, layoutDirection());
    label.draw(&p, QPointF(chip.paddingH, (height() - label.size().height()) / 2.0),
               isEnabled() ? labelColor : ZQColors::atOpacity(labelColor, 0.38));
}

void ZQChipButton::focusInEvent(QFocusEvent *event)
{
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

void ZQChipButton::focusOutEvent(QFocusEvent *event)
{
    m_keyboardFocus = false;
    QAbstractButton::focusOutEvent(event);
}
