#include "services/onboarding_gate.h"

#include "platform/preferences_store.h"
#include "services/gate_store.h"

namespace {
int g_onboardingStoreLimitMs = OnboardingGate::kStoreLimitMs;
}

QCoro::Task<bool> OnboardingGate::seen()
{
    PreferencesStore *store = co_await GateStore::open(g_onboardingStoreLimitMs);
    if (!store) {
        qWarning("[OnboardingGate] Preferences unavailable; the introduction counts as seen");
        co_return true;
    }
    co_return store->getBool(QString::fromLatin1(kSeenKey)).value_or(false);
}

QCoro::Task<void> OnboardingGate::markSeen()
{
    co_await GateStore::markTrue(QString::fromLatin1(kSeenKey), g_onboardingStoreLimitMs, QStringLiteral("[OnboardingGate]"));
}

void OnboardingGate::setStoreLimitMsForTests(int ms) { g_onboardingStoreLimitMs = ms > 0 ? ms : kStoreLimitMs; }

void OnboardingGate::resetForTests() { g_onboardingStoreLimitMs = kStoreLimitMs; }
