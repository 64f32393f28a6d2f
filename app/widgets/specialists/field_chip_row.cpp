/*
 * Builds a sideways scrolling row of filter chips and paints the chips and their scroll bar by
 * hand. A tap goes from the interactive wrapper around a chip to the owner's callback with the
 * chip's id; the chip changes its look only when setSelectedId() is called. Chips and wrappers are
 * kept in two lists with matching positions, which the lookups and applyTexts() depend on.
 * Selection is a number from 0 to 1 that an animation moves, and the fill, outline and label
 * colour are all derived from it.
 */
#include "widgets/specialists/field_chip_row.h"

#include "core/app_copy.h"
#include "core/easing.h"
#include "core/loc.h"
#include "core/native_copy.h"
#include "core/design/app_theme.h"
#include "core/design/scholarly_fonts.h"
#include "core/design/zq_text_block.h"
#include "core/design/zq_text_runs.h"
#include "models/field_model.h"
#include "widgets/apple_interactive_wrapper.h"
#include "core/motion/reduce_motion.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>

namespace {
// The weight affects the width, so sizeHint() measures with the bold form while painting uses the
// form of the current state.
ZQTextStyle chipLabel(bool selected) { return ScholarlyFonts::outfit({.fontSize = 14, .fontWeight = selected ? 600 : 400}); }

// Straight-line blend of each channel, alpha included: t = 0 gives a, t = 1 gives b, and a channel
// going from 0.2 to 1.0 is 0.4 at t = 0.25. Nothing is clamped, so t has to stay within 0 to 1.
QColor mix(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}
// The row's thin sideways bar: no arrows, a rounded handle in the line colour.
class SideScrollBar : public QScrollBar {
public:
    static constexpr int kHeight = 6;

    explicit SideScrollBar(QWidget *parent) : QScrollBar(Qt::Horizontal, parent)
    {
        // The style sheet fixes the geometry and hides the stock look. The handle is transparent
        // because paintEvent() draws it in the current theme's colour, but its 32 px minimum width
        // still counts when the style computes the handle's place.
        setStyleSheet(QStringLiteral("QScrollBar:horizontal { background: transparent; border: none; height: %1px;"
                                     " margin: 0px; }"
                                     "QScrollBar::handle:horizontal { background: transparent; min-width: 32px; }"
                                     "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0px;"
                                     " border: none; background: none; }"
                                     "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal {"
                                     " background: none; }")
                          .arg(kHeight));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        // Asks the style for the handle's place, so the drawn line matches the area that reacts to
        // dragging.
        QRect handle = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
        if (handle.isEmpty())
            return;
        handle.adjust(0, 2, 0, 0); // a 4 px line, 2 px under the chips
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ZQColors::border(AppTheme::isDarkAt(this)));
        // The corner radius is half the remaining height, 2 px for a 4 px line, which makes the
        // ends round.
        p.drawRoundedRect(QRectF(handle), handle.height() / 2.0, handle.height() / 2.0);
    }
};
} // namespace

// ---- chip

FieldChip::FieldChip(QString id, bool selected, QWidget *parent) : QWidget(parent), m_id(std::move(id)), m_selected(selected)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    m_change.setDuration(kChangeMs);
    m_change.setEasingCurve(Easing::easeOutCubic());
    // Start and end are equal, so a chip created selected is drawn selected at once, without an
    // opening animation.
    m_change.setStartValue(selected ? 1.0 : 0.0);
    m_change.setEndValue(selected ? 1.0 : 0.0);
    connect(&m_change, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void FieldChip::setLabel(const QString &label)
{
    m_label = label;
    // The width comes from the label, so the row has to be laid out again as well as repainted.
    updateGeometry();
    update();
}

double FieldChip::selection() const
{
    const QVariant v = m_change.currentValue();
    // Falls back to the plain state when the animation has no value to give.
    return v.isValid() ? v.toDouble() : (m_selected ? 1.0 : 0.0);
}

void FieldChip::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    // Taken before the animation is changed. A chip at 0.6 on its way to selected that is
    // deselected again goes from 0.6 down to 0, with no jump to 1.
    const double from = selection();
    m_selected = selected;
    m_change.stop();
    // With reduced motion the start is already the target, so the chip shows its new look from the
    // first frame.
    m_change.setStartValue(platformReducesMotion() ? (selected ? 1.0 : 0.0) : from);
    m_change.setEndValue(selected ? 1.0 : 0.0);
    m_change.start();
    updateGeometry();
    update();
}

