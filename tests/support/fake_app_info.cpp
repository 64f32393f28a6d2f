#include "fake_app_info.h"

#include "fake_hang.h"

QCoro::Task<AppVersionInfo> FakeAppInfo::load()
{
    ++loads;
    if (hang)
        co_await hangUntilTeardown();
    co_return AppVersionInfo{version, buildNumber};
}
