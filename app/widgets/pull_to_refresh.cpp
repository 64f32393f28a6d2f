/*
 * Turns upward wheel movement at the top of a watched view into a pull that draws an indicator
 * over the host. Reaching the trigger distance, or pressing the shortcut, starts the refresh; a
 * shorter pull slides back after a pause or at the end of the scroll. While the work runs the
 * indicator spins, and when it finishes, fails or times out it shrinks away. m_refreshing,
 * m_shrinking and m_pull decide which of these states handlers and painting see.
 */
#include "widgets/pull_to_refresh.h"

#include "base/async.h"
#include "base/detached.h"
#include "core/design/app_theme.h"
#include "core/design/zq_colors.h"
#include "services/telemetry_service.h"
#include "core/motion/reduce_motion.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDebug>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>
#include <QWheelEvent>

#include <algorithm>

namespace {
constexpr double kArcRadius = 10;
constexpr double kArcWidth = 2.5;
constexpr double kSpinSweep = 270;
const char *const kPullListProperty = "zqPullList";
} // namespace

// Without a keyScope the shortcut belongs to the host.
PullToRefresh::PullToRefresh(QWidget *host, Refresh work, QWidget *keyScope)
    : QWidget(host), m_host(host), m_keyScope(keyScope ? keyScope : host), m_refresh(std::move(work))
{
    setObjectName(QStringLiteral("pullToRefresh"));
    // The indicator lies over the host's views, so clicks must pass through to them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    host->installEventFilter(this);

    m_key = new QShortcut(QKeySequence(kKey), m_keyScope);
    m_key->setAutoRepeat(false);
    connect(m_key, &QShortcut::activated, this, [this] {
        if (keyAllowed())
            refresh();
    });

    // Each pull step restarts this timer, so it fires only once the wheel has been quiet for the
    // whole interval.
    m_release.setSingleShot(true);
    m_release.setInterval(kReleaseMs);
    connect(&m_release, &QTimer::timeout, this, &PullToRefresh::letGo);

    // One animation serves two endings: the pull sliding back and, when m_shrinking is set, the
    // scale going to zero. The flag must be set before the start.
    m_back.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_back, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        if (m_refreshing)
            return;
        if (m_shrinking) {
            m_scale = v.toDouble();
            update();
        } else {
            setPull(v.toDouble());
        }
    });
    connect(&m_back, &QVariantAnimation::finished, this, [this] {
        if (m_refreshing)
            return;
        // Back to rest, so the next pull starts from zero at full size.
        m_pull = 0;
        m_scale = 1;
        m_shrinking = false;
        hide();
    });

    m_spin.setStartValue(0.0);
    m_spin.setEndValue(1.0);
    m_spin.setDuration(kTurnMs);
    m_spin.setLoopCount(-1);
    connect(&m_spin, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void PullToRefresh::watch(QAbstractScrollArea *list)
{
    if (!list)
        return;
    // Wheel events arrive at the viewport, so the list is stored on it for eventFilter to find its
    // scroll bar.
    list->viewport()->setProperty(kPullListProperty, QVariant::fromValue<QObject *>(list));
    list->viewport()->installEventFilter(this);
}

void PullToRefresh::watch(QWidget *view)
{
    if (auto *list = qobject_cast<QAbstractScrollArea *>(view)) {
        watch(list);
        return;
    }
    if (view)
        view->installEventFilter(this);
}

// Maps 0 to a top of -kSize, just above the host's edge, and 1 to kDisplacement. The fraction is
// clamped, so pulling further does not move it lower.
QRect PullToRefresh::indicatorRect(int hostWidth, double fraction)
{
    const double f = std::clamp(fraction, 0.0, 1.0);
    const int top = int(std::lround(f * (kDisplacement + kSize))) - kSize;
    return QRect((hostWidth - kSize) / 2, top, kSize, kSize);
}

double PullToRefresh::sweepDegrees(double fraction) { return std::clamp(fraction, 0.0, 1.0) * kSpinSweep; }

double PullToRefresh::pullOf(const QWheelEvent &event)
{
    // Touchpads that report pixels pull by them; a wheel by notches.
    if (!event.pixelDelta().isNull())
        return event.pixelDelta().y();
    // A notch reports 120, so one notch pulls kWheelStepPx and a finer step of 60 pulls half of
    // that.
    return event.angleDelta().y() / 120.0 * kWheelStepPx;
}

bool PullToRefresh::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host) {
        if (event->type() == QEvent::Resize)
            place();
        // Views the host adds later stay under the indicator.
        if (event->type() == QEvent::ChildAdded && isVisible())
            QMetaObject::invokeMethod(this, &QWidget::raise, Qt::QueuedConnection);
        // The host's events are only observed, never taken.
        return false;
    }
    if (event->type() != QEvent::Wheel)
        return false;
    auto *view = qobject_cast<QWidget *>(watched);
    if (!view || !view->isEnabled())
        return false;
    // A view without a stored list has no scroll position to ask and counts as being at the top.
    bool atTop = true;
    if (auto *list = qobject_cast<QAbstractScrollArea *>(watched->property(kPullListProperty).value<QObject *>())) {
        const QScrollBar *bar = list->verticalScrollBar();
        atTop = bar->value() <= bar->minimum();
    }
    if (!wheel(static_cast<QWheelEvent *>(event), atTop))
        return false;
    event->accept();
    return true;
}

