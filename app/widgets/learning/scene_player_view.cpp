#include "widgets/learning/scene_player_view.h"

#include "core/design/app_theme.h"
#include "core/loc.h"
#include "platform/display_preferences.h"
#include "platform/native_services.h"
#include "widgets/learning/scene_painter.h"
#include "widgets/learning/scenes/scene_library.h"
#include "core/motion/motion_clock.h"
#include "core/motion/reduce_motion.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QPainter>
#include <QTimer>
#include <cmath>

namespace {
// The view is an image for accessibility services, named by its label.
class ScenePlayerAccessible : public QAccessibleWidget {
public:
    explicit ScenePlayerAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::Graphic) {}
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<const ScenePlayerView *>(widget())->def().label;
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *scenePlayerFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("ScenePlayerView") && object && object->isWidgetType())
        return new ScenePlayerAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

scene::SceneDef libraryScene(const QString &id)
{
    const scene::SceneDef *def = scene::sceneFor(id);
    return def ? *def : scene::SceneDef();
}
} // namespace

ScenePlayerView::ScenePlayerView(const QString &sceneId, QWidget *parent) : ScenePlayerView(libraryScene(sceneId), parent) {}

ScenePlayerView::ScenePlayerView(scene::SceneDef def, QWidget *parent) : QWidget(parent), m_def(std::move(def))
{
    static const bool installed = [] {
        QAccessible::installFactory(scenePlayerFactory);
        return true;
    }();
    Q_UNUSED(installed);
    setAttribute(Qt::WA_TranslucentBackground);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(m_def.label);
    if (hasScene())
        setCursor(Qt::PointingHandCursor);
    m_clock = new MotionClock(std::max(1, m_def.durationMs()), this);
    connect(m_clock, &MotionClock::ticked, this, qOverload<>(&QWidget::update));
    if (auto display = NativeServices::instance().display)
        connect(display.get(), &DisplayPreferences::changed, this, &ScenePlayerView::displaySettingsChanged);
    // Texts chosen by language follow a new language from the next build.
    Loc::watch(this, [this] {
        rebuildOps();
        update();
    });
    m_reduceMotion = platformReducesMotion();
    rebuildOps();
    m_resizeRestart = new QTimer(this);
    m_resizeRestart->setSingleShot(true);
    m_resizeRestart->setInterval(kResizeSettleMs);
    connect(m_resizeRestart, &QTimer::timeout, this, [this] {
        rebuildOps();
        if (m_active)
            play();
    });
}

void ScenePlayerView::rebuildOps() { m_ops = m_def.build(); }

void ScenePlayerView::displaySettingsChanged()
{
    m_reduceMotion = platformReducesMotion();
    rebuildOps();
    if (m_active)
        play();
    update();
}

void ScenePlayerView::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    if (active)
        play();
    else {
        m_clock->stop();
        m_resizeRestart->stop();
    }
}

void ScenePlayerView::play()
{
    if (!hasScene())
        return;
    if (m_reduceMotion)
        m_clock->setValue(1.0);
    else
        m_clock->forwardFrom(0.0);
    update();
}

void ScenePlayerView::setDark(std::optional<bool> dark)
{
    m_dark = dark;
    update();
}

bool ScenePlayerView::isDark() const { return m_dark.value_or(AppTheme::isDarkAt(this)); }

double ScenePlayerView::sceneTime() const { return m_clock->value() * m_def.duration; }

bool ScenePlayerView::isRunning() const { return m_clock->isRunning(); }

void ScenePlayerView::previewAt(double seconds)
{
    m_clock->stop();
    m_clock->setValue(m_def.duration > 0 ? seconds / m_def.duration : 1.0);
    update();
}

int ScenePlayerView::heightForWidth(int width) const { return int(std::lround(width * scene::kHeight / scene::kWidth)); }

void ScenePlayerView::paintEvent(QPaintEvent *)
{
    if (m_ops.isEmpty() || width() <= 0 || height() <= 0)
        return;
    QPainter p(this);
    scene::ScenePainter::styled(&m_ops, sceneTime(), isDark()).paint(p, size());
}

void ScenePlayerView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && hasScene()) {
        m_pressAt = event->globalPosition();
        m_moved = false;
        if (!m_tracking) {
            m_tracking = true;
            qApp->installEventFilter(this);
        }
    }
    // The parent gets the press too: a deck can page with a drag from here.
    event->ignore();
}

bool ScenePlayerView::eventFilter(QObject *watched, QEvent *event)
{
    if (m_tracking && (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonRelease)) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if ((mouse->globalPosition() - m_pressAt).manhattanLength() > QApplication::startDragDistance())
            m_moved = true;
        if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
            const bool inside = rect().contains(mapFromGlobal(mouse->globalPosition()).toPoint());
            const bool tap = !m_moved && inside;
            endTracking();
            if (tap) {
                play();
                emit tapped();
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ScenePlayerView::endTracking()
{
    if (!m_tracking)
        return;
    m_tracking = false;
    qApp->removeEventFilter(this);
}

void ScenePlayerView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        update();
}

void ScenePlayerView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The first layout is not a resize of a shown scene.
    if (m_active && isVisible() && event->oldSize().isValid() && hasScene())
        m_resizeRestart->start();
}
