/*
 * Draws two text tabs with an animated underline and the control that holds them over a thin rule.
 * A tap travels from the tab's clicked signal through a closure to the owner's callback, and it
 * does not move the selection by itself: that happens in setCurrent(), which tells both tabs their
 * new state. Each tab fades its underline from the colour shown at that moment, and measures its
 * label with the same style it paints with, so size and drawing agree.
 */
#include "widgets/specialists/corpus_kind_control.h"

#include "core/easing.h"
#include "core/loc.h"
#include "core/design/app_theme.h"
#include "core/design/zq_flow_layout.h"
#include "core/design/zq_text_block.h"
#include "core/design/zq_typography.h"
#include "core/design/zq_text_runs.h"
#include "widgets/haptics.h"
#include "core/motion/reduce_motion.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace {
// Thinner than the 1 px bottom margin the control's layout keeps free, so the tabs do not cover
// the rule.
constexpr double kRule = 0.8;

ZQTextStyle labelStyle() { return ZQTypography::bodyMedium(); }
} // namespace

// ---- tab

CorpusKindTab::CorpusKindTab(const QString &label, bool selected, std::function<void()> onTap, QWidget *parent)
    : QAbstractButton(parent), m_selected(selected)
{
    // The text is the label that sizeHint(), textCut() and paintEvent() all read, so the button's
    // own text is the one place it is kept.
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_underline.setDuration(kColourMs);
    m_underline.setEasingCurve(Easing::easeOutCubic());
    // Both ends are equal, so a new tab shows its final colour at once and nothing fades in until
    // setSelected() starts the animation.
    m_underline.setStartValue(targetUnderline());
    m_underline.setEndValue(targetUnderline());
    connect(&m_underline, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap)
            onTap();
    });
}

QColor CorpusKindTab::targetUnderline() const
{
    // An unselected tab still has an underline, only a transparent one; its space stays reserved
    // and the tab keeps its height when selected.
    return m_selected ? ZQColors::ink(AppTheme::isDarkAt(this)) : QColor(Qt::transparent);
}

QColor CorpusKindTab::underlineColor() const
{
    const QVariant v = m_underline.currentValue();
    return v.isValid() ? v.value<QColor>() : targetUnderline();
}

void CorpusKindTab::setSelected(bool selected)
{
    // Returning here also leaves a running fade alone; repeating the same state does not restart
    // it.
    if (selected == m_selected)
        return;
    // Must be read before the end points change. If a tab is deselected half way through its
    // fade-in, the fade-out begins at that half-way colour instead of jumping to full ink first.
    const QColor from = underlineColor();
    m_selected = selected;
    m_underline.stop();
    m_underline.setStartValue(from);
    // targetUnderline() depends on m_selected, so the new state has to be stored before this line.
    m_underline.setEndValue(targetUnderline());
    // With reduced motion the start equals the end, so the animation runs but the colour is final
    // from its first frame.
    if (platformReducesMotion())
        m_underline.setStartValue(targetUnderline());
    m_underline.start();
    update();
}

QSize CorpusKindTab::sizeHint() const
{
    ZQTextBlock label(text(), labelStyle(), font());
    label.layout(-1);
    // Rounded up so a fractional label still fits. A label of 63.2 x 19.4 px gives 64 x 42: 12
    // above, 20 for the text, 8 gap and 2 underline.
    return QSize(qCeil(label.size().width()), kTopSpace + qCeil(label.size().height()) + kUnderlineGap + kUnderline);
}

QString CorpusKindTab::textCut() const
{
    ZQTextBlock label(text(), labelStyle(), font());
    label.layout(-1);
    // Empty means the label fits. Half a pixel is tolerated: in a tab 80 px wide a label of 80.4
    // px passes and one of 81 px is reported.
    if (label.size().width() <= width() + 0.5)
        return {};
    return QStringLiteral("elided: the label needs %1 px, has %2 px").arg(qCeil(label.size().width())).arg(width());
}

