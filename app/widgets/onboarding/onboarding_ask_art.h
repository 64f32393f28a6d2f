#pragma once

#include "widgets/onboarding/onboarding_timeline.h"

#include <memory>

// The fourth page's picture: the question typed into a bubble, three dots
// while the answer comes, then the answer card with its explanation, the
// original passage and the reference with a check. A column 340 wide,
// fitted into the space.
class OnboardingAskArt : public OnboardingTimeline {
    Q_OBJECT
public:
    OnboardingAskArt(QString question, QString explain, QString passage, QString reference, QWidget *parent = nullptr);
    ~OnboardingAskArt() override;

    // The question as shown at the current time, with the cursor when it shows.
    QString shownQuestion() const;
    static QString shownQuestion(const QString &question, double t);
    static int clusterCount(const QString &text);

    // Where the pieces lie in the column, before the card's own motion.
    struct Geometry {
        QSizeF size;
        QRectF bubble; // at its full width
        QRectF dots;
        QRectF card;
        QRectF passageBox;
        QRectF referenceChip;
    };
    Geometry columnGeometry() const;
    FittedColumn fitted() const;

    QSize sizeHint() const override { return {360, 420}; }
    QSize minimumSizeHint() const override { return {120, 120}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void invalidateLayout() override;

private:
    struct Layout;
    const Layout &layout() const;

    QString m_question;
    QString m_explain;
    QString m_passage;
    QString m_reference;
    mutable std::unique_ptr<Layout> m_layout;
};
