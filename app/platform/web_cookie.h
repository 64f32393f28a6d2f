#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>

// What the application knows of a cookie of the web-view store. The value is
// never kept: only whether there is one.
struct WebCookie {
    QString name;
    QString domain;   // a leading "." marks a domain cookie; otherwise host-only
    QString path = QStringLiteral("/");
    QDateTime expiry; // invalid for a session cookie
    bool secure = false;
    bool hasValue = false;

    // The identity of a cookie in a store: name, domain and path.
    bool sameCookie(const WebCookie &other) const
    {
        return name == other.name && domain.compare(other.domain, Qt::CaseInsensitive) == 0 && path == other.path;
    }

    // The cookie-matching rules for a request to url at time now.
    static bool domainMatches(const QString &cookieDomain, const QString &host);
    static bool pathMatches(const QString &cookiePath, const QString &requestPath);
    bool appliesTo(const QUrl &url, const QDateTime &now) const;
};