// Returns whether the event was used for the pull; if so eventFilter keeps it from the view, which
// then does not scroll.
bool PullToRefresh::wheel(QWheelEvent *event, bool atTop)
{
    // A fling's momentum never pulls; it only ends in a pull already made.
    if (event->phase() == Qt::ScrollMomentum)
        return m_pull > 0;
    if (event->phase() == Qt::ScrollEnd) {
        // Read before letGo, which can reset the pull to zero when motion is reduced.
        const bool pulled = m_pull > 0;
        if (pulled && !m_refreshing)
            letGo();
        return pulled;
    }
    const double delta = pullOf(*event);
    if (delta == 0)
        return false;
    // Further pulling is swallowed during a refresh, while scrolling down still reaches the view.
    if (m_refreshing)
        return atTop && delta > 0;
    if (delta > 0 && atTop) {
        // Pulling again catches an indicator that is sliding back and goes on from where it is.
        m_back.stop();
        setPull(m_pull + delta);
        if (m_pull >= kTriggerPx)
            refresh();
        else
            m_release.start();
        return true;
    }
    // Scrolling the other way first takes back the pull, stopping at zero, before the view scrolls
    // again.
    if (delta < 0 && m_pull > 0) {
        setPull(std::max(0.0, m_pull + delta));
        m_release.start();
        return true;
    }
    return false;
}

void PullToRefresh::setPull(double px)
{
    m_pull = px;
    // During a refresh the indicator stays up whatever the pull.
    if (m_pull <= 0 && !m_refreshing) {
        hide();
        return;
    }
    place();
    if (isHidden()) {
        show();
        raise();
    }
    update();
}

// Ends a pull that did not reach the trigger. Nothing happens during a refresh, which has its own
// ending in run.
void PullToRefresh::letGo()
{
    m_release.stop();
    if (m_refreshing || m_pull <= 0)
        return;
    if (platformReducesMotion()) {
        setPull(0);
        return;
    }
    m_back.stop();
    m_shrinking = false;
    m_back.setDuration(kSnapMs);
    m_back.setStartValue(m_pull);
    m_back.setEndValue(0.0);
    m_back.start();
}

void PullToRefresh::place()
{
    if (m_host)
        setGeometry(indicatorRect(m_host->width(), pull()));
}

