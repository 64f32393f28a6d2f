#include "core/design/zq_navigation.h"

#include "core/app_config.h"
#include "core/design/app_theme.h"
#include "core/design/zq_icon.h"
#include "core/design/zq_text_block.h"
#include "core/design/zq_text_runs.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int kIndicatorWidth = 64;
constexpr int kIndicatorHeight = 32;
constexpr int kRailItemCompact = 72;
constexpr int kRailItemExtended = 56;
constexpr int kRailLeadingGap = 12;
// Compact rail and bar: a label keeps 4 px from each side of its slot.
constexpr int kLabelInset = 4;
// Extended rail: 12 px around the pill, 16 + icon + 12 before the label, 16 after.
constexpr int kExtendedPillInset = 12;
constexpr int kExtendedLabelStart = 16 + 24 + 12;
constexpr int kExtendedLabelEnd = 16;
} // namespace

ZQNavigationBase::ZQNavigationBase(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    connect(&AppConfig::localeNotifier(), &ChangeNotifier::changed, this, [this] {
        updateGeometry();
        update();
    });
}

void ZQNavigationBase::setDestinations(std::vector<ZQDestination> destinations)
{
    m_destinations = std::move(destinations);
    m_current = qBound(0, m_current, qMax(0, int(m_destinations.size()) - 1));
    updateGeometry();
    update();
}

void ZQNavigationBase::setCurrentIndex(int index)
{
    if (index == m_current || index < 0 || index >= int(m_destinations.size()))
        return;
    m_current = index;
    update();
}

int ZQNavigationBase::indexAt(const QPoint &pos) const
{
    for (int i = 0; i < int(m_destinations.size()); ++i)
        if (destinationRect(i).contains(pos))
            return i;
    return -1;
}

int ZQNavigationBase::widestLabel(const ZQTextStyle &label, const ZQTextStyle &selected) const
{
    qreal widest = 0;
    for (const ZQDestination &d : m_destinations) {
        for (const ZQTextStyle *style : {&label, &selected}) {
            ZQTextBlock b(d.label, *style, font());
            b.layout(-1);
            widest = qMax(widest, b.size().width());
        }
    }
    return qCeil(widest);
}

QString ZQNavigationBase::textCut() const
{
    QStringList cut;
    for (int i = 0; i < int(m_destinations.size()); ++i) {
        ZQTextBlock b(m_destinations[i].label, labelStyle(i), font());
        b.layout(-1);
        if (b.size().width() > labelRoom(i) + 0.5)
            cut << QStringLiteral("\"%1\" elided (needs %2 px, has %3 px)")
                       .arg(m_destinations[i].label)
                       .arg(qCeil(b.size().width()))
                       .arg(qFloor(labelRoom(i)));
    }
    return cut.join(QStringLiteral("; "));
}

