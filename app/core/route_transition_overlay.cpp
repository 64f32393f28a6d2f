/*
 * Plays a page picture over the parent widget by running one progress value through an eased
 * animation. play() sets up the run, each step stores the progress and asks for a repaint, and
 * paintEvent() turns it into opacity and offset. A run ends by itself or through stop(); both hide
 * the overlay, drop the picture and emit finished().
 */
#include "core/route_transition_overlay.h"

#include "core/easing.h"

#include <QPainter>

RouteTransitionOverlay::RouteTransitionOverlay(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    hide();
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_progress = v.toDouble();
        update();
    });
    // The picture is dropped before finished() goes out, so a listener may call play() at once
    // without its new picture being cleared.
    connect(&m_animation, &QVariantAnimation::finished, this, [this] {
        hide();
        m_picture = QPixmap();
        emit finished();
    });
}

void RouteTransitionOverlay::play(const QPixmap &picture, bool forward, int durationMs, double slideFraction)
{
    // Ends a run still showing, so its finished() is emitted before the new one starts.
    stop();
    m_picture = picture;
    m_slideFraction = slideFraction;
    // The parent must exist. Its size is taken once here, so a resize during the run is not
    // followed.
    setGeometry(parentWidget()->rect());
    raise();
    show();
    // Forward runs the progress 0->1 through ease-out cubic; backward runs it
    // 1->0 through ease-in cubic.
    m_animation.setEasingCurve(forward ? Easing::easeOutCubic() : Easing::easeInCubic());
    m_animation.setStartValue(forward ? 0.0 : 1.0);
    m_animation.setEndValue(forward ? 1.0 : 0.0);
    // Zero or negative durations become 1 ms.
    m_animation.setDuration(std::max(1, durationMs));
    m_progress = forward ? 0.0 : 1.0;
    m_animation.start();
}

void RouteTransitionOverlay::stop()
{
    if (m_animation.state() == QAbstractAnimation::Running)
        m_animation.stop();
    // An animation stopped midway does not emit its own finished(), so it is emitted here; once
    // hidden, a second stop() emits nothing.
    if (isVisible()) {
        hide();
        m_picture = QPixmap();
        emit finished();
    }
}

void RouteTransitionOverlay::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull())
        return;
    QPainter p(this);
    p.setOpacity(opacityAt(m_progress));
    // At progress 0.25 with a slide fraction of 0.1 and a height of 800, the picture sits 0.75 *
    // 0.1 * 800 = 60 pixels down.
    const double dy = offsetAt(m_progress, m_slideFraction) * height();
    p.drawPixmap(QPointF(0, dy), m_picture);
}
