#pragma once

#include <QWidget>

#include <optional>

class MotionClock;

// A thin linear progress bar: a determinate fill for a value from 0 to 1, or,
// without a value, a segment that keeps sliding along the track (a steady
// half-strength track when the platform reduces motion). Fills from the
// leading edge, so it mirrors in right-to-left layouts.
class LinearProgressBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 4;
    static constexpr int kCycleMs = 1600;

    explicit LinearProgressBar(QWidget *parent = nullptr);

    void setValue(std::optional<double> value);
    std::optional<double> value() const { return m_value; }
    bool isIndeterminate() const { return !m_value.has_value(); }
    // How many times the shown value changed (tests count repaints with it).
    int valueChanges() const { return m_valueChanges; }

    // The sliding segment at a phase of its cycle, as fractions of the track
    // (start, end), clipped to 0..1.
    static std::pair<double, double> segmentAt(double phase);

    QSize sizeHint() const override { return {240, kHeight}; }
    QSize minimumSizeHint() const override { return {40, kHeight}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void updateClock();

    std::optional<double> m_value;
    MotionClock *m_clock = nullptr;
    int m_valueChanges = 0;
};
