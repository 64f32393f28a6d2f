#pragma once

#include <functional>

enum class HapticFeedbackType { Light, Medium, Selection };

// Haptic feedback requests. The desktop has none to give, so a request does
// nothing beyond telling an observer (tests watch the requests through it).
class Haptics {
public:
    static void lightImpact();
    static void mediumImpact();
    static void selectionClick();
    static void play(HapticFeedbackType type);
    // Sees every request; null removes it.
    static void setObserver(std::function<void(HapticFeedbackType)> observer);
};
