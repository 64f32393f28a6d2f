#pragma once

#include <QWidget>

class MotionClock;

// A decorative, endlessly animated scene for dark surfaces: six nested arches
// drawing themselves, breathing, with a halo, a floor glow, travelling lights
// and rising motes, all in white. Frozen at one still frame with reduced
// motion or under the test runner.
class ArchEchoCanvas : public QWidget {
    Q_OBJECT
public:
    static constexpr int kIntroMs = 3000;
    static constexpr int kClockMs = 3600 * 1000;
    // Present in the environment of every automated test run.
    static constexpr const char *kTestRunnerVariable = "ZQ_TEST_BUILD";

    explicit ArchEchoCanvas(bool compact, QWidget *parent = nullptr);

    bool compact() const { return m_compact; }
    bool isStatic() const { return m_static; }
    // The painter's inputs: scene time in seconds and intro time in ms.
    double sceneTime() const;
    double introMs() const;
    MotionClock *introClock() const { return m_intro; }
    MotionClock *sceneClock() const { return m_clock; }

    // Reads reduce motion and the test runner again and starts or stops the
    // clocks to match (run on show, on settings and lifecycle changes).
    void dependenciesChanged();

    // Freezes the scene as it looks ms after set-up (previews).
    void previewAt(int ms);

    QSize sizeHint() const override { return {480, 560}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void sync();

    bool m_compact;
    bool m_static = false;
    MotionClock *m_intro;
    MotionClock *m_clock;
};
