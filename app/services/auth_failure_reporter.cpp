/*
 * Sends small form-encoded failure reports and forgets them. The version and build start as
 * "unknown" and are replaced once loadAppVersion() succeeds, so it should run before the first
 * report that needs them. reportOnce() filters repeats through a set kept for the run and passes
 * the rest to report(), which builds the fields and posts them without waiting.
 */
#include "services/auth_failure_reporter.h"

#include "base/async.h"
#include "core/build_config.h"
#include "core/http_client.h"
#include "core/report_platform.h"
#include "platform/app_info.h"
#include "platform/native_services.h"

#include <QDebug>
#include <QRegularExpression>
#include <QSet>

namespace {
QString g_version = QStringLiteral("unknown");
QString g_build = QStringLiteral("unknown");

QSet<QString> &sentThisRun()
{
    static QSet<QString> keys;
    return keys;
}

QCoro::Task<void> post(QByteArray body)
{
    const QUrl url = HttpClient::endpoint(BuildConfig::instance().functionsBase,
                                          QString::fromLatin1(AuthFailureReporter::kPath));
    const HttpHeaders headers{{"Content-Type", "application/x-www-form-urlencoded; charset=utf-8"}};
    // The outcome is of no interest: nothing is retried.
    co_await HttpClient::post(url, std::move(body), headers, AuthFailureReporter::kReportTimeoutMs,
                              HttpClient::kServiceReplyLimit);
}
} // namespace

QCoro::Task<void> AuthFailureReporter::loadAppVersion()
{
    try {
        std::shared_ptr<AppInfo> info = NativeServices::instance().appInfo;
        if (!info)
            co_return;
        const auto v = co_await zq::withTimeout(info->load(), kVersionLoadLimitMs);
        // Nothing came within the limit: both values stay as they were.
        if (!v)
            co_return;
        g_version = sanitize(v->version);
        g_build = sanitize(v->buildNumber);
    } catch (...) {
        qDebug() << "[AuthFailureReporter] Version not loaded";
    }
}

QString AuthFailureReporter::appVersion() { return g_version; }
QString AuthFailureReporter::buildNumber() { return g_build; }

QString AuthFailureReporter::sanitize(const QString &value)
{
    // Whole-text match: "$" alone would also accept a trailing line feed.
    static const QRegularExpression safe(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-zA-Z0-9_.:-]{1,80}")));
    // An empty text fails as well, since at least one character is required. "1.2.3" passes
    // unchanged, while "1.2.3+4" becomes "unknown" as a whole because of the plus sign; nothing is
    // cut out or shortened.
    return safe.match(value).hasMatch() ? value : QStringLiteral("unknown");
}

AuthFailureReporter::Fields AuthFailureReporter::payload(const QString &code, const QString &stage)
{
    // A list of pairs keeps this order in the form body. Version and build were sanitised when
    // they were stored.
    return {
        {QStringLiteral("platform"), ReportPlatform::label()},
        {QStringLiteral("stage"), sanitize(stage)},
        {QStringLiteral("code"), sanitize(code)},
        {QStringLiteral("category"), QStringLiteral("webview")},
        {QStringLiteral("appVersion"), g_version},
        {QStringLiteral("buildNumber"), g_build},
        {QStringLiteral("edition"), QStringLiteral("standard")},
        {QStringLiteral("schema_version"), QStringLiteral("2")},
    };
}

void AuthFailureReporter::reportOnce(const QString &code, const QString &stage)
{
    // Built from the sanitised values, so two different codes that both fail the check share one
    // key, and only the first is sent. The bar is not an allowed character, so stage and code
    // can't run into each other.
    const QString key = sanitize(stage) + QLatin1Char('|') + sanitize(code);
    if (sentThisRun().contains(key))
        return;
    // Marked before sending: a failed post still counts as sent. Direct calls of report() neither
    // check nor fill this set.
    sentThisRun().insert(key);
    report(code, stage);
}

void AuthFailureReporter::report(const QString &code, const QString &stage)
{
    post(HttpClient::formBody(payload(code, stage)));
}

void AuthFailureReporter::resetForTests()
{
    g_version = QStringLiteral("unknown");
    g_build = QStringLiteral("unknown");
    sentThisRun().clear();
}
