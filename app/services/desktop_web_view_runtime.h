#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

// The service around the one persistent web-view store.
class DesktopWebViewRuntime {
public:
    // Set by start-up when the runtime is not ready in time; gates show it.
    static std::optional<QString> unavailableMessage;

    static QCoro::Task<void> prepare();
};
