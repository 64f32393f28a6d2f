#pragma once

#include "widgets/onboarding/onboarding_timeline.h"

#include "core/design/zq_text_style.h"

#include <QStringList>
#include <optional>

// The third page's picture: a ring of fields of study around the brand mark,
// the highlight stepping from field to field and resting on the second one,
// with the exclusive chip beneath.
class OnboardingFieldsArt : public OnboardingTimeline {
    Q_OBJECT
public:
    OnboardingFieldsArt(QStringList fields, QString exclusive, QWidget *parent = nullptr);

    // Where the labels and the exclusive chip go in a square of side s.
    struct Placement {
        std::vector<QRectF> labels; // the text each label covers
        QRectF chip;
        bool chipMoved = false; // put under the labels, which it would cover
    };
    Placement placement(double s) const;
    // The square the picture fills: as large as the space allows while the
    // labels and the chip stay inside it.
    QRectF square() const;
    // The exclusive chip's rectangle in the square's coordinates.
    QRectF chipRect() const { return placement(square().width()).chip; }

    QSize sizeHint() const override { return {360, 360}; }
    QSize minimumSizeHint() const override { return {120, 120}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void invalidateLayout() override;

private:
    ZQTextStyle labelStyle(bool highlighted) const;

    QStringList m_fields;
    QString m_exclusive;
    mutable std::optional<QRectF> m_square;
    mutable QSize m_squareFor;
};
