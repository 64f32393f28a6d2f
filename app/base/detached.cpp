/*
 * Routes errors that escape detached tasks to one process-wide handler; until one is set, a
 * warning names just the exception's type.
 */
#include "base/detached.h"

#include <QDebug>

#include <typeinfo>

namespace {

zq::AsyncErrorHandler &asyncHandler()
{
    // Built on first use, so it is ready even for a call made during static initialisation.
    static zq::AsyncErrorHandler handler;
    return handler;
}

// The error must not be null, since rethrowing a null pointer is undefined; handleAsyncError
// checks first.
const char *kindOf(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return typeid(e).name();
    } catch (...) {
        return "unknown";
    }
}

} // namespace

QString describeException(std::exception_ptr error)
{
    if (!error)
        return QStringLiteral("unknown error");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

namespace zq {

void setAsyncErrorHandler(AsyncErrorHandler handler) { asyncHandler() = std::move(handler); }

void handleAsyncError(std::exception_ptr error)
{
    if (asyncHandler()) {
        asyncHandler()(error);
        return;
    }
    qWarning().noquote() << "[Async] Unhandled error of kind" << (error ? kindOf(error) : "none")
                         << "before telemetry started";
}

} // namespace zq