bool PullToRefresh::keyAllowed() const
{
    // Not while a sheet or the assistant room has the keyboard.
    const QWidget *focused = QApplication::focusWidget();
    const QWidget *scope = m_keyScope;
    // Focus may be nowhere, on the scope, inside it or on one of its ancestors; focus in a
    // separate branch of widgets blocks the key.
    return m_host && scope && m_host->isVisible()
        && (!focused || focused == scope || scope->isAncestorOf(focused) || focused->isAncestorOf(scope));
}

void PullToRefresh::refresh()
{
    if (m_refreshing || !m_refresh)
        return;
    // Set first, so a second call returns early and the handlers of m_back leave the indicator
    // alone.
    m_refreshing = true;
    m_release.stop();
    m_back.stop();
    m_shrinking = false;
    m_scale = 1;
    // Puts the indicator at its resting place, also when the shortcut started the refresh without
    // a pull.
    setPull(kTriggerPx);
    if (!platformReducesMotion())
        m_spin.start();
    emit refreshStarted();
    zq::runDetached(run());
}

QCoro::Task<void> PullToRefresh::run()
{
    // The widget can be destroyed while the work is awaited; this pointer then reads null and no
    // member is touched.
    QPointer<PullToRefresh> self(this);
    // A copy in the coroutine's frame keeps the callable and its captures alive even if the widget
    // goes away.
    Refresh refresh = m_refresh;
    try {
        QCoro::Task<void> work = refresh();
        const bool inTime = co_await zq::withTimeout(std::move(work), kLimitMs);
        if (!inTime)
            qWarning() << "[PullToRefresh] The refresh still runs; the indicator stops waiting";
    } catch (const std::exception &e) {
        qWarning() << "[PullToRefresh] The refresh failed:" << e.what();
    }
    if (!self)
        co_return;
    // Cleared before the shrink starts, because the handlers of m_back ignore values while it is
    // set.
    m_refreshing = false;
    m_spin.stop();
    emit refreshFinished();
    if (platformReducesMotion()) {
        setPull(0);
        co_return;
    }
    // The indicator shrinks away where it spun.
    m_back.stop();
    m_shrinking = true;
    m_back.setDuration(kScaleMs);
    m_back.setStartValue(1.0);
    m_back.setEndValue(0.0);
    m_back.start();
}

void PullToRefresh::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = AppTheme::isDarkAt(this);
    const double fraction = pull();
    // Fades in ahead of the movement: a fraction of 0.5 gives 0.75, and from two thirds on it is
    // opaque.
    if (!m_refreshing && !m_shrinking)
        p.setOpacity(std::clamp(fraction * 1.5, 0.0, 1.0));
    // The centre becomes the origin, so the scale shrinks the circle in place.
    p.translate(width() / 2.0, height() / 2.0);
    p.scale(m_scale, m_scale);
    const double r = kSize / 2.0 - 1;
    p.setPen(QPen(ZQColors::border(dark), 1));
    p.setBrush(ZQColors::raised(dark));
    p.drawEllipse(QPointF(0, 0), r, r);

    QPen arc(ZQColors::ink(dark), kArcWidth);
    arc.setCapStyle(Qt::RoundCap);
    p.setPen(arc);
    p.setBrush(Qt::NoBrush);
    const QRectF box(-kArcRadius, -kArcRadius, 2 * kArcRadius, 2 * kArcRadius);
    // Clockwise from the top; spinning, a fixed arc that turns.
    const bool spun = m_refreshing || m_shrinking;
    // Angles count anticlockwise from three o'clock, so 90 is the top. A spin value of 0.25 gives
    // 90 - 90 = 0, a quarter turn clockwise.
    const double start = spun ? 90 - m_spin.currentValue().toDouble() * 360 : 90;
    const double sweep = spun ? kSpinSweep : sweepDegrees(fraction);
    // drawArc takes sixteenths of a degree, and a negative sweep runs clockwise: 270 becomes
    // -4320.
    p.drawArc(box, int(start * 16), int(-sweep * 16));
}
