#pragma once

#include <QWidget>

class MotionClock;

// A short fade-and-rise replayed each time a page becomes the active one.
// Fully shown when first built; shown unchanged with reduced motion.
class ZQActiveFade : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRunMs = 220;
    static constexpr double kRise = 6.0;

    ZQActiveFade(bool active, QWidget *child, QWidget *parent = nullptr);

    // Replays the entrance when it turns true after having been false.
    void setActive(bool active);
    bool isActive() const { return m_active; }

    MotionClock *clock() const { return m_clock; }
    double currentProgress() const;
    QWidget *child() const { return m_child; }

private:
    void apply();

    QWidget *m_child;
    bool m_active;
    MotionClock *m_clock;
};
