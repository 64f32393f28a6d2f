#include "test_environment.h"

#include "core/app_config.h"
#include "core/app_transition.h"
#include "core/conversation_font_scale.h"
#include "core/navigation_guard.h"
#include "core/navigator.h"
#include "platform/method_channel.h"
#include "platform/native_services.h"
#include "services/desktop_web_view_runtime.h"
#include "test_hosts.h"

namespace {
void resetProcessState()
{
    NativeServices::reset();
    AppConfig::resetForTests();
    AppTransition::setStarter(nullptr);
    ConversationFontScale::set(1.0);
    NavigationGuard::resetForTests();
    Navigator::setTransitionMsForTests(Navigator::kTransitionMs);
    MethodChannel::resetAll();
    DesktopWebViewRuntime::resetForTests();
    TestHosts::install();
}
} // namespace

TestEnvironment::TestEnvironment()
{
    resetProcessState();
    NativeServices &s = NativeServices::instance();
    s.preferences = preferences;
    s.cloudApp = cloud;
    s.webView = web;
    s.display = display;
}

TestEnvironment::~TestEnvironment() { resetProcessState(); }
