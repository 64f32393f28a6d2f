#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    HttpHeaders headers; // sent as given, in this order
    QByteArray body;
    int timeoutMs = 10000; // the whole exchange: connect, send, wait, read
    // The most body bytes the caller takes; a longer reply is stopped and
    // fails with TooLarge. 0: no limit (the caller bounds it otherwise).
    qint64 maxBodyBytes = 0;
};

struct HttpResponse {
    enum class Error {
        None,       // a final reply arrived; see status
        InvalidUrl, // not https on 443, nor plain http to a loopback address
        Timeout,    // the deadline passed; the exchange was aborted
        Redirect,   // a 3xx; never followed (see location)
        Network,    // no reply: refused, reset, TLS, DNS ...
        TooLarge,   // the body passed the request's maxBodyBytes; reading stopped
    };
    Error error = Error::None;
    int status = 0;
    QByteArray body;
    HttpHeaders headers;
    QUrl location;     // target of a 3xx
    QString errorText; // for logs

    bool ok() const { return error == Error::None && status >= 200 && status < 300; }
    QByteArray header(const QByteArray &name) const;
};

// The one way this application talks HTTP to the outside. Every exchange has
// one deadline for the whole of it, redirects are never followed (a 3xx is a
// failure, so no header, least of all a bearer token, reaches another host),
// no cookies or cache are used, and only https (or http to loopback) is
// accepted. Never throws.
class HttpClient {
public:
    // The reply limit of the maker's service and of the report functions:
    // their answers are small JSON documents.
    static constexpr qint64 kServiceReplyLimit = 1024 * 1024;

    static QCoro::Task<HttpResponse> send(HttpRequest request);
    static QCoro::Task<HttpResponse> get(QUrl url, HttpHeaders headers, int timeoutMs, qint64 maxBodyBytes = 0);
    static QCoro::Task<HttpResponse> post(QUrl url, QByteArray body, HttpHeaders headers, int timeoutMs,
                                          qint64 maxBodyBytes = 0);

    // `path` appended to the base address's path ("https://h/v1" + "/x").
    // Invalid when the base is not an acceptable service address.
    static QUrl endpoint(const QUrl &base, const QString &path);

    // application/x-www-form-urlencoded, UTF-8, fields in the given order.
    static QByteArray formBody(const QList<QPair<QString, QString>> &fields);
};
