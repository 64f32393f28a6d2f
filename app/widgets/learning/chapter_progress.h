#pragma once

#include "widgets/segmented_progress.h"

#include <vector>

// The deck's chapter progress: one thin segment per chapter, each filled from
// the start side by its share. A new set of fills eases from what is shown
// over 320 ms, ease-out cubic, also when the platform reduces motion: the
// bar is the one thing that says how far the reader has come. The first set
// shows at once.
class ChapterProgress : public SegmentedProgress {
    Q_OBJECT
public:
    explicit ChapterProgress(QWidget *parent = nullptr);

    void setFills(std::vector<double> fills);

    QSize minimumSizeHint() const override { return {count() * (kGap + 4), 16}; }

protected:
    void paintSegment(QPainter &p, const QRectF &track, const QRectF &filled, bool dark) const override;

private:
    bool m_set = false;
};