void CorpusKindTab::paintEvent(QPaintEvent *)
{
    const bool dark = AppTheme::isDarkAt(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = ZQCorners::all(8).path(QRectF(rect()));
    if (m_hovered || isDown())
        p.fillPath(shape, ZQColors::atOpacity(ZQColors::ink(dark), isDown() ? 0.08 : 0.04));
    if (hasFocus()) {
        p.setPen(QPen(ZQColors::ink(dark), 1.5));
        // Inset by half the 1.5 px pen, so the whole stroke of the focus ring lies inside the
        // widget and is not clipped.
        p.drawPath(ZQCorners::all(8).path(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75)));
    }
    ZQTextBlock label(text(), labelStyle(), font());
    // Laid out to the real width on one line, unlike the free measuring in sizeHint(), so a tab
    // squeezed below its hint limits its label to the room it has.
    label.layout(width(), 1, Qt::AlignHCenter, layoutDirection());
    label.draw(&p, QPointF(0, kTopSpace), m_selected ? ZQColors::ink(dark) : ZQColors::tertiaryText(dark));
    setProperty(ZQTextRuns::kProperty,
                QVariantList{ZQTextRuns::run(QRectF(QPointF(0, kTopSpace), QSizeF(width(), label.size().height())),
                                             m_selected ? ZQColors::ink(dark) : ZQColors::tertiaryText(dark), label.font())});
    // Placed from the unrounded label height: a 19.4 px label puts the underline at 39.4 to 41.4,
    // within the 42 px that sizeHint() asks for.
    const double y = kTopSpace + label.size().height() + kUnderlineGap;
    p.fillRect(QRectF(0, y, width(), kUnderline), underlineColor());
}

void CorpusKindTab::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange) {
        // The animation stores finished colours, not the theme, so after a palette change both
        // ends are taken anew. Without this the underline would keep the ink of the old theme.
        m_underline.stop();
        m_underline.setStartValue(targetUnderline());
        m_underline.setEndValue(targetUnderline());
        update();
    }
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QAbstractButton::changeEvent(event);
}

void CorpusKindTab::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CorpusKindTab::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// ---- control

CorpusKindControl::CorpusKindControl(CorpusKind current, std::function<void(CorpusKind)> onChanged, QWidget *parent)
    : QWidget(parent), m_current(current), m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("CorpusKindControl"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 1);
    column->setSpacing(0);
    auto *row = new ZQFlowLayout(nullptr, 24, 8);
    // Returns a tap handler that carries its own copy of the kind, so both tabs share one code
    // path. It stays valid after the constructor because it captures only `this` and that copy.
    const auto choose = [this](CorpusKind kind) {
        return [this, kind] {
            Haptics::selectionClick();
            if (m_onChanged)
                m_onChanged(kind);
        };
    };
    m_discipline = new CorpusKindTab(QString(), current == CorpusKind::discipline, choose(CorpusKind::discipline), this);
    m_scholar = new CorpusKindTab(QString(), current == CorpusKind::scholar, choose(CorpusKind::scholar), this);
    m_discipline->setObjectName(QStringLiteral("corpusDiscipline"));
    m_scholar->setObjectName(QStringLiteral("corpusScholar"));
    row->addWidget(m_discipline);
    row->addWidget(m_scholar);
    column->addLayout(row);
    Loc::watch(this, [this] { applyTexts(); });
    applyTexts();
}

CorpusKindTab *CorpusKindControl::tab(CorpusKind kind) const
{
    // Any kind other than discipline gives the scholar tab, so the result is not null once the
    // control is built.
    return kind == CorpusKind::discipline ? m_discipline : m_scholar;
}

void CorpusKindControl::setCurrent(CorpusKind kind)
{
    // Does not call m_onChanged, so an owner may call this from inside its own change handler
    // without a loop.
    m_current = kind;
    m_discipline->setSelected(kind == CorpusKind::discipline);
    m_scholar->setSelected(kind == CorpusKind::scholar);
}

void CorpusKindControl::applyTexts()
{
    m_discipline->setText(Loc::tr(QStringLiteral("corpusDisciplineTab")));
    m_scholar->setText(Loc::tr(QStringLiteral("corpusScholarTab")));
    // A translated label has another width, so the layout is asked to measure the tabs again.
    for (CorpusKindTab *t : {m_discipline, m_scholar}) {
        t->setAccessibleName(t->text());
        t->updateGeometry();
    }
}

void CorpusKindControl::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Anchored to the bottom edge: at a height of 50 the rule covers 49.2 to 50.
    p.fillRect(QRectF(0, height() - kRule, width(), kRule), ZQColors::border(AppTheme::isDarkAt(this)));
}
