#pragma once

#include <QCoro/QCoroTask>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class MotionClock;
class AppTransitionOverlay;

enum class AppTransitionKind { Theme, Language };

// Plays the theme or language change over the window: begin() returns once the
// old look is captured and the change may be drawn underneath.
class AppTransition {
public:
    using Starter = std::function<QCoro::Task<void>(AppTransitionKind kind, bool rtl)>;

    // Without a registered host (or starter) a change takes effect at once.
    static QCoro::Task<void> begin(AppTransitionKind kind, bool rtl);
    // Replaces the host for tests that only watch the calls; null restores it.
    static void setStarter(Starter starter);
};

// Wraps the page: keeps the last press position and, during a transition,
// lays a picture of the old page over the new one and animates it away (a
// growing hole for the theme, a soft sideways wipe for the language). The
// picture lives on an overlay so the page itself (web views included) is
// never put under a graphics effect.
class AppTransitionHost : public QWidget {
    Q_OBJECT
public:
    static constexpr int kThemeMs = 720;
    static constexpr int kLanguageMs = 650;
    static constexpr double kWipeDrift = 22.0;

    explicit AppTransitionHost(QWidget *parent = nullptr);
    ~AppTransitionHost() override;

    // The page; it and every other child fill the host, the overlay on top.
    void setChild(QWidget *child);
    QWidget *child() const { return m_child; }

    // The most recently created host still alive, or null.
    static AppTransitionHost *active();

    // Takes the picture and starts the animation; does nothing with reduced
    // motion or before the host has a size. Never throws.
    void capture(AppTransitionKind kind, bool rtl);

    bool hasPicture() const { return !m_picture.isNull(); }
    AppTransitionKind kind() const { return m_kind; }
    bool rtl() const { return m_rtl; }
    QPointF origin() const { return m_origin; }
    std::optional<QPointF> lastPointerDown() const { return m_lastPointerDown; }
    const QPixmap &picture() const { return m_picture; }
    MotionClock *clock() const { return m_clock; }
    QWidget *overlay() const;

    // Geometry at eased progress e.
    static double circleRadius(const QSizeF &size, QPointF origin, double e);
    static QPainterPath holeClip(const QSizeF &size, QPointF origin, double radius);
    // Gradient stops of the wipe mask: transparent up to first, opaque from second.
    static std::pair<double, double> wipeStops(double e);
    // Horizontal drift of the picture, toward the trailing side.
    static double wipeShift(double e, bool rtl);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void clear();
    void layoutChildren();

    QPointer<QWidget> m_child;
    AppTransitionOverlay *m_overlay = nullptr;
    MotionClock *m_clock = nullptr;
    QPixmap m_picture;
    AppTransitionKind m_kind = AppTransitionKind::Theme;
    bool m_rtl = false;
    QPointF m_origin;
    std::optional<QPointF> m_lastPointerDown;
};
