/*
 * Turns a failure into a JSON report, posts it to a backend function and hands back the short
 * reference found in the reply. send() first looks for a reference already kept for the failure's
 * event, then has payload() build the body, asks for a token and posts. Whatever goes wrong on the
 * way, the caller sees only an empty result. The kept references and both time limits sit in one
 * process-wide state, which the test hooks reset or adjust.
 */
#include "services/diagnostic_report_service.h"

#include "base/async.h"
#include "base/bounded_json.h"
#include "core/build_config.h"
#include "core/http_client.h"
#include "services/auth_failure_reporter.h"
#include "services/session_identity.h"
#include "services/telemetry_service.h"

#include <QDebug>
#include <QRegularExpression>

namespace {

struct ReportState {
    QList<QPair<QString, QString>> sentReferences; // event id -> reference, oldest first
    int tokenLimitMs = DiagnosticReportService::kTokenLimitMs;
    int exchangeLimitMs = DiagnosticReportService::kExchangeLimitMs;
};

// Built on first use and accessed without a lock, so callers have to stay on one thread.
ReportState &reportState()
{
    static ReportState s;
    return s;
}

std::optional<QString> rememberedReference(const QString &eventId)
{
    for (const auto &entry : std::as_const(reportState().sentReferences))
        if (entry.first == eventId)
            return entry.second;
    return std::nullopt;
}

void remember(const QString &eventId, const QString &reference)
{
    auto &refs = reportState().sentReferences;
    // Makes room before appending, so the list stays within 100 entries: the 101st reference
    // pushes out the oldest, and a report for that forgotten event would be posted again.
    if (refs.size() >= DiagnosticReportService::kMaxRemembered)
        refs.removeFirst();
    refs.append({eventId, reference});
}

std::string utf8(const QString &text) { return text.toStdString(); }

} // namespace

nlohmann::ordered_json DiagnosticReportService::payload(const QString &code, const std::optional<RoomFailure> &failure,
                                                        const DiagnosticFlags &flags,
                                                        const std::optional<QString> &page, const QString &stage)
{
    nlohmann::ordered_json report = nlohmann::ordered_json::object();
    // A given failure supplies both code and stage; the arguments of those names count only
    // without one.
    const auto base = AuthFailureReporter::payload(failure ? failure->code : code, failure ? failure->stage : stage);
    for (const auto &field : base) {
        // Goes out as the number 2, while the other base fields go as strings. The ordered object
        // keeps it at its place in the sequence.
        if (field.first == QLatin1String("schema_version"))
            report["schema_version"] = 2;
        else
            report[utf8(field.first)] = utf8(field.second);
    }
    if (failure) {
        // Assigning by key lets metadata replace a base field of the same name; page, flags and
        // breadcrumbs, set further down, would replace metadata in the same way.
        const nlohmann::ordered_json metadata = failure->metadata();
        for (const auto &item : metadata.items())
            report[item.key()] = item.value();
    }
    report["page"] = utf8(safePage(page));
    nlohmann::ordered_json flagMap = nlohmann::ordered_json::object();
    for (const auto &flag : flags)
        flagMap[utf8(flag.first)] = flag.second;
    report["flags"] = std::move(flagMap);
    // Made an array explicitly, so that a report without breadcrumbs carries [] and not null.
    nlohmann::ordered_json crumbs = nlohmann::ordered_json::array();
    for (const Breadcrumb &b : TelemetryService::instance().recentBreadcrumbs())
        crumbs.push_back({{"message", utf8(TelemetryService::sanitizeData(b.message))},
                          {"category", utf8(AuthFailureReporter::sanitize(b.category))}});
    report["breadcrumbs"] = std::move(crumbs);
    return report;
}

