#pragma once

#include "services/auth_timings.h"

// The account service's limits shortened for tests; a test that is about one
// limit sets that one itself.
inline AuthTimings fastAuthTimings()
{
    AuthTimings t;
    t.restoreMs = 3000;
    t.storeOpenMs = 300;
    t.explicitSignOutMs = 1000;
    t.cloudUserWaitMs = 40;
    t.chainWaitMs = 1000;
    t.silentSignInMs = 300;
    t.tokenReadMs = 300;
    t.credentialSignInMs = 300;
    t.cachedUserReadMs = 300;
    t.streamCachedReadMs = 300;
    t.signOutMs = 2000;
    t.deletionMs = 3000;
    t.cleanupStepMs = 300;
    return t;
}
