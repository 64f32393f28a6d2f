#include "core/http_client.h"

#include "base/async.h"
#include "core/build_config.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace {

QNetworkAccessManager *manager()
{
    // Owned by the application object so it goes before the event loop does.
    static QPointer<QNetworkAccessManager> nam;
    if (!nam) {
        nam = new QNetworkAccessManager(QCoreApplication::instance());
        nam->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }
    return nam;
}

struct DeleteLater {
    void operator()(QObject *o) const
    {
        if (o)
            o->deleteLater();
    }
};

} // namespace

QByteArray HttpResponse::header(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request)
{
    HttpResponse out;
    if (!BuildConfig::isAcceptableServiceUrl(request.url)) {
        out.error = HttpResponse::Error::InvalidUrl;
        out.errorText = QStringLiteral("refused address");
        co_return out;
    }

    QNetworkRequest req(request.url);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    req.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    req.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    for (const auto &h : std::as_const(request.headers))
        req.setRawHeader(h.first, h.second);

    std::unique_ptr<QNetworkReply, DeleteLater> reply(
        request.body.isEmpty() && request.method == "GET"
            ? manager()->get(req)
            : manager()->sendCustomRequest(req, request.method, request.body));
    QNetworkReply *r = reply.get();

    // A reply past the caller's limit is stopped as soon as it says so or
    // grows past it, not read to its end.
    const qint64 limit = std::max<qint64>(0, request.maxBodyBytes);
    auto received = std::make_shared<QByteArray>();
    auto tooLarge = std::make_shared<bool>(false);
    if (limit > 0) {
        QObject::connect(r, &QNetworkReply::metaDataChanged, r, [r, limit, tooLarge] {
            const QVariant declared = r->header(QNetworkRequest::ContentLengthHeader);
            if (!*tooLarge && declared.isValid() && declared.toLongLong() > limit) {
                *tooLarge = true;
                r->abort();
            }
        });
        QObject::connect(r, &QNetworkReply::readyRead, r, [r, limit, received, tooLarge] {
            if (*tooLarge)
                return;
            received->append(r->read(limit + 1 - received->size()));
            if (received->size() > limit) {
                *tooLarge = true;
                r->abort();
            }
        });
    }

    // One deadline for the whole exchange, not the toolkit's inactivity limit.
    auto timedOut = std::make_shared<bool>(false);
    // The timer may end this coroutine from inside its own signal: delete it later.
    std::unique_ptr<QTimer, DeleteLater> deadline(new QTimer);
    deadline->setSingleShot(true);
    QObject::connect(deadline.get(), &QTimer::timeout, r, [r, timedOut] {
        *timedOut = true;
        r->abort();
    });
    deadline->start(std::max(0, request.timeoutMs));
    if (!r->isFinished()) {
        const QPointer<QNetworkReply> alive(r);
        // The deadline aborts the reply, which finishes it; the reply going
        // with its manager, or quitting, ends the wait too.
        const zq::WaitEnd end = co_await zq::waitForSignal(r, &QNetworkReply::finished);
        if (end == zq::WaitEnd::OwnerGone) {
            if (alive)
                r->abort();
            else
                (void)reply.release();
            out.error = HttpResponse::Error::Network;
            out.errorText = QStringLiteral("request abandoned");
            co_return out;
        }
    }
    deadline->stop();

    if (*tooLarge) {
        out.error = HttpResponse::Error::TooLarge;
        out.status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        out.errorText = QStringLiteral("reply larger than %1 bytes").arg(limit);
        co_return out;
    }
    if (*timedOut) {
        out.error = HttpResponse::Error::Timeout;
        out.errorText = QStringLiteral("deadline of %1 ms passed").arg(request.timeoutMs);
        co_return out;
    }
    const QVariant status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        out.error = HttpResponse::Error::Network;
        out.errorText = r->errorString();
        co_return out;
    }
    out.status = status.toInt();
    out.headers = r->rawHeaderPairs();
    if (out.status >= 300 && out.status < 400) {
        out.error = HttpResponse::Error::Redirect;
        out.location = request.url.resolved(QUrl(QString::fromUtf8(r->rawHeader("Location"))));
        out.errorText = QStringLiteral("redirect not followed");
        co_return out;
    }
    if (limit > 0) {
        received->append(r->read(limit + 1 - received->size()));
        if (received->size() > limit) {
            out.error = HttpResponse::Error::TooLarge;
            out.errorText = QStringLiteral("reply larger than %1 bytes").arg(limit);
            co_return out;
        }
        out.body = std::move(*received);
    } else {
        out.body = r->readAll();
    }
    co_return out;
}

QCoro::Task<HttpResponse> HttpClient::get(QUrl url, HttpHeaders headers, int timeoutMs, qint64 maxBodyBytes)
{
    HttpRequest r;
    r.method = "GET";
    r.url = std::move(url);
    r.headers = std::move(headers);
    r.timeoutMs = timeoutMs;
    r.maxBodyBytes = maxBodyBytes;
    return send(std::move(r));
}

QCoro::Task<HttpResponse> HttpClient::post(QUrl url, QByteArray body, HttpHeaders headers, int timeoutMs,
                                           qint64 maxBodyBytes)
{
    HttpRequest r;
    r.method = "POST";
    r.url = std::move(url);
    r.body = std::move(body);
    r.headers = std::move(headers);
    r.timeoutMs = timeoutMs;
    r.maxBodyBytes = maxBodyBytes;
    return send(std::move(r));
}

QUrl HttpClient::endpoint(const QUrl &base, const QString &path)
{
    if (!BuildConfig::isAcceptableServiceUrl(base))
        return {};
    QUrl url = base;
    QString basePath = base.path();
    while (basePath.endsWith(QLatin1Char('/')))
        basePath.chop(1);
    url.setPath(basePath + (path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path));
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

QByteArray HttpClient::formBody(const QList<QPair<QString, QString>> &fields)
{
    QByteArray out;
    for (const auto &f : fields) {
        if (!out.isEmpty())
            out += '&';
        out += QUrl::toPercentEncoding(f.first) + '=' + QUrl::toPercentEncoding(f.second);
    }
    return out;
}
