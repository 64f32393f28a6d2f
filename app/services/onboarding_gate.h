#pragma once

#include <QCoro/QCoroTask>

// Remembers whether the first-run introduction was finished, skipped or
// closed. A store that cannot be opened or read counts as "seen".
class OnboardingGate {
public:
    static constexpr const char *kSeenKey = "onboarding_seen_v1";
    // How long opening or writing the store may take before it counts as failed.
    static constexpr int kStoreLimitMs = 3000;

    // The stored flag, false when absent.
    static QCoro::Task<bool> seen();
    // Stores "onboarding_seen_v1" = true; a failure is logged and ignored.
    static QCoro::Task<void> markSeen();

    static void setStoreLimitMsForTests(int ms);
    static void resetForTests();
};
