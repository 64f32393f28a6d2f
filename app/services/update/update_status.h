#pragma once

// The state of the update service.
enum class UpdateStatus {
    idle,             // nothing to offer
    checking,         // release information being read
    awaitingDownload, // a newer release waits for the user's word on a metered network
    downloading,      // the package is being downloaded and verified
    readyToInstall,   // a verified package is on disk
    installing,       // handed to the installer; the application is about to quit
    error,            // the last download or installation attempt failed
};
