#pragma once

#include "widgets/segmented_progress.h"

// The introduction's progress: one thin segment per page, filled up to the
// current page from the start side; each change of fill eases over 320 ms
// (jumps when the platform reduces motion).
class OnboardingProgress : public SegmentedProgress {
    Q_OBJECT
public:
    explicit OnboardingProgress(int count, QWidget *parent = nullptr);

    void setPage(int page);
    int page() const { return m_page; }

    QSize minimumSizeHint() const override { return {count() * (kGap + 8), 16}; }

protected:
    void paintSegment(QPainter &p, const QRectF &track, const QRectF &filled, bool dark) const override;

private:
    int m_page = 0;
};