void ZQNavigationBase::mouseMoveEvent(QMouseEvent *event)
{
    const int hovered = indexAt(event->position().toPoint());
    if (hovered != m_hovered) {
        m_hovered = hovered;
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void ZQNavigationBase::mouseReleaseEvent(QMouseEvent *event)
{
    const int index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index >= 0) {
        setCurrentIndex(index);
        emit destinationSelected(index);
    }
    QWidget::mouseReleaseEvent(event);
}

void ZQNavigationBase::leaveEvent(QEvent *event)
{
    m_hovered = -1;
    update();
    QWidget::leaveEvent(event);
}

// ---- bar

ZQNavigationBar::ZQNavigationBar(QWidget *parent) : ZQNavigationBase(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize ZQNavigationBar::sizeHint() const
{
    return QSize(qMax(qMax(1, int(m_destinations.size())) * 96, minimumSizeHint().width()),
                 AppTheme::at(this).navigationBar.height);
}

QSize ZQNavigationBar::minimumSizeHint() const
{
    const ZQNavigationTheme nav = AppTheme::at(this).navigationBar;
    const int slot = qMax(kIndicatorWidth, widestLabel(nav.label, nav.selectedLabel)) + 2 * kLabelInset;
    return QSize(qMax(1, int(m_destinations.size())) * slot, nav.height);
}

qreal ZQNavigationBar::labelRoom(int index) const { return destinationRect(index).width() - 2 * kLabelInset; }

ZQTextStyle ZQNavigationBar::labelStyle(int index) const
{
    const ZQNavigationTheme nav = AppTheme::at(this).navigationBar;
    return index == m_current ? nav.selectedLabel : nav.label;
}

QRect ZQNavigationBar::destinationRect(int index) const
{
    const int n = qMax(1, int(m_destinations.size()));
    const qreal slot = qreal(width()) / n;
    // The first destination sits at the start edge.
    const int visual = layoutDirection() == Qt::RightToLeft ? n - 1 - index : index;
    return QRect(qRound(visual * slot), 0, qRound((visual + 1) * slot) - qRound(visual * slot), height());
}

void ZQNavigationBar::paintEvent(QPaintEvent *)
{
    const ZQNavigationTheme nav = AppTheme::at(this).navigationBar;
    QVariantList runs;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), nav.fill);
    for (int i = 0; i < int(m_destinations.size()); ++i) {
        const ZQDestination &d = m_destinations[i];
        const bool selected = i == m_current;
        const QRect slot = destinationRect(i);
        const QRectF indicator(slot.center().x() + 0.5 - kIndicatorWidth / 2.0, 8, kIndicatorWidth, kIndicatorHeight);
        const QPainterPath pill = ZQCorners::all(999).path(indicator);
        if (selected)
            p.fillPath(pill, nav.indicator);
        if (i == m_hovered)
            p.fillPath(pill, ZQColors::atOpacity(nav.selectedIcon, 0.06));
        const QRectF icon(indicator.center().x() - nav.iconSize / 2.0, indicator.center().y() - nav.iconSize / 2.0,
                          nav.iconSize, nav.iconSize);
        ZQIcon::paint(&p, icon, selected ? d.selectedIcon : d.icon, selected ? nav.selectedIcon : nav.icon,
                      layoutDirection());
        const ZQTextStyle style = selected ? nav.selectedLabel : nav.label;
        ZQTextBlock label(d.label, style, font());
        label.layout(qMax(0, slot.width() - 2 * kLabelInset), 1, Qt::AlignHCenter, layoutDirection());
        const QPointF at(slot.left() + kLabelInset, indicator.bottom() + 4);
        label.draw(&p, at, style.colorOr(nav.icon));
        runs << ZQTextRuns::run(QRectF(at, QSizeF(slot.width() - 2 * kLabelInset, label.size().height())),
                                style.colorOr(nav.icon), label.font());
    }
    setProperty(ZQTextRuns::kProperty, runs);
}

// ---- rail

