#pragma once

#include <QObject>
#include <QVariantAnimation>

// An animation clock: a value from 0 to 1 over a fixed duration, run once
// forward or repeating (sawtooth). Tests drive it with setValue.
class MotionClock : public QObject {
    Q_OBJECT
public:
    explicit MotionClock(int durationMs, QObject *parent = nullptr);

    double value() const { return m_value; }
    int durationMs() const { return m_durationMs; }
    void setDurationMs(int ms);
    bool isRunning() const { return m_animation.state() == QAbstractAnimation::Running; }
    bool isRepeating() const { return m_repeating; }

    // Runs once from the current value (or from `from` when given) to 1.
    void forward();
    void forwardFrom(double from);
    // An entrance: runs 0..1 once, or jumps to the end when the platform
    // reduces motion.
    void enter();
    // Runs 0..1 again and again, continuing from the current value.
    void repeat();
    // Runs from the current value down to 0 in durationMs.
    void reverse(int durationMs);
    void stop();
    // Jumps to v: a repeating clock keeps running from there, a one-shot run
    // stops; reaching 1 this way completes the clock.
    void setValue(double v);

signals:
    void ticked();
    // A one-shot run (forward or reverse) reached its end.
    void completed();

private:
    void startRun(double from, double to, int ms, int loops);

    QVariantAnimation m_animation;
    int m_durationMs;
    double m_value = 0;
    bool m_repeating = false;
};
