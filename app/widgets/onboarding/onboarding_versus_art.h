#pragma once

#include "core/onboarding_copy.h"
#include "widgets/onboarding/onboarding_timeline.h"

#include <memory>

// The second page's picture: a legend of the two sides, then for each claim
// a general-AI card that shakes and is crossed out, and a Zarqelin card that
// slides in with a check. A column 352 wide, fitted into the space.
class OnboardingVersusArt : public OnboardingTimeline {
    Q_OBJECT
public:
    OnboardingVersusArt(QString generalLabel, QString appLabel, QList<OnboardingCopy::VersusRow> rows,
                        QWidget *parent = nullptr);
    ~OnboardingVersusArt() override;

    // The column at its natural width: where the legend chips and each row's
    // two cards lie, before the row's own motion.
    struct Geometry {
        QSizeF size;
        QRectF generalChip, appChip;
        std::vector<std::pair<QRectF, QRectF>> rows; // general card, app card
    };
    Geometry columnGeometry() const;
    // How the column is scaled and placed in the widget.
    FittedColumn fitted() const;

    QSize sizeHint() const override { return {360, 420}; }
    QSize minimumSizeHint() const override { return {120, 120}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void invalidateLayout() override;

private:
    struct Layout;
    const Layout &layout() const;

    QString m_generalLabel;
    QString m_appLabel;
    QList<OnboardingCopy::VersusRow> m_rows;
    mutable std::unique_ptr<Layout> m_layout;
};