ZQNavigationRail::ZQNavigationRail(QWidget *parent) : ZQNavigationBase(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

void ZQNavigationRail::setExtended(bool extended)
{
    m_extended = extended;
    updateGeometry();
    update();
}

void ZQNavigationRail::setLeading(QWidget *leading)
{
    delete m_leading;
    m_leading = leading;
    if (leading) {
        leading->setParent(this);
        leading->show();
    }
    resizeEvent(nullptr);
    update();
}

QSize ZQNavigationRail::sizeHint() const
{
    const ZQNavigationTheme nav = AppTheme::at(this).navigationRail;
    const int label = widestLabel(nav.label, nav.selectedLabel);
    const int width = m_extended
        ? qMax(kExtendedWidth, 2 * kExtendedPillInset + kExtendedLabelStart + label + kExtendedLabelEnd)
        : qMax(kCompactWidth, label + 2 * kLabelInset);
    const int itemHeight = m_extended ? kRailItemExtended : kRailItemCompact;
    return QSize(width, destinationsTop() + int(m_destinations.size()) * (itemHeight + 4));
}

qreal ZQNavigationRail::labelRoom(int index) const
{
    const int slot = destinationRect(index).width();
    return m_extended ? slot - 2 * kExtendedPillInset - kExtendedLabelStart - kExtendedLabelEnd : slot - 2 * kLabelInset;
}

ZQTextStyle ZQNavigationRail::labelStyle(int index) const
{
    const ZQNavigationTheme nav = AppTheme::at(this).navigationRail;
    return index == m_current ? nav.selectedLabel : nav.label;
}

int ZQNavigationRail::destinationsTop() const
{
    return m_leading ? 8 + m_leading->sizeHint().height() + kRailLeadingGap : 8;
}

void ZQNavigationRail::resizeEvent(QResizeEvent *)
{
    if (!m_leading)
        return;
    const QSize hint = m_leading->sizeHint();
    m_leading->setGeometry((width() - hint.width()) / 2, 8, hint.width(), hint.height());
}

QRect ZQNavigationRail::destinationRect(int index) const
{
    const int itemHeight = m_extended ? kRailItemExtended : kRailItemCompact;
    return QRect(0, destinationsTop() + index * (itemHeight + 4), width(), itemHeight);
}

void ZQNavigationRail::paintEvent(QPaintEvent *)
{
    const ZQNavigationTheme nav = AppTheme::at(this).navigationRail;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QVariantList runs;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), nav.fill);
    for (int i = 0; i < int(m_destinations.size()); ++i) {
        const ZQDestination &d = m_destinations[i];
        const bool selected = i == m_current;
        const QRect slot = destinationRect(i);
        const ZQTextStyle style = selected ? nav.selectedLabel : nav.label;
        const QColor iconColor = selected ? nav.selectedIcon : nav.icon;
        const QString iconName = selected ? d.selectedIcon : d.icon;
        if (m_extended) {
            const QRectF pill = QRectF(slot).adjusted(kExtendedPillInset, 4, -kExtendedPillInset, -4);
            const QPainterPath shape = ZQCorners::all(999).path(pill);
            if (selected)
                p.fillPath(shape, nav.indicator);
            if (i == m_hovered)
                p.fillPath(shape, ZQColors::atOpacity(nav.selectedIcon, 0.06));
            const qreal iconX = rtl ? pill.right() - 16 - nav.iconSize : pill.left() + 16;
            ZQIcon::paint(&p, QRectF(iconX, pill.center().y() - nav.iconSize / 2.0, nav.iconSize, nav.iconSize),
                          iconName, iconColor, layoutDirection());
            const qreal textWidth = qMax<qreal>(0, labelRoom(i));
            ZQTextBlock label(d.label, style, font());
            label.layout(textWidth, 1, Qt::AlignLeading, layoutDirection());
            const qreal x = rtl ? pill.right() - kExtendedLabelStart - textWidth : pill.left() + kExtendedLabelStart;
            const QPointF at(x, pill.center().y() - label.size().height() / 2.0);
            label.draw(&p, at, style.colorOr(iconColor));
            runs << ZQTextRuns::run(QRectF(at, QSizeF(textWidth, label.size().height())), style.colorOr(iconColor),
                                    label.font());
        } else {
            const QRectF indicator(slot.center().x() + 0.5 - 28, slot.top() + 4, 56, kIndicatorHeight);
            const QPainterPath shape = ZQCorners::all(999).path(indicator);
            if (selected)
                p.fillPath(shape, nav.indicator);
            if (i == m_hovered)
                p.fillPath(shape, ZQColors::atOpacity(nav.selectedIcon, 0.06));
            ZQIcon::paint(&p,
                          QRectF(indicator.center().x() - nav.iconSize / 2.0,
                                 indicator.center().y() - nav.iconSize / 2.0, nav.iconSize, nav.iconSize),
                          iconName, iconColor, layoutDirection());
            const ZQTextStyle small = style;
            ZQTextBlock label(d.label, small, font());
            label.layout(qMax<qreal>(0, labelRoom(i)), 1, Qt::AlignHCenter, layoutDirection());
            const QPointF at(slot.left() + kLabelInset, indicator.bottom() + 4);
            label.draw(&p, at, style.colorOr(iconColor));
            runs << ZQTextRuns::run(QRectF(at, QSizeF(qMax<qreal>(0, labelRoom(i)), label.size().height())),
                                    style.colorOr(iconColor), label.font());
        }
    }
    setProperty(ZQTextRuns::kProperty, runs);
}
