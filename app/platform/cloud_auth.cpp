/*
 * Builds the service's errors and gives each listener the current user before joining it to the
 * shared m_changes stream, which notifyAuthStateChanged feeds.
 */
#include "platform/cloud_auth.h"

CloudAuthError::CloudAuthError(const QString &code, const QString &message)
    : std::runtime_error(QStringLiteral("[firebase_auth/%1] %2").arg(code, message).toStdString()), m_code(code)
{
}

CloudAuthError CloudAuthError::requiresRecentLogin()
{
    return CloudAuthError(QStringLiteral("requires-recent-login"),
                          QStringLiteral("This operation is sensitive and requires recent authentication. "
                                         "Log in again before retrying this request."));
}

zq::Stream<std::optional<CloudUser>> CloudAuth::authStateChanges()
{
    // Held weakly, so a stream kept by a caller does not keep the service alive; listening after
    // the service has gone reports no user once.
    std::weak_ptr<CloudAuth> weak = weak_from_this();
    return zq::Stream<std::optional<CloudUser>>(
        [weak](zq::Sink<std::optional<CloudUser>> sink) -> zq::Stream<std::optional<CloudUser>>::Release {
            const std::shared_ptr<CloudAuth> self = weak.lock();
            if (!self) {
                sink.add(std::nullopt);
                return {};
            }
            sink.add(self->currentUser());
            auto inner = std::make_shared<zq::Subscription>(self->m_changes->stream().listen(
                [sink](const std::optional<CloudUser> &user) { sink.add(user); }));
            // The release function owns the inner subscription, so the forwarding lasts until the
            // listener is released.
            return [inner] { return inner->cancel(); };
        });
}

void CloudAuth::notifyAuthStateChanged() { m_changes->add(currentUser()); }
