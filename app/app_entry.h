#pragma once

#include "core/startup.h"

#include <QCoro/QCoroTask>

class AppFrame;

// The library's entry: runs start-up into the given frame.
QCoro::Task<void> zarqelinMain(AppFrame *frame, StartupLimits limits = {});
