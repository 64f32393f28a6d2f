#include "services/update/trusted_update_address.h"

#include "core/build_config.h"

namespace TrustedUpdateAddress {

const QStringList &buildHosts()
{
    // BuildConfig::compiled(), never instance(): the override file must not
    // reach this list.
    static const QStringList hosts = BuildConfig::compiled().trustedUpdateHosts;
    return hosts;
}

bool isTrusted(const QUrl &url, const QStringList &hosts)
{
    if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        return false;
    if (!url.userInfo().isEmpty() || url.authority().contains(QLatin1Char('@')))
        return false;
    if (url.port(443) != 443)
        return false;
    const QString host = url.host().toLower();
    return !host.isEmpty() && hosts.contains(host);
}

bool isTrustedUpdateAddress(const QUrl &url) { return isTrusted(url, buildHosts()); }

} // namespace TrustedUpdateAddress
