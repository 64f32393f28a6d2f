#pragma once

#include <QWidget>

class MotionClock;

// The start delay of the block or text at position index of a slide, in ms:
// 120 for 0, then 90 more per position up to 1020 from 10 on.
int slideDelay(int index);

// A slide block that waits slideDelay(index), then fades in over 640 ms while
// rising 8 % of its height. Plays once, from the first time it is shown.
class SlideReveal : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRunMs = 640;
    static constexpr double kRiseFraction = 0.08;

    SlideReveal(int index, QWidget *child, QWidget *parent = nullptr);

    static double progress(double clock, int delayMs);

    MotionClock *clock() const { return m_clock; }
    double currentProgress() const;
    bool started() const { return m_started; }
    QWidget *child() const { return m_child; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void apply();

    QWidget *m_child;
    int m_delay;
    MotionClock *m_clock;
    bool m_started = false;
};
