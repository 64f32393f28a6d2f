#pragma once

#include <QGraphicsEffect>
#include <QVariantAnimation>

// How a dialog comes in: it fades in while it grows to its full size from a
// slightly smaller scale, both on one ease-out cubic curve.
struct SheetEntrance {
    int durationMs = 220;
    double fromScale = 0.94;

    // Opacity and scale at a point of the run, t from 0 to 1 (linear time).
    double opacityAt(double t) const;
    double scaleAt(double t) const;
};

// Plays an entrance on one widget: draws it faded and scaled about its centre
// until the run ends, then takes itself away. Keys, focus and clicks reach the
// widget all along. Not for a widget that holds a web view.
class SheetEntranceEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    SheetEntranceEffect(SheetEntrance entrance, QObject *parent = nullptr);

    const SheetEntrance &entrance() const { return m_entrance; }
    // Linear time of the run, 0..1.
    double progress() const { return m_progress; }
    void setProgress(double t);
    // Runs from 0 to 1; with the platform's reduced motion, jumps to 1.
    void start();

signals:
    void progressed();
    void finished();

protected:
    void draw(QPainter *painter) override;

private:
    SheetEntrance m_entrance;
    QVariantAnimation m_run;
    double m_progress = 0;
};
