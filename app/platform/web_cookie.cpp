/*
 * Decides whether a cookie goes with a request: it must not have expired, a secure one needs
 * https, and both host and path must match.
 */
#include "platform/web_cookie.h"

bool WebCookie::domainMatches(const QString &cookieDomain, const QString &rawHost)
{
    const QString host = rawHost.toLower();
    QString domain = cookieDomain.toLower();
    if (domain.isEmpty() || host.isEmpty())
        return false;
    if (!domain.startsWith(QLatin1Char('.')))
        return host == domain; // host-only
    // ".shop.test" matches "shop.test" and "a.shop.test", but not "myshop.test", because the
    // suffix test puts the dot back.
    domain.remove(0, 1);
    return host == domain || host.endsWith(QLatin1Char('.') + domain);
}

bool WebCookie::pathMatches(const QString &cookiePath, const QString &rawRequestPath)
{
    const QString requestPath = rawRequestPath.isEmpty() ? QStringLiteral("/") : rawRequestPath;
    const QString path = cookiePath.isEmpty() ? QStringLiteral("/") : cookiePath;
    if (requestPath == path)
        return true;
    if (!requestPath.startsWith(path))
        return false;
    // The request path is longer than path here, so at() stays in range: "/docs" covers "/docs/a"
    // but not "/docsearch".
    return path.endsWith(QLatin1Char('/')) || requestPath.at(path.size()) == QLatin1Char('/');
}

bool WebCookie::appliesTo(const QUrl &url, const QDateTime &now) const
{
    if (expiry.isValid() && expiry <= now)
        return false;
    if (secure && url.scheme().toLower() != QLatin1String("https"))
        return false;
    return domainMatches(domain, url.host()) && pathMatches(path, url.path());
}
