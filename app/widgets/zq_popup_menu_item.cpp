#include "widgets/zq_popup_menu_item.h"

#include "base/async.h"
#include "core/design/app_theme.h"
#include "platform/display_preferences.h"
#include "platform/native_services.h"
#include "core/motion/motion_math.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace {
// The entry's row: 8 px outside left and right, 2 above and below, a pill
// that tints; the content at least 44 high with 16 px each side.
class ItemRow : public QWidget {
public:
    ItemRow(ZQPopupMenuItem *item, QWidget *child, QWidget *parent) : QWidget(parent), m_item(item)
    {
        setAttribute(Qt::WA_Hover);
        setMouseTracking(true);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(8 + 16, 2, 8 + 16, 2);
        layout->addWidget(child, 0, Qt::AlignVCenter | Qt::AlignLeading);
        layout->addStretch(1);
        setMinimumHeight(std::max(item->height(), ZQPopupMenuItem::kMinContentHeight + 4));
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
        setAccessibleName(child->accessibleName());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!isEnabled())
            return; // no tint: the entry's content dims itself
        const bool dark = AppTheme::isDarkAt(parentWidget());
        double opacity = 0;
        auto *menu = qobject_cast<QMenu *>(parentWidget());
        if (m_pressed)
            opacity = ZQPopupMenuItem::tintOpacity(ZQPopupMenuItem::Tint::Highlight, dark);
        else if (menu && menu->activeAction() == m_item && !underMouse())
            opacity = ZQPopupMenuItem::tintOpacity(ZQPopupMenuItem::Tint::Focus, dark);
        else if (underMouse())
            opacity = ZQPopupMenuItem::tintOpacity(ZQPopupMenuItem::Tint::Hover, dark);
        if (opacity <= 0)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF pill = QRectF(rect()).adjusted(8, 2, -8, -2);
        p.fillPath(ZQCorners::all(999).path(pill), MotionMath::atOpacity(ZQPopupMenuItem::textColor(dark), opacity));
    }
    void enterEvent(QEnterEvent *e) override
    {
        QWidget::enterEvent(e);
        update();
    }
    void leaveEvent(QEvent *e) override
    {
        QWidget::leaveEvent(e);
        m_pressed = false;
        update();
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        m_pressed = e->button() == Qt::LeftButton;
        update();
        e->accept();
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        const bool chosen = m_pressed && rect().contains(e->position().toPoint());
        m_pressed = false;
        update();
        e->accept();
        if (chosen)
            if (auto *menu = qobject_cast<ZQPopupMenu *>(parentWidget()))
                menu->choose(m_item->value());
    }

private:
    ZQPopupMenuItem *m_item;
    bool m_pressed = false;
};
} // namespace

ZQPopupMenuItem::ZQPopupMenuItem(QVariant value, QWidget *child, int height, QObject *parent)
    : QWidgetAction(parent), m_value(std::move(value)), m_child(child), m_height(height)
{
}

double ZQPopupMenuItem::tintOpacity(Tint tint, bool isDark)
{
    switch (tint) {
    case Tint::Hover:
        return isDark ? 0.08 : 0.05;
    case Tint::Focus:
        return isDark ? 0.10 : 0.07;
    case Tint::Highlight:
        return isDark ? 0.12 : 0.08;
    case Tint::Splash:
        return isDark ? 0.10 : 0.06;
    }
    return 0;
}

QColor ZQPopupMenuItem::textColor(bool isDark) { return isDark ? QColor(0xF5F5F5) : QColor(0x171717); }

QWidget *ZQPopupMenuItem::createWidget(QWidget *parent)
{
    if (!m_child)
        return nullptr;
    // One menu shows the entry; the child moves into that menu's row.
    QWidget *child = std::exchange(m_child, nullptr);
    auto *row = new ItemRow(this, child, parent);
    row->setEnabled(isEnabled()); // later changes reach the row through the action
    return row;
}

ZQPopupMenu::ZQPopupMenu(QWidget *parent) : QMenu(parent)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // A menu is a window of its own: it takes the theme's palette and face
    // from the view that opens it, so its texts are drawn in the theme's ink.
    setAttribute(Qt::WA_WindowPropagation);
    const int padding = AppTheme::at(parent).popupMenu.padding;
    setContentsMargins(0, padding, 0, padding);
    // Enter on the focused entry triggers its action.
    connect(this, &QMenu::triggered, this, [this](QAction *action) {
        if (auto *item = qobject_cast<ZQPopupMenuItem *>(action))
            m_result = item->value();
    });
    connect(this, &QMenu::aboutToHide, this, [this] {
        // The triggering action reports after the menu hides; announce after both.
        QTimer::singleShot(0, this, [this] { emit closed(); });
    });
}

