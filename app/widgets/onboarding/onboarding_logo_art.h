#pragma once

#include "widgets/onboarding/onboarding_timeline.h"

// The first page's picture: a baseline, nine books rising on it, an arch
// drawn over them and the brand mark settling in above.
class OnboardingLogoArt : public OnboardingTimeline {
    Q_OBJECT
public:
    explicit OnboardingLogoArt(QWidget *parent = nullptr);

    QSize sizeHint() const override { return {360, 360}; }
    QSize minimumSizeHint() const override { return {120, 120}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};
