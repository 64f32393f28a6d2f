#pragma once

#include "platform/cloud_app.h"

// The cloud back end of a build with no cloud project: it starts, and has no
// signed-in cloud user and no documents.
class NoCloudApp : public CloudApp {
public:
    QCoro::Task<void> initializeDefault() override
    {
        m_initialized = true;
        co_return;
    }
    bool hasDefaultApp() const override { return m_initialized; }

private:
    bool m_initialized = false;
};
