#pragma once

#include "fake_cloud_app.h"
#include "fake_cloud_auth.h"
#include "fake_cloud_documents.h"
#include "fake_clock.h"
#include "fake_display_preferences.h"
#include "fake_google_sign_in.h"
#include "fake_preferences_store.h"
#include "fake_web_view_platform.h"

#include <memory>

// Fresh fakes in the native-service registry and every process-wide service
// back at its start values. Create one at the start of each test. Tearing it
// down ends every wait still pending (hanging fakes included).
struct TestEnvironment {
    std::shared_ptr<FakePreferencesStore> preferences = std::make_shared<FakePreferencesStore>();
    std::shared_ptr<FakeCloudApp> cloud = std::make_shared<FakeCloudApp>();
    std::shared_ptr<FakeWebViewPlatform> web = std::make_shared<FakeWebViewPlatform>();
    std::shared_ptr<FakeDisplayPreferences> display = std::make_shared<FakeDisplayPreferences>();
    std::shared_ptr<FakeCloudDocuments> documents = std::make_shared<FakeCloudDocuments>();
    std::shared_ptr<FakeCloudAuth> auth = std::make_shared<FakeCloudAuth>();
    std::shared_ptr<FakeGoogleSignIn> google = std::make_shared<FakeGoogleSignIn>();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();

    TestEnvironment();
    ~TestEnvironment();
};
