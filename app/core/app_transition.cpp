/*
 * Covers a theme or language change with a picture of the old page that is then animated away.
 * begin() hands the change to a registered starter or to the active host, whose capture() renders
 * the page, records the press position and starts the clock. Each tick repaints the overlay from
 * the host's picture, kind and progress, and completion drops the picture. The caller must await
 * begin() before changing the look, or the picture would show the new one.
 */
#include "core/app_transition.h"

#include "platform/display_preferences.h"
#include "platform/native_services.h"
#include "core/motion/motion_clock.h"
#include "core/motion/motion_math.h"

#include <QApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QDebug>
#include <cmath>
#include <exception>

namespace {
AppTransition::Starter &starter()
{
    static AppTransition::Starter s;
    return s;
}

// A QPointer, so it reads as null once the host is destroyed.
QPointer<AppTransitionHost> &activeHost()
{
    static QPointer<AppTransitionHost> host;
    return host;
}

bool reduceMotion()
{
    auto display = NativeServices::instance().display;
    return display && display->reduceMotion();
}
} // namespace

QCoro::Task<void> AppTransition::begin(AppTransitionKind kind, bool rtl)
{
    // Works on a copy, so a setStarter() call during the wait cannot destroy the function being
    // awaited.
    if (auto s = starter()) {
        co_await s(kind, rtl);
        co_return;
    }
    // Capturing runs without suspension, so the picture is complete when begin() returns.
    if (AppTransitionHost *host = AppTransitionHost::active())
        host->capture(kind, rtl);
}

void AppTransition::setStarter(Starter s) { starter() = std::move(s); }

// Draws the host's picture on top of the page; takes no pointer input.
class AppTransitionOverlay : public QWidget {
public:
    explicit AppTransitionOverlay(AppTransitionHost *host) : QWidget(host), m_host(host)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QPixmap &picture = m_host->picture();
        if (picture.isNull())
            return;
        const double e = MotionMath::easeInOutCubic(m_host->clock()->value());
        const QRectF area = rect();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (m_host->kind() == AppTransitionKind::Theme) {
            // The old picture is drawn only outside the circle; the new page shows through the
            // growing hole.
            const double radius = AppTransitionHost::circleRadius(area.size(), m_host->origin(), e);
            p.setClipPath(AppTransitionHost::holeClip(area.size(), m_host->origin(), radius));
            p.drawPixmap(area, picture, picture.rect());
            return;
        }
        const auto [transparentTo, opaqueFrom] = AppTransitionHost::wipeStops(e);
        // The mask would hide the whole picture by now.
        if (transparentTo >= 1.0)
            return;
        const qreal dpr = devicePixelRatioF();
        // The mask is applied on a separate layer, because erasing directly on the widget's
        // painter would also wipe what lies beneath. The layer is in device pixels: 800 by 600 at
        // ratio 2 makes 1600 by 1200.
        QImage layer(size() * dpr, QImage::Format_ARGB32_Premultiplied);
        layer.setDevicePixelRatio(dpr);
        layer.fill(Qt::transparent);
        {
            QPainter lp(&layer);
            lp.setRenderHint(QPainter::SmoothPixmapTransform);
            lp.drawPixmap(area, picture, picture.rect());
            const bool rtl = m_host->rtl();
            // The gradient starts at the side where reading starts, so the old picture vanishes
            // from the right when rtl is set.
            QLinearGradient mask(rtl ? area.topRight() : area.topLeft(), rtl ? area.topLeft() : area.topRight());
            mask.setColorAt(transparentTo, Qt::transparent);
            // At e = 0 both stops fall on 0 and the later black replaces the transparent one,
            // leaving the picture whole. The end stops below are added only away from 0 and 1, so
            // they cannot overwrite these.
            mask.setColorAt(std::max(opaqueFrom, transparentTo), Qt::black);
            if (transparentTo > 0)
                mask.setColorAt(0, Qt::transparent);
            if (opaqueFrom < 1)
                mask.setColorAt(1, Qt::black);
            // DestinationIn keeps the picture in proportion to the mask's alpha; the mask's colour
            // does not matter.
            lp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            lp.fillRect(area, mask);
        }
        p.drawImage(QPointF(AppTransitionHost::wipeShift(e, m_host->rtl()), 0), layer);
    }

private:
    AppTransitionHost *m_host;
};

AppTransitionHost::AppTransitionHost(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AppTransitionHost"));
    m_overlay = new AppTransitionOverlay(this);
    m_clock = new MotionClock(kThemeMs, this);
    connect(m_clock, &MotionClock::ticked, m_overlay, qOverload<>(&QWidget::update));
    connect(m_clock, &MotionClock::completed, this, &AppTransitionHost::clear);
    // Presses anywhere in the window are seen before the page gets them.
    qApp->installEventFilter(this);
    activeHost() = this;
}

