#pragma once

#include <QCoro/QCoroTask>

// The embedded web-view runtime: one persistent profile shared by every view.
class WebViewPlatform {
public:
    virtual ~WebViewPlatform() = default;
    // Completes when the runtime can create web views; throws when it cannot.
    virtual QCoro::Task<void> prepare() = 0;
};
