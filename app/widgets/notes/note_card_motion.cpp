#include "widgets/notes/note_card_motion.h"

#include "core/motion/motion_math.h"
#include "widgets/zq_reveal.h"

#include <algorithm>

namespace NoteCardMotion {

int entranceMs(int index)
{
    return ZQReveal::delayFor(std::max(0, index) % kStagger, std::nullopt) + ZQReveal::kRunMs;
}

double entrance(int index, double elapsedMs)
{
    const int total = entranceMs(index);
    const int delay = total - ZQReveal::kRunMs;
    return ZQReveal::progress(std::clamp(elapsedMs / total, 0.0, 1.0), delay);
}

double opacityAt(double entrance) { return std::clamp(entrance, 0.0, 1.0); }

double riseAt(double entrance) { return (1 - std::clamp(entrance, 0.0, 1.0)) * ZQReveal::kRise; }

double change(double elapsedMs) { return MotionMath::easeOutCubic(std::clamp(elapsedMs / kChangeMs, 0.0, 1.0)); }

} // namespace NoteCardMotion
