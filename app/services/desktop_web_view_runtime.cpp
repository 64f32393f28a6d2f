#include "services/desktop_web_view_runtime.h"

#include "platform/native_services.h"
#include "platform/web_view_platform.h"

std::optional<QString> DesktopWebViewRuntime::unavailableMessage;

QCoro::Task<void> DesktopWebViewRuntime::prepare()
{
    std::shared_ptr<WebViewPlatform> platform = NativeServices::instance().webView;
    if (platform)
        co_await platform->prepare();
}
