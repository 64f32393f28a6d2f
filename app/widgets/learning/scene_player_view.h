#pragma once

#include "widgets/learning/scene_def.h"

#include <QPointF>
#include <QWidget>
#include <optional>

class MotionClock;
class QTimer;

// Plays one scene. The slide that holds it calls
// setActive(true) when it becomes the current slide (the scene runs once
// from its start) and setActive(false) when it stops being current (the
// clock stops where it is). A tap replays; the press is passed on to the
// parent, so a drag over the view still pages a deck, and only a release
// without movement replays. With reduced motion every play shows the final
// frame at once. A finished or stopped scene schedules no frames. Resizing
// the current slide's view starts its scene again once the size has settled,
// so a window being dragged larger does not hold the scene at its start.
class ScenePlayerView : public QWidget {
    Q_OBJECT
public:
    // A scene of the library by id ("m01".."m32"); an unknown id gives an
    // empty view that paints nothing (hasScene() false).
    explicit ScenePlayerView(const QString &sceneId, QWidget *parent = nullptr);
    explicit ScenePlayerView(scene::SceneDef def, QWidget *parent = nullptr);

    const scene::SceneDef &def() const { return m_def; }
    bool hasScene() const { return bool(m_def.builder); }

    // Whether the view's slide is the current one. Becoming active plays the
    // scene; becoming inactive stops its clock.
    void setActive(bool active);
    bool isActive() const { return m_active; }

    // Runs the scene from its start (its final frame with reduced motion).
    void play();
    void replay() { play(); }

    // The appearance: follows the theme of the window unless set.
    void setDark(std::optional<bool> dark);
    bool isDark() const;

    // The scene time of the frame shown, seconds.
    double sceneTime() const;
    bool isRunning() const;
    bool reducesMotion() const { return m_reduceMotion; }
    // The ops last built (built on creation, on display-setting and language
    // changes; never per frame).
    const scene::OpList &ops() const { return m_ops; }
    MotionClock *clock() const { return m_clock; }
    // How long a size must hold before the current scene starts again.
    static constexpr int kResizeSettleMs = 200;

    // Freezes the view at a scene time (previews and tests).
    void previewAt(double seconds);

    QSize sizeHint() const override { return {400, 224}; }
    QSize minimumSizeHint() const override { return {100, 56}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    // A tap (a release without movement) replayed the scene.
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void displaySettingsChanged();
    void rebuildOps();
    void endTracking();

    scene::SceneDef m_def;
    scene::OpList m_ops;
    MotionClock *m_clock = nullptr;
    QTimer *m_resizeRestart = nullptr;
    bool m_active = false;
    bool m_reduceMotion = false;
    std::optional<bool> m_dark;
    bool m_tracking = false;
    bool m_moved = false;
    QPointF m_pressAt;
};
