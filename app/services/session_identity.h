#pragma once

#include "platform/cloud_auth.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// Who is signed in, for services that only need to know (telemetry, reports).
// The account service holds the answer.
class SessionIdentity {
public:
    // A non-anonymous cloud account user, absent while a sign-out is in force.
    static std::optional<CloudUser> cloudUser();

    // The ID token of the default app's current cloud user, without forcing a
    // refresh; absent without a cloud app or user. Throws when the service fails.
    static QCoro::Task<std::optional<QString>> cloudIdToken();
};
