#pragma once

#include "platform/cloud_app.h"

#include <QStringList>

// A cloud back end that can be slow, fail, hang or be unsupported.
class FakeCloudApp : public CloudApp {
public:
    enum class Mode { Succeed, Fail, Unsupported, Hang };
    Mode mode = Mode::Succeed;
    int delayMs = 0;
    int initCalls = 0;
    QStringList *eventLog = nullptr;

    QCoro::Task<void> initializeDefault() override;
    bool hasDefaultApp() const override { return m_initialized; }

private:
    bool m_initialized = false;
};
