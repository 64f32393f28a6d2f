/*
 * Passes haptic requests to a single observer shared by the whole process, and drops them while
 * none is set.
 */
#include "widgets/haptics.h"

namespace {
std::function<void(HapticFeedbackType)> &observer()
{
    // Built on first use, so it is ready even for calls during static initialisation.
    static std::function<void(HapticFeedbackType)> o;
    return o;
}
} // namespace

void Haptics::play(HapticFeedbackType type)
{
    if (observer())
        observer()(type);
}

void Haptics::lightImpact() { play(HapticFeedbackType::Light); }
void Haptics::mediumImpact() { play(HapticFeedbackType::Medium); }
void Haptics::selectionClick() { play(HapticFeedbackType::Selection); }
void Haptics::setObserver(std::function<void(HapticFeedbackType)> o) { observer() = std::move(o); }