QSize FieldChip::sizeHint() const
{
    // As wide as the semi-bold label, so selecting never moves the row.
    ZQTextBlock label(m_label, chipLabel(true), font());
    label.layout(-1);
    // A label of 60.3 x 17.6 px gives 93 x 26: 61 plus 16 on each side, and 18 plus 8 in height.
    return QSize(qCeil(label.size().width()) + 2 * kPaddingH, qCeil(label.size().height()) + 8);
}

QString FieldChip::textCut() const
{
    ZQTextBlock label(m_label, chipLabel(m_selected), font());
    label.layout(-1);
    // Only the space between the side paddings counts for the width, while the height is checked
    // against the whole chip. Both allow half a pixel for rounding.
    const int room = width() - 2 * kPaddingH;
    if (label.size().width() <= room + 0.5 && label.size().height() <= height() + 0.5)
        return {};
    return QStringLiteral("elided: the label needs %1 x %2 px, has %3 x %4 px")
        .arg(qCeil(label.size().width()))
        .arg(qCeil(label.size().height()))
        .arg(room)
        .arg(height());
}

void FieldChip::paintEvent(QPaintEvent *)
{
    const bool dark = AppTheme::isDarkAt(this);
    const double t = selection();
    const QColor ink = ZQColors::ink(dark);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Moved in by half of the 1 px outline, so the stroke falls on whole pixels and stays inside
    // the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = ZQRadius::chipBorder().path(box);
    // Fill and outline cross-fade: at t = 0.25 the fill has a quarter of its opacity and the
    // outline three quarters. At the two ends only one of them is drawn.
    if (t > 0)
        p.fillPath(shape, ZQColors::atOpacity(ink, t));
    if (t < 1) {
        p.setPen(QPen(ZQColors::atOpacity(ZQColors::border(dark), 1 - t), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(shape);
    }
    // The weight follows m_selected and switches at once, while the colours follow t; there is no
    // half-bold state to animate.
    ZQTextBlock label(m_label, chipLabel(m_selected), font());
    // The extra half pixel keeps a label that just fits from being cut by rounding, and qMax()
    // keeps the width from going negative in a chip narrower than its 32 px of padding.
    label.layout(qMax(0, width() - 2 * kPaddingH) + 0.5, 1, Qt::AlignHCenter, layoutDirection());
    label.draw(&p, QPointF(kPaddingH, (height() - label.size().height()) / 2.0), mix(ink, ZQColors::page(dark), t));
    // Measured once settled: half way through a change the fill and the
    // label are both between their two looks.
    const bool settled = t <= 0 || t >= 1;
    // An empty list replaces the old entry during a change, so a reader never finds colours from
    // before the animation.
    setProperty(ZQTextRuns::kProperty, settled ? QVariantList{ZQTextRuns::run(QRectF(rect()), mix(ink, ZQColors::page(dark), t),
                                                                              label.font())}
                                               : QVariantList());
}

// ---- row

FieldChipRow::FieldChipRow(std::function<void(QString)> onSelect, QWidget *parent)
    : QWidget(parent), m_onSelect(std::move(onSelect))
{
    setObjectName(QStringLiteral("FieldChipRow"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // A thin bar under the chips tells mouse users the row goes on and lets
    // them drag it; it appears only while the chips overflow.
    m_scroll->setHorizontalScrollBar(new SideScrollBar(m_scroll));
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the strip grow to the width of the view when the chips are narrower than it; the
    // stretch at the end of the row then takes the rest, and the chips stay together at the start
    // edge.
    m_scroll->setWidgetResizable(true);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setAutoFillBackground(false);
    // Wheel events arrive at the viewport, so the filter sits there. m_scroll is already set at
    // this point, which eventFilter() needs because it reads it without a check.
    m_scroll->viewport()->installEventFilter(this);
    // The row scrolls sideways, so any width holds it; its frame asks for none.
    m_scroll->setMinimumSize(1, 1);
    outer->addWidget(m_scroll);

    auto *strip = new QWidget;
    strip->setAutoFillBackground(false);
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // This order is the order on screen, and it puts the chip for no filter first.
    QStringList ids{QString::fromLatin1(kAll)};
    for (const FieldModel &field : FieldModel::builtIn())
        ids << field.id;
    for (const QString &id : ids) {
        // m_selected still has its initial value here, so the first chip starts selected.
        auto *chip = new FieldChip(id, id == m_selected);
        AppleInteractiveWrapper::Options options;
        // The id is copied into the handler, since the loop variable is gone when the tap comes.
        // The handler only reports the choice, and the owner answers with setSelectedId().
        options.onTap = [this, id] {
            if (m_onSelect)
                m_onSelect(id);
        };
        options.pressedScale = 0.97;
        options.durationMs = 110;
        options.borderRadius = ZQRadius::chipBorder();
        auto *wrapper = new AppleInteractiveWrapper(chip, options, strip);
        wrapper->setObjectName(QStringLiteral("fieldChip_") + id);
        // A chip cut off at the edge is scrolled fully into view when it is activated, with 24 px
        // beyond it so that part of its neighbour can show that the row continues.
        connect(wrapper, &AppleInteractiveWrapper::activated, this, [this, wrapper] { m_scroll->ensureWidgetVisible(wrapper, 24, 0); });
        row->addWidget(wrapper);
        // Both lists grow together, once per id. Adding to one alone would make wrapperOf() return
        // the wrong wrapper and give chips each other's accessible names.
        m_chips << chip;
        m_wrappers << wrapper;
    }
    row->addStretch(1);
    // Set after the strip has its layout and chips, since a scroll area needs the layout in place
    // when it takes the widget.
    m_scroll->setWidget(strip);
    setFixedHeight(rowHeight());
    Loc::watch(this, [this] {
        applyTexts();
        // The height depends on the language, so it is fixed again along with the texts; otherwise
        // a switch to Arabic would leave the row at 40 instead of 52.
        setFixedHeight(rowHeight());
    });
    applyTexts();
}

int FieldChipRow::rowHeight() { return Loc::isArabic() ? 52 : 40; }

FieldChip *FieldChipRow::chip(const QString &id) const
{
    for (FieldChip *c : m_chips)
        if (c->id() == id)
            return c;
    // An id without a chip gives null, so callers have to check; wrapperOf() behaves the same way.
    return nullptr;
}

AppleInteractiveWrapper *FieldChipRow::wrapperOf(const QString &id) const
{
    for (int i = 0; i < m_chips.size(); ++i)
        if (m_chips.at(i)->id() == id)
            return m_wrappers.at(i);
    return nullptr;
}

void FieldChipRow::setSelectedId(const QString &id)
{
    // An id that matches no chip is still stored, and then no chip is selected. Chips whose state
    // does not change return early, so in a normal change only the old and the new one animate.
    m_selected = id.isEmpty() ? QString::fromLatin1(kAll) : id;
    for (FieldChip *c : m_chips)
        c->setSelected(c->id() == m_selected);
}

void FieldChipRow::applyTexts()
{
    for (int i = 0; i < m_chips.size(); ++i) {
        FieldChip *c = m_chips.at(i);
        // The first chip has its own text, because its id is not a field; the others look up their
        // name by the key "field_" plus the id.
        const QString label = c->id() == QLatin1String(kAll) ? AppCopy::allCategories()
                                                             : NativeCopy::text(QStringLiteral("field_") + c->id());
        c->setLabel(label);
        m_wrappers.at(i)->setAccessibleName(label);
    }
}

bool FieldChipRow::eventFilter(QObject *watched, QEvent *event)
{
    // A plain wheel turns the row sideways while it overflows.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        QScrollBar *bar = m_scroll->horizontalScrollBar();
        // Touchpads can give exact pixels, which are preferred; a plain mouse wheel gives only an
        // angle.
        const QPoint delta = wheel->pixelDelta().isNull() ? wheel->angleDelta() : wheel->pixelDelta();
        // Only a purely vertical turn over an overflowing row is taken. Sideways or diagonal
        // scrolling, and a row that fits, go on to the normal handling.
        if (bar->maximum() > 0 && delta.x() == 0 && delta.y() != 0) {
            // An angle is halved into pixels, so the usual notch of 120 moves the row by 60. Pixel
            // deltas are used as they are.
            const int step = wheel->pixelDelta().isNull() ? delta.y() / 2 : delta.y();
            // Turning the wheel down gives a negative step and moves forward: from 100, a notch
            // down leads to 160 and a notch up to 40. The bar keeps the value within its range.
            bar->setValue(bar->value() - step); // the bar runs from the start edge in both directions
            // Stops the event here, so the same turn does not also scroll a page around the row.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