AppTransitionHost::~AppTransitionHost()
{
    // An older host going away must not unregister a newer one.
    if (activeHost() == this)
        activeHost() = nullptr;
}

AppTransitionHost *AppTransitionHost::active() { return activeHost(); }

QWidget *AppTransitionHost::overlay() const { return m_overlay; }

void AppTransitionHost::setChild(QWidget *child)
{
    m_child = child;
    // The former page is neither hidden nor deleted here; that remains with the caller.
    if (child && child->parentWidget() != this)
        child->setParent(this);
    layoutChildren();
}

void AppTransitionHost::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

void AppTransitionHost::layoutChildren()
{
    for (QObject *o : children())
        if (auto *w = qobject_cast<QWidget *>(o); w && !w->isWindow())
            w->setGeometry(rect());
    // A newly parented child lands on top of its siblings, so the overlay is raised again.
    m_overlay->raise();
    if (m_child)
        m_child->show();
}

bool AppTransitionHost::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sees events for the whole application, windows included, so the type check must
    // precede the cast. The position is converted from global coordinates because the pressed
    // widget may be nested deep in the page.
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        auto *w = static_cast<QWidget *>(watched);
        if (w == this || isAncestorOf(w)) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            m_lastPointerDown = mapFromGlobal(mouse->globalPosition());
        }
    }
    // The press is only observed and goes on to its widget.
    return false;
}

void AppTransitionHost::capture(AppTransitionKind kind, bool rtl)
{
    if (reduceMotion())
        return;
    try {
        if (width() <= 0 || height() <= 0)
            return;
        const qreal dpr = devicePixelRatioF();
        // The picture shows the page as it is now, without any running overlay.
        m_overlay->hide();
        QPixmap picture(size() * dpr);
        picture.setDevicePixelRatio(dpr);
        picture.fill(palette().color(QPalette::Window));
        {
            QPainter painter(&picture);
            for (QObject *o : children()) {
                auto *w = qobject_cast<QWidget *>(o);
                if (!w || w == m_overlay || w->isWindow() || !w->isVisible())
                    continue;
                w->render(&painter, w->pos(), QRegion(), QWidget::DrawChildren | QWidget::DrawWindowBackground);
            }
        }
        m_clock->stop();
        m_picture = picture;
        m_kind = kind;
        m_rtl = rtl;
        // The last press stays remembered, so a change made by keyboard also grows from it.
        // Without one the centre is used: (400, 300) in an 800 by 600 host.
        m_origin = m_lastPointerDown.value_or(QPointF(width() / 2.0, height() / 2.0));
        m_clock->setDurationMs(kind == AppTransitionKind::Theme ? kThemeMs : kLanguageMs);
        m_overlay->setGeometry(rect());
        m_overlay->raise();
        m_overlay->show();
        m_clock->setValue(0.0);
        m_clock->forwardFrom(0.0);
    } catch (const std::exception &e) {
        // A failure costs only the animation: the caller goes on and the change appears at once.
        qWarning().noquote() << "[AppTransition] capture failed:" << e.what();
        clear();
    }
}

void AppTransitionHost::clear()
{
    m_picture = QPixmap();
    m_overlay->hide();
}

// Scales the distance to the farthest corner, with 2% extra so that the hole clears that corner at
// the end. From the centre of 800 by 600 the distance is 500, giving a final radius of 510.
double AppTransitionHost::circleRadius(const QSizeF &size, QPointF origin, double e)
{
    double far = 0;
    for (const QPointF corner : {QPointF(0, 0), QPointF(size.width(), 0), QPointF(0, size.height()),
                                 QPointF(size.width(), size.height())})
        far = std::max(far, std::hypot(corner.x() - origin.x(), corner.y() - origin.y()));
    return far * e * 1.02;
}

// Under the odd-even rule a point inside both rectangle and circle is left out, which makes the
// hole. At radius 0 the whole rectangle remains.
QPainterPath AppTransitionHost::holeClip(const QSizeF &size, QPointF origin, double radius)
{
    QPainterPath clip;
    clip.setFillRule(Qt::OddEvenFill);
    clip.addRect(QRectF(QPointF(0, 0), size));
    if (radius > 0)
        clip.addEllipse(origin, radius, radius);
    return clip;
}

// The soft edge is 0.32 of the width and enters and leaves fully: e = 0.5 gives 0.34 and 0.66,
// while e = 1 gives 1 for both after clamping.
std::pair<double, double> AppTransitionHost::wipeStops(double e)
{
    return {MotionMath::clamp01(1.32 * e - 0.32), MotionMath::clamp01(1.32 * e)};
}

// Halfway, the picture has moved 11 units right, or 11 left when rtl is set.
double AppTransitionHost::wipeShift(double e, bool rtl) { return (rtl ? -1.0 : 1.0) * kWipeDrift * e; }
