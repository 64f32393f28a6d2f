#include "services/desktop_update_installer.h"

#include <QDebug>

namespace {
int g_confirmCalls = 0;
}

QCoro::Task<void> DesktopUpdateInstaller::confirmStartup()
{
    ++g_confirmCalls;
    // This build installs no desktop updates, so there is never a pending
    // hand-off record to confirm.
    co_return;
}

int DesktopUpdateInstaller::confirmCalls() { return g_confirmCalls; }
