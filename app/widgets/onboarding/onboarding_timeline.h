#pragma once

#include "widgets/onboarding/onboarding_geometry.h"

#include <QWidget>

class MotionClock;
class QPainter;

// An introduction picture that is a pure function of the time since it was
// first shown: one linear entrance clock, started once on the first show
// (at its end at once with reduced motion), still at its last picture after.
class OnboardingTimeline : public QWidget {
    Q_OBJECT
public:
    OnboardingTimeline(int durationMs, QWidget *parent = nullptr);

    int durationMs() const;
    // t: the clock's value times its length.
    double elapsedMs() const;
    bool started() const { return m_started; }
    MotionClock *clock() const { return m_clock; }
    // Freezes the picture at ms (previews and tests).
    void previewAt(double ms);

    // Text sizes are multiplied by this (the wide layout's larger text).
    void setTextScale(double scale);
    double textScale() const { return m_textScale; }

    bool isDark() const;
    OnboardingPalette colors() const { return OnboardingPalette::of(isDark()); }

    // A check or a cross in box, drawn up to progress.
    static void paintMark(QPainter &p, OnboardingMark::Kind kind, const QRectF &box, const QColor &color,
                          double progress);

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    // Drops cached text layouts (texts, language, direction or scale changed).
    virtual void invalidateLayout() {}

private:
    MotionClock *m_clock;
    bool m_started = false;
    double m_textScale = 1.0;
};
