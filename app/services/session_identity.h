#pragma once

#include "platform/cloud_auth.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

// Who is signed in, for services that only need to know (telemetry, reports).
// The account service owns the answer and installs its own provider; until it
// does, the cloud authentication service is asked directly.
class SessionIdentity {
public:
    struct Provider {
        // The signed-in cloud account user, absent while a sign-out is in force.
        std::function<std::optional<CloudUser>()> cloudUser;
        // The uid ("web_" + e-mail) of a user known only through the web session.
        std::function<std::optional<QString>()> webSessionUid;
    };

    // A non-anonymous cloud account user of the default cloud app, or absent.
    static std::optional<CloudUser> cloudUser();
    static std::optional<QString> webSessionUid();

    // The ID token of the default app's current cloud user, without forcing a
    // refresh; absent without a cloud app or user. Throws when the service fails.
    static QCoro::Task<std::optional<QString>> cloudIdToken();

    static void setProvider(Provider provider);
    static void reset();
};
