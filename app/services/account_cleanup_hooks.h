#pragma once

#include <QCoro/QCoroTask>

#include <functional>

// What sign-out and account deletion clear in services owned elsewhere: the
// open assistant tabs and the cached notebook addresses of every account. The
// owning services install their functions; until they do, both do nothing.
class AccountCleanupHooks {
public:
    // Disposes every assistant tab's web view and closes the room.
    using CloseAll = std::function<void()>;
    // Drops the cached notebook addresses of every account, in memory and in
    // the preferences store.
    using ClearAssignedUrlCache = std::function<QCoro::Task<void>()>;

    static void setCloseAll(CloseAll fn);
    static void setClearAssignedUrlCache(ClearAssignedUrlCache fn);

    static void closeAll();
    static QCoro::Task<void> clearAssignedUrlCache();

    // Back to doing nothing (tests).
    static void reset();
};
