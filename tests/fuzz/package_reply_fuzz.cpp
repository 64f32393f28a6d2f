// The heads of the replies an update package download meets: status lines
// and header fields, a redirect chain ending in the package, as the HTTP
// stack hands them to the download.
//
// The input is one reply head after another, each a status line
// ("HTTP/1.1 302 Found") and "Name: value" lines, heads apart by an empty
// line. The download starts at the trusted address of a macOS package; a
// head that the HTTP stack itself would refuse (no status, a field without a
// name) ends the chain there.
//
// Properties: reading a head fails only with the download's own refusal; a
// redirect is followed only for 301, 302, 303, 307 and 308, at most five
// times, to the Location resolved against the address asked, and only when
// that is https on port 443, without user information, on one of the
// build's trusted hosts; a body is read only from a 200 reply that declares
// no more than the largest package and is no HTML page; the same head gives
// the same answer.

#include "fuzz_support.h"
#include "services/update/package_download.h"
#include "services/update/trusted_update_address.h"
#include "services/update/update_errors.h"
#include "services/update/update_package_store.h"

#include <QNetworkReply>

namespace {

// A reply that holds only a head, filled in as the HTTP stack fills a real
// one: a field given again is joined to the first with ", ", and Location
// keeps the last one given.
class HeadOnlyReply : public QNetworkReply {
public:
    HeadOnlyReply(std::optional<int> status, const QList<QPair<QByteArray, QByteArray>> &fields)
    {
        if (status)
            setAttribute(QNetworkRequest::HttpStatusCodeAttribute, *status);
        for (const auto &[name, value] : fields) {
            QByteArray joined = rawHeader(name);
            if (name.compare("location", Qt::CaseInsensitive) == 0)
                joined.clear();
            if (!joined.isEmpty())
                joined += name.compare("set-cookie", Qt::CaseInsensitive) == 0 ? "\n" : ", ";
            joined += value;
            setRawHeader(name, joined);
        }
        setOpenMode(QIODevice::ReadOnly);
        setFinished(true);
    }
    void abort() override {}

protected:
    qint64 readData(char *, qint64) override { return -1; }
};

struct Head {
    std::optional<int> status;
    QList<QPair<QByteArray, QByteArray>> fields;
    bool refusedByStack = false;
};

bool isToken(const QByteArray &name)
{
    static const QByteArray separators("()<>@,;:\\\"/[]?={}");
    if (name.isEmpty())
        return false;
    for (const char c : name)
        if (uchar(c) <= 0x20 || uchar(c) >= 0x7f || separators.contains(c))
            return false;
    return true;
}

Head parseHead(const QList<QByteArray> &lines)
{
    Head head;
    const QByteArray &statusLine = lines.first();
    // "HTTP/1.1 200 OK": a version, a space and three digits.
    if (statusLine.startsWith("HTTP/") && statusLine.size() >= 12 && statusLine.at(8) == ' ') {
        bool ok = false;
        const int code = statusLine.mid(9, 3).toInt(&ok);
        if (ok && code >= 100 && code <= 999 && (statusLine.size() == 12 || statusLine.at(12) == ' '))
            head.status = code;
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        const QByteArray name = lines[i].left(colon);
        if (colon < 0 || !isToken(name)) {
            head.refusedByStack = true;
            break;
        }
        head.fields.append({name, lines[i].mid(colon + 1).trimmed()});
    }
    return head;
}

QList<Head> headsOf(const QByteArray &input)
{
    QList<Head> heads;
    QList<QByteArray> lines;
    for (QByteArray line : input.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty()) {
            lines << line;
            continue;
        }
        if (!lines.isEmpty())
            heads << parseHead(lines);
        lines.clear();
    }
    if (!lines.isEmpty())
        heads << parseHead(lines);
    return heads;
}

bool isRedirect(int status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

// What the build's address check promises, checked on the address itself.
bool trustedAddress(const QUrl &url)
{
    return url.isValid() && url.scheme() == QLatin1String("https") && url.userName().isEmpty()
           && url.password().isEmpty() && (url.port() == -1 || url.port() == 443)
           && TrustedUpdateAddress::buildHosts().contains(url.host());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::ensureApplication(Fuzz::AppKind::core);
    const TrustedUpdateAddress::Predicate trusted = [](const QUrl &url) {
        return TrustedUpdateAddress::isTrustedUpdateAddress(url);
    };
    const qint64 maxBytes = UpdatePackageStore::Options().maxBytes;
    QUrl current(QStringLiteral("https://updates.zarqelin.test/releases/macos/Zarqelin_AI-1.4.2.dmg"));
    int redirects = 0;
    for (const Head &parsed : headsOf(Fuzz::bytes(data, size))) {
        if (parsed.refusedByStack)
            return 0;
        const HeadOnlyReply reply(parsed.status, parsed.fields);
        const PackageDownload::ReplyHead head = PackageDownload::ReplyHead::of(reply);
        FUZZ_CHECK(head.status.isValid() == parsed.status.has_value(), QString());
        if (!parsed.status)
            return 0; // the download reports the transport's error
        const int status = *parsed.status;
        const QByteArray mediaType = head.contentType.split(';').value(0).trimmed().toLower();
        const QString context = QString::number(status) + QLatin1Char(' ') + current.toString() + QLatin1Char(' ')
                                + QString::fromLatin1(head.location.toPercentEncoding());
        PackageDownload::Step step;
        try {
            step = PackageDownload::stepFor(current, head, redirects, maxBytes, trusted);
        } catch (const UpdateHttpError &e) {
            const QByteArray why(e.what());
            if (why == "Invalid update redirect") {
                FUZZ_CHECK(isRedirect(status) && (head.location.isEmpty() || redirects >= PackageDownload::kMaxRedirects),
                           context);
            } else if (why == "Untrusted update redirect") {
                FUZZ_CHECK(isRedirect(status) && !trusted(current.resolved(QUrl::fromEncoded(head.location))), context);
            } else {
                FUZZ_CHECK(why == "Update download was rejected", QString::fromLatin1(why));
                FUZZ_CHECK(!isRedirect(status), context);
                FUZZ_CHECK(status != 200 || mediaType == "text/html"
                               || (head.contentLength.isValid() && head.contentLength.toLongLong() > maxBytes),
                           context);
            }
            return 0;
        } catch (const std::exception &e) {
            Fuzz::fail("only the download's refusal", QString::fromUtf8(e.what()));
        }
        const PackageDownload::Step again = PackageDownload::stepFor(current, head, redirects, maxBytes, trusted);
        FUZZ_CHECK(again.redirect == step.redirect && again.declaredLength == step.declaredLength, context);
        if (!step.redirect) {
            FUZZ_CHECK(status == 200 && mediaType != "text/html" && step.declaredLength <= maxBytes, context);
            FUZZ_CHECK(step.declaredLength == (head.contentLength.isValid() ? head.contentLength.toLongLong() : -1),
                       context);
            return 0;
        }
        FUZZ_CHECK(isRedirect(status) && redirects < PackageDownload::kMaxRedirects, context);
        FUZZ_CHECK(*step.redirect == current.resolved(QUrl::fromEncoded(head.location)), context);
        FUZZ_CHECK(trustedAddress(*step.redirect), step.redirect->toString());
        current = *step.redirect;
        ++redirects;
    }
    return 0;
}
