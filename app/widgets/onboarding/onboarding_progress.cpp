/*
 * Turns a page number into one fill per segment, full through that page and empty after it, and
 * gives the list to the base class, at once on construction and eased on later page changes.
 * paintSegment then draws a single segment.
 */
#include "widgets/onboarding/onboarding_progress.h"

#include "widgets/onboarding/onboarding_geometry.h"

#include <QPainter>
#include <algorithm>
#include <vector>

namespace {

std::vector<double> filledUpTo(int page, int count)
{
    // At least one entry, also for a zero or negative count. Page 1 of 4 gives 1, 1, 0, 0.
    std::vector<double> fills(size_t(std::max(1, count)), 0.0);
    for (int i = 0; i <= page && i < int(fills.size()); ++i)
        fills[size_t(i)] = 1.0;
    return fills;
}

} // namespace

OnboardingProgress::OnboardingProgress(int count, QWidget *parent)
    : SegmentedProgress(UnderReducedMotion::Jump, parent)
{
    showFills(filledUpTo(0, count));
}

void OnboardingProgress::setPage(int page)
{
    page = std::clamp(page, 0, count() - 1);
    if (page == m_page)
        return;
    m_page = page;
    easeTo(filledUpTo(page, count()));
}

void OnboardingProgress::paintSegment(QPainter &p, const QRectF &track, const QRectF &filled, bool dark) const
{
    const OnboardingPalette c = OnboardingPalette::of(dark);
    p.setBrush(c.cardOutline);
    p.drawRoundedRect(track, 2, 2);
    if (filled.width() <= 0)
        return;
    p.setBrush(c.primary);
    // The corner radius shrinks with a narrow fill: 1 wide gives 0.5 instead of 2.
    p.drawRoundedRect(filled, std::min(2.0, filled.width() / 2), 2);
}
