#pragma once

#include <QCoro/QCoroTask>
#include <functional>

enum class AppTransitionKind { Theme, Language };

// Plays the theme or language change over the window: begin() returns once the
// old look is captured and the change may be drawn underneath.
class AppTransition {
public:
    using Starter = std::function<QCoro::Task<void>(AppTransitionKind kind, bool rtl)>;

    // Without a registered host a change takes effect at once.
    static QCoro::Task<void> begin(AppTransitionKind kind, bool rtl);
    static void setStarter(Starter starter);
};
