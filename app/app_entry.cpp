/*
 * Hands the frame and limits to Startup::run and finishes when it does.
 */
#include "app_entry.h"

QCoro::Task<void> zarqelinMain(AppFrame *frame, StartupLimits limits)
{
    co_await Startup::run(frame, limits);
}
