/*
 * Paints a message panel by hand and handles its swipe and action clicks. Measuring and painting
 * share the same helpers: chromeWidth() and textWidthIn() decide the wrapping, and panelRect()
 * places the panel, with the action positioned from it. The fade and the drag only change
 * m_opacity and m_dragOffset and ask for a repaint. The widget never removes itself; it emits
 * dismissRequested() and leaves removal to the receiver.
 */
#include "widgets/snack_bar_message.h"

#include "core/design/scholarly_fonts.h"
#include "core/design/zq_colors.h"
#include "core/design/zq_icon.h"
#include "core/design/zq_radius.h"
#include "core/design/zq_text_block.h"
#include "core/design/zq_text_runs.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>

namespace {
constexpr int kPaddingH = 16;
constexpr int kPaddingV = 14;
constexpr int kIconSize = 20;
constexpr int kIconGap = 12;
constexpr int kActionGap = 8;
constexpr int kFadeInMs = 180;

ZQTextStyle messageStyle(const QColor &color)
{
    return ScholarlyFonts::outfit({.color = color, .fontSize = 13, .fontWeight = 500, .height = 1.35});
}

ZQTextStyle actionStyle(const QColor &color)
{
    return ScholarlyFonts::outfit({.color = color, .fontSize = 14, .fontWeight = 600});
}
} // namespace

SnackBarMessage::Look SnackBarMessage::lookFor(SnackType type, bool isDark)
{
    Look look;
    look.panel = isDark ? QColor(0x2B2B2B) : QColor(0x171717);
    look.text = isDark ? QColor(0xF5F5F5) : QColor(0xFFFFFF);
    look.icon = look.text;
    // Shared by all kinds; only Error replaces the icon and border colours below.
    look.border = ZQColors::atOpacity(QColor(0xF5F5F5), 0.18);
    switch (type) {
    case SnackType::Info:
        look.iconName = QStringLiteral("info_outline");
        break;
    case SnackType::Success:
        look.iconName = QStringLiteral("check_circle_outline");
        break;
    case SnackType::Warning:
        look.iconName = QStringLiteral("warning_amber_rounded");
        break;
    case SnackType::Error:
        look.iconName = QStringLiteral("error_outline");
        look.icon = QColor(0xF87171);
        look.border = ZQColors::atOpacity(QColor(0xF87171), 0.45);
        break;
    }
    return look;
}

SnackBarMessage::SnackBarMessage(SnackType type, QString text, bool isDark, std::optional<SnackAction> action,
                                 QWidget *parent)
    : QWidget(parent), m_type(type), m_text(std::move(text)), m_look(lookFor(type, isDark)), m_action(std::move(action))
{
    setObjectName(QStringLiteral("SnackBarMessage"));
    setAccessibleName(m_text);
    // Moves must arrive without a button held, for the hover tint and the cursor over the action.
    setMouseTracking(true);
    m_fade = new QVariantAnimation(this);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    m_fade->setDuration(kFadeInMs);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_opacity = v.toReal();
        update();
    });
    // The fade runs from construction, not from the first show.
    m_fade->start();
}

qreal SnackBarMessage::actionWidth() const
{
    if (!m_action)
        return 0;
    ZQTextBlock label(m_action->label, actionStyle(m_look.text), font());
    label.layout(-1);
    // The label gets 12 px of padding on each side.
    return label.size().width() + 2 * 12;
}

QRectF SnackBarMessage::panelRect() const
{
    // The shadow falls downwards, so the margins are 3 px above, 9 below and 6 at each side; the
    // vertical sum is the 2 * kShadow that heightForWidth() adds. The drag offset moves the panel
    // inside a widget that stays put, and the action moves along with it.
    return QRectF(rect()).adjusted(kShadow, kShadow / 2.0, -kShadow, -kShadow * 1.5).translated(m_dragOffset, 0);
}

QRectF SnackBarMessage::actionRect() const
{
    if (!m_action)
        return {};
    const QRectF panel = panelRect();
    const qreal w = actionWidth();
    const qreal h = 36;
    const qreal x = layoutDirection() == Qt::RightToLeft ? panel.left() + kActionGap : panel.right() - kActionGap - w;
    return QRectF(x, panel.center().y() - h / 2, w, h);
}

qreal SnackBarMessage::chromeWidth() const
{
    // Without an action this is 12 + 32 + 20 + 12 = 76 px.
    return 2 * kShadow + 2 * kPaddingH + kIconSize + kIconGap + (m_action ? actionWidth() + kActionGap : 0);
}

qreal SnackBarMessage::textWidthIn(qreal panelWidth) const
{
    const ZQTextBlock text(m_text, messageStyle(m_look.text), font());
    // chromeWidth() counts the shadow margins, which a panel width does not include, so they are
    // taken out again. A 368 px panel without an action leaves 368 - 64 = 304 px for the text. The
    // longest word sets a lower bound, so in a very narrow panel the text can be wider than its
    // space.
    return qMax(text.longestWordWidth(), panelWidth - (chromeWidth() - 2 * kShadow));
}

int SnackBarMessage::heightForWidth(int width) const
{
    ZQTextBlock text(m_text, messageStyle(m_look.text), font());
    text.layout(textWidthIn(width - 2 * kShadow));
    // The icon sets the least content height, so a single short line gives 20 + 28 + 12 = 60 px in
    // total.
    const qreal content = qMax<qreal>(kIconSize, text.size().height());
    return qCeil(content + 2 * kPaddingV + 2 * kShadow);
}

QSize SnackBarMessage::sizeHint() const
{
    const ZQTextBlock text(m_text, messageStyle(m_look.text), font());
    const int width = qCeil(chromeWidth() + text.naturalWidth());
    return QSize(width, heightForWidth(width));
}