// The parameters are values because the coroutine can outlive the call expression: references to a
// caller's temporaries would dangle after the first suspension.
QCoro::Task<std::optional<QString>> DiagnosticReportService::send(QString code, std::optional<RoomFailure> failure,
                                                                  DiagnosticFlags flags,
                                                                  std::optional<QString> page, QString stage)
{
    if (failure) {
        if (auto known = rememberedReference(failure->eventId))
            co_return known;
    }
    try {
        // Built before the first suspension, so the breadcrumbs are those present at the call and
        // not ones added while the token is awaited.
        const QByteArray body = QByteArray::fromStdString(payload(code, failure, flags, page, stage).dump());

        std::optional<QString> token;
        try {
            // Two optionals are nested here: the outer one is empty on a timeout, the inner one
            // when there is no token. Either way the post follows, with its own limit on top of
            // this one (2000 ms, then 8000 ms by default).
            if (auto t = co_await zq::withTimeout(currentToken(), reportState().tokenLimitMs))
                token = *t;
        } catch (...) {
            // No token is no error: the report goes without authorization.
        }

        HttpHeaders headers{{"Content-Type", "application/json"}};
        if (token && !token->isEmpty())
            headers.append({"Authorization", "Bearer " + token->toUtf8()});
        const QUrl url = HttpClient::endpoint(BuildConfig::instance().functionsBase, QString::fromLatin1(kPath));
        const HttpResponse response =
            co_await HttpClient::post(url, body, headers, reportState().exchangeLimitMs, HttpClient::kServiceReplyLimit);
        if (response.error != HttpResponse::Error::None || response.status != 200) {
            qDebug().noquote() << "[DiagnosticReport] Not accepted:" << response.status << response.errorText;
            co_return std::nullopt;
        }
        const auto reply = zq::parseBoundedJson(response.body);
        if (!reply.is_object())
            co_return std::nullopt;
        const auto ref = reply.find("ref");
        // The type check has to come first, because get<std::string>() throws on a number or null.
        if (ref == reply.end() || !ref->is_string())
            co_return std::nullopt;
        const QString reference = QString::fromStdString(ref->get<std::string>());
        if (!isReference(reference))
            co_return std::nullopt;
        // Kept only once accepted, so a failed attempt can be repeated. Without a failure there is
        // no event id to keep it under, and a later call posts again.
        if (failure)
            remember(failure->eventId, reference);
        co_return reference;
    } catch (...) {
        qDebug() << "[DiagnosticReport] Report failed";
    }
    co_return std::nullopt;
}

// Assembles a new address from chosen parts instead of cutting pieces out of the old one, so a
// user name or password in front of the host is left behind too. The path "/a/x%40y/token=1" comes
// out as "/a/REDACTED/REDACTED".
QString DiagnosticReportService::safePage(const std::optional<QString> &address)
{
    const QString unknown = QStringLiteral("unknown");
    // A missing address becomes an empty URL, which is not valid and so ends as "unknown".
    const QUrl url(address.value_or(QString()), QUrl::TolerantMode);
    if (!url.isValid())
        return unknown;
    const QString scheme = url.scheme().toLower();
    const QString host = url.host();
    if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) || host.isEmpty())
        return unknown;

    // The word must be followed directly by "=" or ":", so "token=1" matches and "tokens" does
    // not.
    static const QRegularExpression secretWord(QStringLiteral("(token|password|secret|SID)[=:]"),
                                               QRegularExpression::CaseInsensitiveOption);
    // Split while still encoded: a "%2F" inside a segment would otherwise turn into a separator.
    const QString path = url.path(QUrl::FullyEncoded);
    const QString rest = path.startsWith(QLatin1Char('/')) ? path.mid(1) : path;
    QStringList segments;
    if (!rest.isEmpty()) {
        for (const QString &raw : rest.split(QLatin1Char('/'))) {
            // Decoded for the check, so that "%40" is recognised as "@"; segments that pass are
            // encoded again.
            const QString segment = QUrl::fromPercentEncoding(raw.toUtf8());
            if (segment.contains(QLatin1Char('@')) || secretWord.match(segment).hasMatch())
                segments << QStringLiteral("REDACTED");
            else
                segments << QString::fromLatin1(QUrl::toPercentEncoding(segment, "!~*'()"));
        }
    }

    QString out = scheme + QStringLiteral("://");
    // host() gives an IPv6 address without its brackets, and they are needed again before a port:
    // "::1" becomes "[::1]".
    out += host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    const int defaultPort = scheme == QLatin1String("https") ? 443 : 80;
    // port() is -1 when the address names none. Port 80 is dropped for http but kept for https.
    if (url.port() != -1 && url.port() != defaultPort)
        out += QLatin1Char(':') + QString::number(url.port());
    if (path.startsWith(QLatin1Char('/')))
        out += QLatin1Char('/');
    out += segments.join(QLatin1Char('/'));
    return out;
}

// Not a coroutine itself; it passes on the task, which send() awaits under its token limit.
QCoro::Task<std::optional<QString>> DiagnosticReportService::currentToken()
{
    return SessionIdentity::cloudIdToken();
}

// The pattern is anchored at both ends: "ZQ-00A1F9" passes, while lower-case digits, a seventh
// digit or surrounding text fail.
bool DiagnosticReportService::isReference(const QString &text)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("ZQ-[0-9A-F]{6}")));
    return pattern.match(text).hasMatch();
}

void DiagnosticReportService::resetForTests() { reportState() = ReportState{}; }

void DiagnosticReportService::setLimitsForTests(int tokenLimitMs, int exchangeLimitMs)
{
    reportState().tokenLimitMs = tokenLimitMs;
    reportState().exchangeLimitMs = exchangeLimitMs;
}
