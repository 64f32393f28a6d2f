#pragma once

#include "core/build_config.h"

// The host table of the test build: every outside host is a ".test" name, so
// no test can reach the real services. Web-engine tests map these names to a
// local fixture server through Chromium's host resolver rules.
namespace TestHosts {
inline constexpr const char *notebook = "notebook.provider.test";
inline constexpr const char *notebookAlt = "notebook.alt.test";
inline constexpr const char *accounts = "accounts.provider.test";
inline constexpr const char *accountsRegional = "accounts.provider.co.test";
inline constexpr const char *accountsRegionalOther = "accounts.provider.com.test";
inline constexpr const char *accountManagement = "myaccount.provider.test";
inline constexpr const char *videoAccounts = "accounts.video.test";
inline constexpr const char *consent = "consent.provider.test";
inline constexpr const char *accountBar = "bar.provider.test";
inline constexpr const char *accountInterstitial = "checks.provider.test";
inline constexpr const char *provider = "provider.test";
inline constexpr const char *assistant = "assistant.provider.test";

// The compiled table with the test hosts in place.
BuildConfig config();
// Puts config() in force (call after TestEnvironment, which does not reset it).
void install();
} // namespace TestHosts
