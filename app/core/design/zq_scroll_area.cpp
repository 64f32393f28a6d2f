#include "core/design/zq_scroll_area.h"

#include "core/design/app_theme.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <cmath>

namespace {
constexpr int kBarWidth = 8;
constexpr int kHandleInset = 2; // from each side of the bar

// The gap above and below the handle so that its outer edge, kHandleInset
// from the panel's side, stays inside a corner of the given radius.
int cornerClearance(int radius)
{
    if (radius <= kHandleInset)
        return kHandleInset;
    const double r = radius;
    const double d = r - kHandleInset;
    return int(std::ceil(r - std::sqrt(r * r - d * d))) + 1;
}

// A thin bar: the style sheet gives its geometry (no arrow buttons, a gap
// at each end), and the handle is painted in the line colour of the
// brightness it is shown in at paint time, so it follows theme changes.
class ThinScrollBar : public QScrollBar {
public:
    ThinScrollBar(int cornerRadius, QWidget *parent) : QScrollBar(Qt::Vertical, parent)
    {
        setStyleSheet(QStringLiteral("QScrollBar:vertical { background: transparent; border: none; width: %1px;"
                                     " margin: %2px %3px %2px %3px; }"
                                     "QScrollBar::handle:vertical { background: transparent; min-height: 32px; }"
                                     "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px;"
                                     " border: none; background: none; }"
                                     "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical {"
                                     " background: none; }")
                          .arg(kBarWidth)
                          .arg(cornerClearance(cornerRadius))
                          .arg(kHandleInset));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QRect handle = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
        if (handle.isEmpty())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ZQColors::border(AppTheme::isDarkAt(this)));
        const qreal radius = handle.width() / 2.0;
        p.drawRoundedRect(QRectF(handle), radius, radius);
    }
};

// What a keyboard-driven scroll area gets: the ring around it, a
// see-through sibling above it (it does not scroll with the content, and may
// reach past the area's edge into the margin around it) shown while the area
// has the focus from the keyboard, and the keys scroll areas leave alone.
class KeyboardScrolling : public QWidget {
public:
    KeyboardScrolling(QAbstractScrollArea *area, int outset, int cornerRadius)
        : QWidget(area->parentWidget()), m_area(area), m_outset(outset), m_radius(cornerRadius)
    {
        setObjectName(QStringLiteral("keyboardFocusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        hide();
        area->installEventFilter(this);
        QScrollBar *bar = area->verticalScrollBar();
        // Content laid out after End moves the bottom: the view follows it
        // until something scrolls elsewhere.
        connect(bar, &QScrollBar::rangeChanged, this, [this, bar] {
            if (m_atEnd)
                bar->setValue(bar->maximum());
        });
        connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
            if (value != bar->maximum())
                m_atEnd = false;
        });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_area)
            return false;
        switch (event->type()) {
        case QEvent::FocusIn: {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
                place();
                show();
                raise();
            }
            break;
        }
        case QEvent::FocusOut:
        case QEvent::Hide:
            hide();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            place();
            break;
        case QEvent::KeyPress:
            return scrollFor(static_cast<QKeyEvent *>(event));
        default:
            break;
        }
        return false;
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(ZQColors::ink(AppTheme::isDarkAt(this)), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), m_radius, m_radius);
    }

private:
    void place()
    {
        const QRect around = m_area->geometry().adjusted(-m_outset, -m_outset, m_outset, m_outset);
        setGeometry(parentWidget() ? around.intersected(parentWidget()->rect()) : around);
    }
    bool scrollFor(QKeyEvent *key)
    {
        if (!zqScrollForKey(m_area, *key))
            return false;
        m_atEnd = key->key() == Qt::Key_End;
        key->accept();
        return true;
    }

    QAbstractScrollArea *m_area;
    int m_outset;
    int m_radius;
    bool m_atEnd = false;
};

} // namespace

QScrollArea *zqVerticalScrollArea(QWidget *parent, int cornerRadius)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBar(new ThinScrollBar(cornerRadius, scroll));
    scroll->setAutoFillBackground(false);
    scroll->setAttribute(Qt::WA_TranslucentBackground);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

void zqUseThinScrollBar(QAbstractScrollArea *area, int cornerRadius)
{
    area->setVerticalScrollBar(new ThinScrollBar(cornerRadius, area));
}

bool zqScrollForKey(QAbstractScrollArea *area, const QKeyEvent &key)
{
    const Qt::KeyboardModifiers held = key.modifiers() & ~Qt::KeypadModifier;
    const bool plain = held == Qt::NoModifier;
    QAbstractSlider::SliderAction action = QAbstractSlider::SliderNoAction;
    switch (key.key()) {
    case Qt::Key_Up:
        action = plain ? QAbstractSlider::SliderSingleStepSub : action;
        break;
    case Qt::Key_Down:
        action = plain ? QAbstractSlider::SliderSingleStepAdd : action;
        break;
    case Qt::Key_PageUp:
        action = plain ? QAbstractSlider::SliderPageStepSub : action;
        break;
    case Qt::Key_PageDown:
        action = plain ? QAbstractSlider::SliderPageStepAdd : action;
        break;
    case Qt::Key_Home:
        action = plain || held == Qt::ControlModifier ? QAbstractSlider::SliderToMinimum : action;
        break;
    case Qt::Key_End:
        action = plain || held == Qt::ControlModifier ? QAbstractSlider::SliderToMaximum : action;
        break;
    case Qt::Key_Space:
        action = plain ? QAbstractSlider::SliderPageStepAdd
                       : (held == Qt::ShiftModifier ? QAbstractSlider::SliderPageStepSub : action);
        break;
    default:
        break;
    }
    if (action == QAbstractSlider::SliderNoAction)
        return false;
    area->verticalScrollBar()->triggerAction(action);
    return true;
}

void zqKeyboardScrolling(QAbstractScrollArea *area, int outset, int cornerRadius)
{
    area->setFocusPolicy(Qt::StrongFocus);
    if (area->parentWidget())
        new KeyboardScrolling(area, outset, cornerRadius);
}
