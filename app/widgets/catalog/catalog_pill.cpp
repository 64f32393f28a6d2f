/*
 * Paints a rounded face with one centred label, and blends its colours between an unselected and a
 * selected look. A single animated value from 0 to 1 drives both fill and label; each change of it
 * asks for a repaint, and the colour getters read it at that moment. Size hint, cut check and
 * painting build the label with the same style and padding, so they must be changed together.
 * Presses are handled by the wrapper that pressable puts around the face.
 */
#include "widgets/catalog/catalog_pill.h"

#include "core/arabic_catalog.h"
#include "core/design/app_theme.h"
#include "core/design/scholarly_fonts.h"
#include "core/design/zq_text_block.h"
#include "core/design/zq_text_runs.h"
#include "core/easing.h"
#include "widgets/apple_interactive_wrapper.h"
#include "core/motion/reduce_motion.h"

#include <QEvent>
#include <QPainter>
#include <QtMath>

namespace {
// Mixes each channel linearly, alpha included: t = 0 gives a, t = 1 gives b, and 0.25 lies a
// quarter of the way to b.
QColor blend(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}
} // namespace

CatalogPill::CatalogPill(Kind kind, const QString &label, bool arabic, int height, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_label(label), m_arabic(arabic), m_height(height)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Mouse events pass through the face to the wrapper around it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_change.setDuration(kChangeMs);
    m_change.setEasingCurve(Easing::easeOutCubic());
    // Both ends are 0, so the value read before the first selection is the unselected look.
    m_change.setStartValue(0.0);
    m_change.setEndValue(0.0);
    connect(&m_change, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void CatalogPill::setText(const QString &label)
{
    m_label = label;
    // The size hint follows the label, so the layout has to ask for it again.
    updateGeometry();
    update();
}

void CatalogPill::setSelected(bool selected, bool animate)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    // Read before the ends are replaced, because setting them recomputes the current value.
    const double from = m_change.currentValue().toDouble();
    m_change.stop();
    // A change reversed at 0.6 runs from 0.6 back to 0 and does not jump. Without animation, or
    // when the platform reduces motion, both ends are the target, so the next paint already has
    // the final colours.
    m_change.setStartValue(animate && !platformReducesMotion() ? from : (selected ? 1.0 : 0.0));
    m_change.setEndValue(selected ? 1.0 : 0.0);
    m_change.start();
    update();
}

int CatalogPill::paddingH() const { return m_kind == Kind::Chip ? 14 : 20; }

static ZQTextStyle labelStyle(bool arabic, CatalogPill::Kind kind)
{
    const int size = kind == CatalogPill::Kind::Chip ? 13 : 14;
    // The Arabic style carries no colour, since paintEvent passes the current one when it draws.
    return arabic ? ArabicCatalog::ui(QColor(), size, 600) : ScholarlyFonts::outfit({.fontSize = double(size), .fontWeight = 600});
}

QSize CatalogPill::sizeHint() const
{
    ZQTextBlock label(m_label, labelStyle(m_arabic, m_kind), font());
    label.layout(-1);
    // A chip label 50.2 px wide and 21 px high gives 51 + 28 = 79 by 29, and the height is then
    // raised to the requested one if that is larger.
    return QSize(qCeil(label.size().width()) + 2 * paddingH(), std::max(m_height, qCeil(label.size().height()) + 8));
}

QString CatalogPill::textCut() const
{
    ZQTextBlock label(m_label, labelStyle(m_arabic, m_kind), font());
    label.layout(-1);
    const int room = width() - 2 * paddingH();
    // The half pixel matches the extra half pixel paintEvent allows the label, so rounding alone
    // is not reported as a cut. An empty result means nothing is lost.
    if (m_label.isEmpty() || label.size().width() <= room + 0.5)
        return {};
    return QStringLiteral("elided: the label needs %1 px, has %2 px").arg(qCeil(label.size().width())).arg(room);
}

QColor CatalogPill::fillFor(bool selected) const
{
    const bool dark = AppTheme::isDarkAt(this);
    // Only a chip's fill depends on the selection; the other two kinds return the same colour for
    // both states, so blending leaves them unchanged.
    switch (m_kind) {
    case Kind::Chip:
        return selected ? ZQColors::ink(dark) : ZQColors::surfaceSubtle(dark);
    case Kind::Filled:
        return ZQColors::ink(dark);
    case Kind::Outlined:
        break;
    }
    return Qt::transparent;
}

QColor CatalogPill::labelFor(bool selected) const
{
    const bool dark = AppTheme::isDarkAt(this);
    // The label on an ink fill takes the opposite tone: near black in dark mode, where it stands
    // on the dark theme's ink, and white in light mode.
    const QColor onInk = dark ? QColor(0x171717) : QColor(0xFFFFFF);
    if (m_kind == Kind::Filled || (m_kind == Kind::Chip && selected))
        return onInk;
    return ZQColors::ink(dark);
}

QColor CatalogPill::currentFill() const { return blend(fillFor(false), fillFor(true), m_change.currentValue().toDouble()); }
QColor CatalogPill::currentLabel() const { return blend(labelFor(false), labelFor(true), m_change.currentValue().toDouble()); }

void CatalogPill::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half pixel inset puts the centre of the 1 px outline on pixel centres, which keeps its
    // straight edges sharp and inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = box.height() / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(currentFill());
    p.drawRoundedRect(box, radius, radius);
    if (m_kind == Kind::Outlined) {
        const bool dark = AppTheme::isDarkAt(this);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(dark ? QColor(0x808080) : QColor(0x767676), 1));
        p.drawRoundedRect(box, radius, radius);
    }
    ZQTextBlock label(m_label, labelStyle(m_arabic, m_kind), font());
    // The width is kept from going negative when the pill is narrower than its padding.
    label.layout(std::max(0, width() - 2 * paddingH()) + 0.5, 1, Qt::AlignHCenter, layoutDirection());
    label.draw(&p, QPointF(paddingH(), (height() - label.size().height()) / 2.0), currentLabel());
    // Measured once settled: half way through a change the fill and the
    // label are both between their two looks.
    const bool settled = m_change.state() != QAbstractAnimation::Running;
    // An empty list replaces the old measurement during a change, so no stale colours are left to
    // read.
    setProperty(ZQTextRuns::kProperty,
                settled ? QVariantList{ZQTextRuns::run(QRectF(rect()), currentLabel(), label.font())} : QVariantList());
}

void CatalogPill::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        update();
}

AppleInteractiveWrapper *CatalogPill::pressable(CatalogPill *face, std::function<void()> onTap, double pressedScale,
                                                bool selectionHaptic, const QString &accessibleName)
{
    AppleInteractiveWrapper::Options o;
    o.onTap = std::move(onTap);
    o.pressedScale = pressedScale;
    o.durationMs = 110;
    o.haptic = selectionHaptic ? HapticFeedbackType::Selection : HapticFeedbackType::Light;
    o.borderRadius = ZQCorners::all(999);
    // The label is copied once here, so a later setText on the face does not reach this option.
    o.semanticsLabel = accessibleName.isEmpty() ? face->text() : accessibleName;
    auto *wrapper = new AppleInteractiveWrapper(face, o);
    wrapper->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return wrapper;
}
