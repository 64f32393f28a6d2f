#include "core/app_transition.h"

namespace {
AppTransition::Starter &starter()
{
    static AppTransition::Starter s;
    return s;
}
} // namespace

QCoro::Task<void> AppTransition::begin(AppTransitionKind kind, bool rtl)
{
    if (auto s = starter())
        co_await s(kind, rtl);
}

void AppTransition::setStarter(Starter s) { starter() = std::move(s); }
