#pragma once

#include "platform/cloud_auth.h"

// A cloud authentication service with a settable user and a token read that
// can be slow, fail or hang.
class FakeCloudAuth : public CloudAuth {
public:
    std::optional<CloudUser> user;
    QString token = QStringLiteral("test-id-token");
    int tokenDelayMs = 0;
    bool failToken = false;
    bool hangToken = false;
    QList<bool> tokenCalls; // forceRefresh of each call

    std::optional<CloudUser> currentUser() const override { return user; }
    QCoro::Task<std::optional<QString>> idToken(bool forceRefresh = false) override;

    void signIn(QString uid, QString email)
    {
        user = CloudUser{std::move(uid), std::move(email), QStringLiteral("Test User"), QString(), false};
    }
};
