#pragma once

#include "platform/web_view_platform.h"

#include <QStringList>

// A web-view runtime whose preparation can be slow, fail or never finish.
class FakeWebViewPlatform : public WebViewPlatform {
public:
    int delayMs = 0;
    bool fail = false;
    bool hang = false;
    int prepareCalls = 0;
    QStringList *eventLog = nullptr;

    QCoro::Task<void> prepare() override;
};
