/*
 * Paints the arch scene from two clocks: m_intro runs the opening once and m_clock drives the
 * looping time. Each tick asks for a repaint, and paintEvent() turns size, scene time and intro
 * time into a frame through ArchEchoScene::frame(), then draws that frame back to front.
 * dependenciesChanged() decides whether the scene stands still, and sync() starts or stops the
 * looping clock to match.
 */
#include "widgets/arch_echo_canvas.h"

#include "platform/display_preferences.h"
#include "platform/native_services.h"
#include "widgets/motion/arch_echo_scene.h"
#include "core/motion/motion_clock.h"
#include "core/motion/motion_math.h"
#include "core/motion/reduce_motion.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace {
QColor white(double a) { return MotionMath::atOpacity(Qt::white, a); }

// Draws a white disc that fades to nothing at its rim. It leaves the painter without a pen and
// with the gradient as brush, so callers set both again before drawing anything else.
void fillGlow(QPainter &p, QPointF centre, double radius, double alpha)
{
    if (alpha <= 0 || radius <= 0)
        return;
    QRadialGradient g(centre, radius);
    g.setColorAt(0, white(alpha));
    g.setColorAt(1, white(0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(centre, radius, radius);
}
} // namespace

ArchEchoCanvas::ArchEchoCanvas(bool compact, QWidget *parent) : QWidget(parent), m_compact(compact)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_intro = new MotionClock(kIntroMs, this);
    m_clock = new MotionClock(kClockMs, this);
    connect(m_intro, &MotionClock::ticked, this, qOverload<>(&QWidget::update));
    connect(m_clock, &MotionClock::ticked, this, qOverload<>(&QWidget::update));
    // Only sync() runs here: a change of application state can restart a stopped scene clock but
    // leaves the intro as it is.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &ArchEchoCanvas::sync);
    if (auto display = NativeServices::instance().display)
        connect(display.get(), &DisplayPreferences::changed, this, &ArchEchoCanvas::dependenciesChanged);
    dependenciesChanged();
}

void ArchEchoCanvas::dependenciesChanged()
{
    // The variable counts when it is merely present, even with an empty value.
    m_static = platformReducesMotion() || qEnvironmentVariableIsSet(kTestRunnerVariable);
    // A still scene shows the intro finished. Otherwise the intro starts only from exactly 0 and
    // when not yet running, so showing the widget again does not replay it.
    if (m_static)
        m_intro->setValue(1.0);
    else if (!m_intro->isRunning() && m_intro->value() == 0.0)
        m_intro->forwardFrom(0.0);
    sync();
    update();
}

void ArchEchoCanvas::sync()
{
    if (m_static)
        m_clock->stop();
    else if (!m_clock->isRunning())
        m_clock->repeat();
}

void ArchEchoCanvas::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    dependenciesChanged();
}

void ArchEchoCanvas::previewAt(int ms)
{
    // sceneTime() ignores the clock while m_static is set, so the flag is cleared first. Each show
    // runs dependenciesChanged(), which decides the flag anew and may restart the clocks, so call
    // this after showing the widget.
    m_static = false;
    m_intro->stop();
    m_clock->stop();
    // The intro stops at its end while scene time goes on: 1500 ms gives intro 0.5 and 1.5 s of
    // scene time, 4500 ms gives intro 1.0 and 4.5 s.
    m_intro->setValue(std::min(1.0, double(ms) / kIntroMs));
    m_clock->setValue(ms / 1000.0 / ArchEchoScene::kClockSeconds);
    update();
}

double ArchEchoCanvas::sceneTime() const
{
    return m_static ? ArchEchoScene::kStaticT : m_clock->value() * ArchEchoScene::kClockSeconds;
}

double ArchEchoCanvas::introMs() const { return m_intro->value() * ArchEchoScene::kIntroMs; }

void ArchEchoCanvas::paintEvent(QPaintEvent *)
{
    const ArchEchoScene::Frame f = ArchEchoScene::frame(size(), sceneTime(), introMs(), m_compact);
    if (f.empty)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    fillGlow(p, f.haloCentre, f.haloRadius, f.haloAlpha);

    if (f.floorAlpha > 0) {
        // The glow is a circle of radius 1 stretched to the oval: one 200 by 40 is scaled by 100
        // and 20. The clip keeps it below the oval's top edge, and save and restore keep clip and
        // scale away from what follows.
        p.save();
        p.setClipRect(QRectF(0, f.floorOval.top(), width(), height() - f.floorOval.top()));
        p.translate(f.floorOval.center());
        p.scale(f.floorOval.width() / 2, f.floorOval.height() / 2);
        fillGlow(p, QPointF(0, 0), 1.0, f.floorAlpha);
        p.restore();
    }
    if (f.horizonAlpha > 0) {
        // The gradient runs along the line itself, so the horizon is brightest in the middle and
        // fades out at both ends.
        QLinearGradient g(f.horizon.p1(), f.horizon.p2());
        g.setColorAt(0, white(0));
        g.setColorAt(0.5, white(f.horizonAlpha));
        g.setColorAt(1, white(0));
        p.setPen(QPen(QBrush(g), 1));
        p.drawLine(f.horizon);
    }

    for (const ArchEchoScene::Echo &e : f.echoes) {
        if (e.fill > 0) {
            QLinearGradient g(e.rect.topLeft(), e.rect.bottomLeft());
            g.setColorAt(0, white(0));
            g.setColorAt(1, white(e.fillBottomAlpha));
            p.fillPath(e.closed, g);
        }
        QLinearGradient outline(e.rect.topLeft(), e.rect.bottomLeft());
        outline.setColorAt(0, white(e.outlineTopAlpha));
        outline.setColorAt(1, white(e.outlineBottomAlpha));
        QPen pen(QBrush(outline), e.strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        // The pieces are open strokes; a brush left over from an earlier glow would fill them.
        p.setBrush(Qt::NoBrush);
        p.setPen(pen);
        for (const QPainterPath &piece : e.pieces)
            if (!piece.isEmpty())
                p.drawPath(piece);
        for (const QPointF &head : e.heads) {
            fillGlow(p, head, 7, e.headGlowAlpha);
            p.setPen(Qt::NoPen);
            // fillGlow() left its gradient as the brush, so the solid dot needs its own.
            p.setBrush(white(e.headAlpha));
            p.drawEllipse(head, 2.1, 2.1);
        }
        if (e.ping) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(white(e.pingAlpha), 1));
            p.drawEllipse(e.apex, e.pingRadius, e.pingRadius);
        }
    }

    for (const ArchEchoScene::Light &light : f.lights) {
        p.setBrush(Qt::NoBrush);
        for (const ArchEchoScene::Stroke &piece : light.trail) {
            // Alpha belongs to each piece of the trail, so the pen is made anew for each one.
            p.setPen(QPen(white(piece.alpha), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPath(piece.path);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(white(light.headAlpha));
        p.drawEllipse(light.head, 2.2, 2.2);
    }

    // Without lights the last pen may still be that of an outline or a ping, which would ring the
    // motes.
    p.setPen(Qt::NoPen);
    for (const ArchEchoScene::Mote &m : f.motes) {
        if (m.alpha <= 0)
            continue;
        p.setBrush(white(m.alpha));
        p.drawEllipse(m.centre, m.radius, m.radius);
    }
}
