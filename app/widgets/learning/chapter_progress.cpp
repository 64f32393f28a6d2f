/*
 * Paints progress segments as pills and chooses between easing to new fills and showing them at
 * once.
 */
#include "widgets/learning/chapter_progress.h"

#include "core/design/zq_radius.h"
#include "widgets/learning/learning_palette.h"

#include <QPainter>
#include <QPainterPath>

ChapterProgress::ChapterProgress(QWidget *parent) : SegmentedProgress(UnderReducedMotion::Ease, parent)
{
    setObjectName(QStringLiteral("chapterProgress"));
}

void ChapterProgress::setFills(std::vector<double> fills)
{
    // Fills of another count cannot be matched one to one with those on show, so they appear at
    // once.
    if (!m_set || int(fills.size()) != count()) {
        m_set = true;
        showFills(std::move(fills));
        return;
    }
    easeTo(std::move(fills));
}

void ChapterProgress::paintSegment(QPainter &p, const QRectF &track, const QRectF &filled, bool dark) const
{
    const QPainterPath pill = ZQRadius::chipBorder().path(track);
    p.fillPath(pill, learning::track(dark));
    if (filled.width() <= 0)
        return;
    // Keeps a partial fill inside the pill's rounded ends.
    p.save();
    p.setClipPath(pill);
    p.fillRect(filled, learning::ink(dark));
    p.restore();
}