ZQPopupMenuItem *ZQPopupMenu::addItem(QVariant value, QWidget *child, int height)
{
    auto *item = new ZQPopupMenuItem(std::move(value), child, height, this);
    addAction(item);
    return item;
}

void ZQPopupMenu::choose(const QVariant &value)
{
    m_result = value;
    close();
}

QCoro::Task<QVariant> ZQPopupMenu::open(QPoint globalPos)
{
    m_result = QVariant();
    QPointer<ZQPopupMenu> self(this);
    popup(globalPos);
    // The menu's destruction ends the wait as well.
    const zq::WaitEnd end = co_await zq::waitForSignal(this, &ZQPopupMenu::closed);
    if (end != zq::WaitEnd::Signalled || !self)
        co_return QVariant();
    co_return m_result;
}

QPoint ZQPopupMenu::placement(const QRect &anchor, const QSize &menu, const QRect &window, bool rightToLeft)
{
    const int x = rightToLeft ? anchor.left() : anchor.right() + 1 - menu.width();
    const int lowestX = window.left() + kWindowMargin;
    const int highestX = std::max(lowestX, window.right() + 1 - kWindowMargin - menu.width());
    int y = anchor.bottom() + 1 + kAnchorGap;
    if (y + menu.height() > window.bottom() + 1 - kWindowMargin)
        y = anchor.top() - kAnchorGap - menu.height();
    const int lowestY = window.top() + kWindowMargin;
    const int highestY = std::max(lowestY, window.bottom() + 1 - kWindowMargin - menu.height());
    return {std::clamp(x, lowestX, highestX), std::clamp(y, lowestY, highestY)};
}

void ZQPopupMenu::popupAt(QWidget *anchor)
{
    QWidget *window = anchor->window();
    const QRect anchorRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    const QRect windowRect(window->mapToGlobal(QPoint(0, 0)), window->size());
    const QPoint at = placement(anchorRect, sizeHint(), windowRect, anchor->layoutDirection() == Qt::RightToLeft);
    popup(at);
    // A right-to-left menu takes a point next to the pointer as its top right
    // corner; the placement stands as it is.
    if (pos() != at)
        move(at);
}

QCoro::Task<QVariant> ZQPopupMenu::openAt(QWidget *anchor)
{
    m_result = QVariant();
    QPointer<ZQPopupMenu> self(this);
    popupAt(anchor);
    const zq::WaitEnd end = co_await zq::waitForSignal(this, &ZQPopupMenu::closed);
    if (end != zq::WaitEnd::Signalled || !self)
        co_return QVariant();
    co_return m_result;
}

void ZQPopupMenu::paintEvent(QPaintEvent *)
{
    const ZQPopupMenuTheme theme = AppTheme::at(parentWidget()).popupMenu;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(theme.borderWidth / 2, theme.borderWidth / 2, -theme.borderWidth / 2,
                                                -theme.borderWidth / 2);
    const QPainterPath shape = theme.shape.path(area);
    // A shaped window has no clear pixels: the smoothed edge of the outline
    // blends with the fill, not with black.
    if (!mask().isEmpty())
        p.fillRect(rect(), theme.fill);
    p.fillPath(shape, theme.fill);
    p.setPen(QPen(theme.border, theme.borderWidth));
    p.drawPath(shape);
}

QRegion ZQPopupMenu::shapeMask() const
{
    const auto display = NativeServices::instance().display;
    if (!display || display->blendsTranslucentWindows())
        return QRegion();
    // The clear corners would show black: the window itself takes the shape.
    const QPainterPath shape = AppTheme::at(parentWidget()).popupMenu.shape.path(QRectF(rect()));
    return QRegion(shape.toFillPolygon().toPolygon());
}

void ZQPopupMenu::applyShape()
{
    const QRegion mask = shapeMask();
    if (mask.isEmpty())
        clearMask();
    else
        setMask(mask);
}

void ZQPopupMenu::showEvent(QShowEvent *event)
{
    // Asked at every showing: a compositing manager may come or go.
    applyShape();
    QMenu::showEvent(event);
}

void ZQPopupMenu::resizeEvent(QResizeEvent *event)
{
    QMenu::resizeEvent(event);
    applyShape();
}
