/*
 * Gives each test a fresh process: singletons and static settings go back to their defaults, then
 * fakes take the place of the native services. The constructor resets before it registers the
 * fakes, because the reset also clears NativeServices. The destructor first ends waits and worker
 * tasks and then resets again, so neither leftovers from before nor traces of this test reach the
 * next one. Code under test finds the fakes through NativeServices::instance().
 */
#include "test_environment.h"

#include "core/app_config.h"
#include "base/async.h"
#include "core/app_transition.h"
#include "core/asset_bundle.h"
#include "core/build_config.h"
#include "core/conversation_font_scale.h"
#include "base/keyed_lock.h"
#include "base/worker_task.h"
#include "core/navigation_guard.h"
#include "core/navigator.h"
#include "assembly/route_table.h"
#include "platform/method_channel.h"
#include "screens/book_catalog_screen.h"
#include "platform/native_services.h"
#include "services/agent_service.h"
#include "services/agent_session_manager.h"
#include "services/auth_failure_reporter.h"
#include "services/auth_service.h"
#include "services/bookmark_service.h"
#include "services/browser_companion.h"
#include "services/canonical_library_service.h"
#include "services/desktop_web_view_runtime.h"
#include "services/diagnostic_report_service.h"
#include "services/diagnostic_report_ui.h"
#include "services/feature_flags_service.h"
#include "services/persistent_google_session.h"
#include "services/telemetry_service.h"
#include "services/update/desktop_update_installer.h"
#include "services/update/update_service.h"
#include "services/zarqelin_catalog_repository.h"
#include "widgets/release_error_surface.h"
#include "widgets/room/agent_multi_tab_room.h"
#include "widgets/room/single_agent_tab_web_view.h"
#include "widgets/snack_bar_host.h"
#include "widgets/specialists/vavezedaze_flagship_card.h"
#include "screens/google_session_auth_state.h"
#include "screens/splash_screen.h"
#include "services/language_gate.h"
#include "services/onboarding_gate.h"
#include "test_hosts.h"

namespace {

// The longest time, in milliseconds, that teardown gives the worker pool to become idle.
constexpr int kWorkerTeardownLimitMs = 5000;

// Runs both before and after each test. A class that gains static state which tests can change
// needs a line here, or one test's value leaks into those that follow in the same process.
void resetProcessState()
{
    AgentSessionManager::resetForTests();
    AgentSessionTab::resetForTests();
    BookmarkService::resetForTests();
    zq::KeyedLock::shared().clear();
    NativeServices::reset();
    AppConfig::resetForTests();
    AppTransition::setStarter(nullptr);
    ConversationFontScale::set(1.0);
    NavigationGuard::resetForTests();
    // Tests shorten this time, as LearningStage does with 1 ms, so the regular constant is written
    // back. The catalogue's debounce time below is restored the same way.
    Navigator::setTransitionMsForTests(Navigator::kTransitionMs);
    // The test's builder is cleared before the routes are installed again.
    RouteTable::setBuilderForTests({});
    RouteTable::install();
    MethodChannel::resetAll();
    DesktopWebViewRuntime::resetForTests();
    BuildConfig::reload();
    AuthService::resetForTests();
    AgentService::resetForTests();
    PersistentGoogleSession::resetForTests();
    // A default-constructed value brings back the regular timings.
    GoogleSessionAuthState::setTimingsForTests(GoogleSessionAuthTimings());
    BrowserCompanionChatService::resetForTests();
    FeatureFlagsService::resetForTests();
    TelemetryService::resetForTests();
    AuthFailureReporter::resetForTests();
    DiagnosticReportService::resetForTests();
    DiagnosticReportUi::resetForTests();
    SnackBarHost::setTimeScaleForTests(1.0);
    ReleaseErrorSurface::resetForTests();
    SingleAgentTabWebView::resetForTests();
    AgentMultiTabRoom::resetForTests();
    VavezedazeFlagshipCard::setLinks({});
    OnboardingGate::resetForTests();
    LanguageGate::resetForTests();
    SplashScreen::resetForTests();
    AssetBundle::resetForTests();
    CanonicalLibraryService::resetForTests();
    BookCatalogScreen::setDebounceMsForTests(BookCatalogScreen::kDebounceMs);
    ZarqelinCatalogRepository::resetForTests();
    UpdateService::resetForTests();
    DesktopUpdateInstaller::resetForTests();
    TestHosts::install(); // after BuildConfig::reload()
}
} // namespace

TestEnvironment::TestEnvironment()
{
    resetProcessState();
    NativeServices &s = NativeServices::instance();
    // These are the same objects the test reaches through its environment, so a change such as
    // env.display->reduce takes effect in the code under test at once. Services not assigned here
    // stay as the reset left them.
    s.preferences = preferences;
    s.cloudApp = cloud;
    s.webView = web;
    s.display = display;
    s.cloudDocuments = documents;
    s.cloudAuth = auth;
    s.googleSignIn = google;
    s.clock = clock;
}

TestEnvironment::~TestEnvironment()
{
    // Hanging fakes and waits the test left behind end here, while every fake
    // is still registered, so no coroutine outlives the test.
    zq::endAllWaits();
    // Nothing a test handed to the worker pool runs on into the next one.
    zq::Worker::waitForIdle(kWorkerTeardownLimitMs);
    // Must stay last: it unregisters the fakes, which coroutines and worker tasks ending above may
    // still use.
    resetProcessState();
}
