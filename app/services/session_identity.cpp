#include "services/session_identity.h"

#include "platform/cloud_app.h"
#include "platform/native_services.h"

namespace {
SessionIdentity::Provider &provider()
{
    static SessionIdentity::Provider p;
    return p;
}

bool hasCloudApp()
{
    const auto app = NativeServices::instance().cloudApp;
    return app && app->hasDefaultApp();
}

std::optional<CloudUser> directCloudUser()
{
    const auto auth = NativeServices::instance().cloudAuth;
    if (!hasCloudApp() || !auth)
        return std::nullopt;
    auto user = auth->currentUser();
    if (!user || user->isAnonymous)
        return std::nullopt;
    return user;
}
} // namespace

std::optional<CloudUser> SessionIdentity::cloudUser()
{
    if (provider().cloudUser)
        return provider().cloudUser();
    return directCloudUser();
}

std::optional<QString> SessionIdentity::webSessionUid()
{
    if (provider().webSessionUid)
        return provider().webSessionUid();
    return std::nullopt;
}

QCoro::Task<std::optional<QString>> SessionIdentity::cloudIdToken()
{
    // The token belongs to the cloud app's own user, whatever the account
    // service's sign-out mark says.
    if (!directCloudUser())
        co_return std::nullopt;
    const auto auth = NativeServices::instance().cloudAuth;
    co_return co_await auth->idToken(false);
}

void SessionIdentity::setProvider(Provider p) { provider() = std::move(p); }

void SessionIdentity::reset() { provider() = Provider{}; }
