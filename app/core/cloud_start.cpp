/*
 * Starts the default app of the registered cloud back end, or leaves a running one alone on
 * request.
 */
#include "core/cloud_start.h"

#include "platform/cloud_app.h"
#include "platform/native_services.h"

#include <memory>
#include <stdexcept>

QCoro::Task<void> startCloudApp(bool onlyWhenMissing)
{
    // This shared pointer keeps the back end alive while the coroutine is suspended in
    // initializeDefault().
    std::shared_ptr<CloudApp> cloud = NativeServices::instance().cloudApp;
    if (!cloud)
        throw std::runtime_error("no cloud back end registered");
    if (!onlyWhenMissing || !cloud->hasDefaultApp())
        co_await cloud->initializeDefault();
}
