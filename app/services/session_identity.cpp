#include "services/session_identity.h"

#include "platform/cloud_app.h"
#include "platform/native_services.h"
#include "services/auth_service.h"

std::optional<CloudUser> SessionIdentity::cloudUser()
{
    auto user = AuthService().currentUser();
    if (!user || user->isAnonymous)
        return std::nullopt;
    return user;
}

QCoro::Task<std::optional<QString>> SessionIdentity::cloudIdToken()
{
    // The token belongs to the cloud app's own user, whatever the account
    // service's sign-out mark says.
    const auto app = NativeServices::instance().cloudApp;
    const auto auth = NativeServices::instance().cloudAuth;
    if (!app || !app->hasDefaultApp() || !auth)
        co_return std::nullopt;
    const auto user = auth->currentUser();
    if (!user || user->isAnonymous)
        co_return std::nullopt;
    co_return co_await auth->idToken(false);
}
