#include "services/update/package_download.h"

#include "base/async.h"
#include "services/update/update_errors.h"

#include <QCryptographicHash>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <memory>

namespace {

constexpr qint64 kPieceBytes = 256 * 1024;

struct LaterDeleter {
    void operator()(QObject *object) const
    {
        if (object)
            object->deleteLater();
    }
};

bool isRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// One wait's limit: the request's own, or what is left of the whole
// download's when that is shorter. A timer may fire a little early, so the
// wait says which of the two bounded it rather than asking the clock after.
struct WaitLimit {
    int ms;
    bool byDeadline;
};

WaitLimit waitLimit(const QDeadlineTimer &deadline, int requestMs)
{
    const qint64 left = deadline.remainingTime(); // -1: no deadline
    if (left >= 0 && left < requestMs)
        return {int(left), true};
    return {requestMs, false};
}

// What the reply did while one wait ran.
enum class ReplyWake { Ready, TimedOut, Gone };

// Waits until the reply has news (headers, data or its end), at most limitMs.
QCoro::Task<ReplyWake> waitForReply(QNetworkReply *reply, int limitMs)
{
    auto latch = std::make_unique<zq::Latch>();
    zq::Latch *l = latch.get();
    QObject::connect(reply, &QNetworkReply::metaDataChanged, l, [l] { l->fire(); });
    QObject::connect(reply, &QIODevice::readyRead, l, [l] { l->fire(); });
    QObject::connect(reply, &QNetworkReply::finished, l, [l] { l->fire(); });
    const zq::WaitEnd end = co_await l->wait(limitMs, reply);
    if (end == zq::WaitEnd::Signalled)
        co_return ReplyWake::Ready;
    co_return end == zq::WaitEnd::TimedOut ? ReplyWake::TimedOut : ReplyWake::Gone;
}

QNetworkRequest packageRequest(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Asking for identity also keeps the toolkit from decompressing.
    request.setRawHeader("accept-encoding", "identity");
    return request;
}

[[noreturn]] void throwLimit() { throw UpdateHttpError("Update download exceeded its limit"); }

} // namespace

PackageDownload::ReplyHead PackageDownload::ReplyHead::of(const QNetworkReply &reply)
{
    ReplyHead head;
    head.status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    head.location = reply.rawHeader("Location");
    head.contentType = reply.rawHeader("Content-Type");
    head.contentLength = reply.header(QNetworkRequest::ContentLengthHeader);
    return head;
}

PackageDownload::Step PackageDownload::stepFor(const QUrl &current, const ReplyHead &head, int redirects,
                                               qint64 maxBytes, const TrustedUpdateAddress::Predicate &isTrusted)
{
    const int status = head.status.toInt();
    Step step;
    if (isRedirectStatus(status)) {
        if (head.location.isEmpty() || redirects >= kMaxRedirects)
            throw UpdateHttpError("Invalid update redirect");
        const QUrl next = current.resolved(QUrl::fromEncoded(head.location));
        if (!isTrusted || !isTrusted(next))
            throw UpdateHttpError("Untrusted update redirect");
        step.redirect = next;
        return step;
    }
    if (head.contentLength.isValid())
        step.declaredLength = head.contentLength.toLongLong();
    const QByteArray mediaType = head.contentType.split(';').value(0).trimmed().toLower();
    if (status != 200 || step.declaredLength > maxBytes || mediaType == "text/html")
        throw UpdateHttpError("Update download was rejected");
    return step;
}

QCoro::Task<PackageDownload::Result> PackageDownload::run(QUrl url, QFile *out, Limits limits,
                                                          TrustedUpdateAddress::Predicate isTrusted,
                                                          std::function<void(double)> onProgress)
{
    std::unique_ptr<QNetworkAccessManager, LaterDeleter> manager(new QNetworkAccessManager);
    manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    std::unique_ptr<QNetworkReply, LaterDeleter> reply;
    // The client closes at once however this ends, ending any open connection.
    struct Closer {
        std::unique_ptr<QNetworkReply, LaterDeleter> *reply;
        ~Closer()
        {
            if (*reply && !(*reply)->isFinished())
                (*reply)->abort();
        }
    } closer{&reply};

    // Requests and redirects: at most kMaxRedirects are followed.
    QUrl current = url;
    int redirects = 0;
    qint64 declaredLength = -1;
    for (;;) {
        if (limits.deadline.hasExpired())
            throwLimit();
        reply.reset(manager->get(packageRequest(current)));
        reply->setReadBufferSize(kPieceBytes * 4);
        QNetworkReply *r = reply.get();
        while (!r->isFinished() && !r->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
            const WaitLimit limit = waitLimit(limits.deadline, limits.requestTimeoutMs);
            const ReplyWake wake = co_await waitForReply(r, limit.ms);
            if (wake == ReplyWake::Gone)
                throw OwnerGoneError();
            if (wake == ReplyWake::TimedOut) {
                if (limit.byDeadline || limits.deadline.hasExpired())
                    throwLimit();
                throw TimeoutError();
            }
        }
        const ReplyHead head = ReplyHead::of(*r);
        if (!head.status.isValid())
            throw UpdateNetworkError(r->errorString().toStdString());
        const Step step = stepFor(current, head, redirects, limits.maxBytes, isTrusted);
        if (!step.redirect) {
            declaredLength = step.declaredLength;
            break;
        }
        current = *step.redirect;
        ++redirects;
        r->abort();
    }

    QNetworkReply *r = reply.get();
    Result result;
    result.declaredLength = declaredLength;

    // The body, piece by piece: counted, checked, written and hashed.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray piece(kPieceBytes, Qt::Uninitialized);
    for (;;) {
        if (r->bytesAvailable() > 0) {
            const qint64 n = r->read(piece.data(), piece.size());
            if (n <= 0)
                continue;
            result.received += n;
            if (result.received > limits.maxBytes || limits.deadline.hasExpired())
                throwLimit();
            if (out->write(piece.constData(), n) != n)
                throw UpdateFileSystemError("cannot write the partial download");
            hash.addData(QByteArrayView(piece.constData(), n));
            if (result.declaredLength > 0 && onProgress)
                onProgress(double(result.received) / double(result.declaredLength));
            continue;
        }
        if (r->isFinished())
            break;
        const WaitLimit limit = waitLimit(limits.deadline, limits.requestTimeoutMs);
        const ReplyWake wake = co_await waitForReply(r, limit.ms);
        if (wake == ReplyWake::Gone)
            throw OwnerGoneError();
        if (wake == ReplyWake::TimedOut) {
            if (limit.byDeadline || limits.deadline.hasExpired())
                throwLimit();
            throw TimeoutError(); // the body went silent
        }
    }
    if (r->error() != QNetworkReply::NoError) {
        // A body cut short of its declared length is a damaged package.
        if (result.declaredLength >= 0 && result.received < result.declaredLength)
            throw UpdateFormatError("Update package integrity check failed");
        throw UpdateNetworkError(r->errorString().toStdString());
    }
    result.sha256 = QString::fromLatin1(hash.result().toHex());
    co_return result;
}
