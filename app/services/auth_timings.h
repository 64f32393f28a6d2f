#pragma once

// How long the account service waits for each step. Tests shorten them.
struct AuthTimings {
    int restoreMs = 15000;            // a whole session restore
    int storeOpenMs = 2000;           // opening the preferences store
    int explicitSignOutMs = 15000;    // the cloud sign-out of a remembered sign-out
    int cloudUserWaitMs = 1200;       // the cloud SDK reporting a user it restored itself
    int chainWaitMs = 15000;          // pending sign-in changes before a silent sign-in
    int silentSignInMs = 4000;        // Google's silent sign-in
    int tokenReadMs = 4000;           // reading the account's tokens
    int credentialSignInMs = 5000;    // the cloud sign-in with the Google credential
    int cachedUserReadMs = 2000;      // the cached record of a restored cloud user
    int streamCachedReadMs = 5000;    // the cached record in the user stream
    int signOutMs = 15000;            // what the caller of a sign-out waits
    int deletionMs = 300000;          // a whole account deletion
    int cleanupStepMs = 15000;        // one sign-out of Google or the cloud during the clean-up
};
