#pragma once

#include "assembly/startup.h"

#include <QCoro/QCoroTask>

class AppFrame;

// The library's entry: runs start-up into the given frame.
QCoro::Task<void> zarqelinMain(AppFrame *frame, StartupLimits limits = {});

// The library's end, while the application object is still alive and after
// the window is gone: every pending wait ends, queued work and deferred
// deletions run, and the registered native services are dropped (the
// preferences store closes its database, the web profile flushes its
// cookies). Nothing holding a Qt resource is left for after main.
void zarqelinShutdown();
