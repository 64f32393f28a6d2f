#pragma once

#include <QPixmap>
#include <QVariantAnimation>
#include <QWidget>

// Draws a grabbed page fading and sliding over the page underneath. The live
// page is never placed under a graphics effect (web views stop drawing there).
class RouteTransitionOverlay : public QWidget {
    Q_OBJECT
public:
    explicit RouteTransitionOverlay(QWidget *parent);

    // forward: the picture comes in (opacity 0->1, from slideFraction of the
    // height below); backward: it goes out the same way in reverse.
    void play(const QPixmap &picture, bool forward, int durationMs, double slideFraction);
    bool running() const { return m_animation.state() == QAbstractAnimation::Running; }
    int durationMs() const { return m_animation.duration(); }
    double slideFraction() const { return m_slideFraction; }
    void stop();

    // Opacity and vertical offset (fraction of the height) at eased progress t.
    static double opacityAt(double t) { return t; }
    static double offsetAt(double t, double slideFraction) { return (1.0 - t) * slideFraction; }

signals:
    void finished();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_picture;
    QVariantAnimation m_animation;
    double m_progress = 1.0;
    double m_slideFraction = 0;
};
