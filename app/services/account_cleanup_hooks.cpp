/*
 * Keeps two replaceable callbacks in function-local statics, so account cleanup can call into
 * other services without depending on them.
 */
#include "services/account_cleanup_hooks.h"

namespace {
// Built on first use, so a hook can be installed even during static initialisation.
AccountCleanupHooks::CloseAll &closeAllHook()
{
    static AccountCleanupHooks::CloseAll fn;
    return fn;
}

AccountCleanupHooks::ClearAssignedUrlCache &clearUrlsHook()
{
    static AccountCleanupHooks::ClearAssignedUrlCache fn;
    return fn;
}
} // namespace

void AccountCleanupHooks::setCloseAll(CloseAll fn) { closeAllHook() = std::move(fn); }

void AccountCleanupHooks::setClearAssignedUrlCache(ClearAssignedUrlCache fn) { clearUrlsHook() = std::move(fn); }

void AccountCleanupHooks::closeAll()
{
    // Calls a copy, so the running function survives if it replaces or resets the hook.
    if (const CloseAll fn = closeAllHook())
        fn();
}

QCoro::Task<void> AccountCleanupHooks::clearAssignedUrlCache()
{
    // The copy lives in this frame for as long as the hook's task runs.
    const ClearAssignedUrlCache fn = clearUrlsHook();
    if (fn)
        co_await fn();
}

void AccountCleanupHooks::reset()
{
    closeAllHook() = nullptr;
    clearUrlsHook() = nullptr;
}
