/*
 * Gives runtimes that override nothing a warm-up that completes immediately.
 */
#include "platform/web_view_platform.h"

QCoro::Task<void> WebViewPlatform::warmUp() { co_return; }
