#pragma once

#include <memory>

class PreferencesStore;
class CloudApp;
class CloudDocuments;
class CloudAuth;
class GoogleSignIn;
class WebViewPlatform;
class AppInfo;
class AppPaths;
class LinkOpener;
class DisplayPreferences;
class Clock;

// One of each native service. The host fills it at start; tests fill it with
// fakes. Services reach the operating system only through this registry.
struct NativeServices {
    std::shared_ptr<PreferencesStore> preferences;
    std::shared_ptr<CloudApp> cloudApp;
    std::shared_ptr<CloudDocuments> cloudDocuments;
    std::shared_ptr<CloudAuth> cloudAuth;
    std::shared_ptr<GoogleSignIn> googleSignIn;
    std::shared_ptr<WebViewPlatform> webView;
    std::shared_ptr<AppInfo> appInfo;
    std::shared_ptr<AppPaths> paths;
    std::shared_ptr<LinkOpener> linkOpener;
    std::shared_ptr<DisplayPreferences> display;
    std::shared_ptr<Clock> clock;

    static NativeServices &instance();
    // Drops every registered service (tests start from a clean registry).
    static void reset();
};
