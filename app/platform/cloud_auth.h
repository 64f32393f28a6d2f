#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// The signed-in account of the cloud authentication service, as it reports it.
struct CloudUser {
    QString uid;
    QString email;
    QString displayName;
    QString photoUrl;
    bool isAnonymous = false;
};

// Cloud authentication (Firebase Authentication). Only what the reporting
// services need so far; the account service adds sign-in and sign-out.
class CloudAuth {
public:
    virtual ~CloudAuth() = default;

    // The user the authentication service holds now, anonymous ones included.
    virtual std::optional<CloudUser> currentUser() const = 0;

    // The current user's ID token as the service hands it out; nullopt
    // without a user. Throws when the service fails.
    virtual QCoro::Task<std::optional<QString>> idToken(bool forceRefresh = false) = 0;
};