QSize SnackBarMessage::minimumSizeHint() const
{
    const ZQTextBlock text(m_text, messageStyle(m_look.text), font());
    const int width = qCeil(chromeWidth() + text.longestWordWidth());
    // The height is the one for the preferred width; at the minimum width the text may wrap to
    // more lines and need more.
    return QSize(width, heightForWidth(sizeHint().width()));
}

QString SnackBarMessage::textCut() const
{
    const QRectF panel = panelRect();
    ZQTextBlock whole(m_text, messageStyle(m_look.text), font());
    whole.layout(textWidthIn(panel.width()));
    const qreal room = panel.height() - 2 * kPaddingV;
    // Half a pixel of tolerance keeps rounding from being reported as a cut.
    if (whole.size().height() <= room + 0.5)
        return {};
    return QStringLiteral("clipped: the message needs %1 px height, has %2 px")
        .arg(qCeil(whole.size().height()))
        .arg(qFloor(room));
}

void SnackBarMessage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The panel fades as it is dragged and is gone at half the widget's width: at 400 px wide, a
    // drag of 100 gives half opacity and 200 gives none.
    const qreal swipe = width() > 0 ? qMin<qreal>(1.0, qAbs(m_dragOffset) / (width() * 0.5)) : 0;
    p.setOpacity(m_opacity * (1.0 - swipe));
    const QRectF panel = panelRect();
    const ZQCorners corners = ZQCorners::all(24);
    // Elevation 4: a soft shadow below the panel.
    for (int i = 1; i <= kShadow; ++i) {
        const qreal grow = i;
        p.fillPath(corners.path(panel.adjusted(-grow / 2, -grow / 4, grow / 2, grow)),
                   QColor(0, 0, 0, 10 - i));
    }
    // Inset by half the 0.8 px pen, so the border stays within the panel's edge.
    const QPainterPath shape = corners.path(panel.adjusted(0.4, 0.4, -0.4, -0.4));
    p.fillPath(shape, m_look.panel);
    p.setPen(QPen(m_look.border, 0.8));
    p.drawPath(shape);

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const qreal action = m_action ? actionWidth() + kActionGap : 0;
    ZQTextBlock text(m_text, messageStyle(m_look.text), font());
    text.layout(textWidthIn(panel.width()), 0, Qt::AlignLeading, layoutDirection(),
                qMax<qreal>(0, panel.height() - 2 * kPaddingV));
    const qreal contentHeight = qMax<qreal>(kIconSize, text.size().height());
    const qreal top = panel.top() + (panel.height() - contentHeight) / 2;
    const qreal iconX = rtl ? panel.right() - kPaddingH - kIconSize : panel.left() + kPaddingH;
    ZQIcon::paint(&p, QRectF(iconX, top + (contentHeight - kIconSize) / 2, kIconSize, kIconSize), m_look.iconName,
                  m_look.icon, layoutDirection());
    // Right to left, the action sits at the left edge, so the text starts after it; otherwise it
    // starts after the icon.
    const qreal textX = rtl ? panel.left() + kPaddingH + action : panel.left() + kPaddingH + kIconSize + kIconGap;
    const QPointF textAt(textX, top + (contentHeight - text.size().height()) / 2);
    text.draw(&p, textAt, m_look.text);
    // Only a settled message is measured: while it fades, its panel is not
    // yet what lies under the text.
    const bool settled = m_opacity >= 1.0 && swipe == 0;
    QVariantList runs;
    if (settled)
        runs << ZQTextRuns::run(QRectF(textAt, text.size()), m_look.text, text.font());

    if (m_action) {
        const QRectF area = actionRect();
        if (underMouse() && area.contains(mapFromGlobal(QCursor::pos())))
            p.fillPath(ZQCorners::all(999).path(area), ZQColors::atOpacity(m_look.text, m_pressed ? 0.12 : 0.08));
        ZQTextBlock label(m_action->label, actionStyle(m_look.text), font());
        label.layout(area.width(), 1, Qt::AlignHCenter, layoutDirection());
        label.draw(&p, QPointF(area.left(), area.center().y() - label.size().height() / 2), m_look.text);
        if (settled)
            runs << ZQTextRuns::run(area, m_look.text, label.font());
    }
    // Written on every paint, so an unsettled message replaces earlier runs with an empty list.
    setProperty(ZQTextRuns::kProperty, runs);
}

void SnackBarMessage::triggerAction()
{
    if (!m_action)
        return;
    // Copied before the signal, so the call below does not read m_action after receivers have
    // acted on the dismissal.
    const auto callback = m_action->onPressed;
    emit dismissRequested();
    if (callback)
        callback();
}

void SnackBarMessage::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_dragging = false;
    m_dragStart = event->position().x();
    update();
}

void SnackBarMessage::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressed) {
        const qreal dx = event->position().x() - m_dragStart;
        // Up to 6 px still counts as a click. Once a drag has begun it stays one, even if the
        // pointer returns to where it started.
        if (m_dragging || qAbs(dx) > 6) {
            m_dragging = true;
            m_dragOffset = dx;
        }
    }
    setCursor(actionRect().contains(event->position()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void SnackBarMessage::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    m_pressed = false;
    if (m_dragging) {
        m_dragging = false;
        // Past a quarter of the width the swipe dismisses: at 400 px wide, 101 px does and 100
        // does not. The offset is kept, so the panel does not jump back before it is removed.
        if (qAbs(m_dragOffset) > width() * 0.25) {
            emit dismissRequested();
            return;
        }
        m_dragOffset = 0;
        update();
        return;
    }
    // Reached only when the press never became a drag, so a swipe that ends over the action does
    // not trigger it.
    if (actionRect().contains(event->position()))
        triggerAction();
    update();
}
