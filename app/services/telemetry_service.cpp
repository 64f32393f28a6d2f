/*
 * Turns errors into redacted documents in the cloud error log. Toolkit messages come in through
 * toolkitMessageHandler and escaped coroutine errors through reportUnhandledAsync; both end in
 * reportError, which checks that a user is signed in, drops recent repeats, builds the document
 * with the breadcrumb trail and leaves the write to a coroutine nobody waits for. The trail and
 * the table of last sent times have no lock, so messages from other threads are queued to the
 * application's thread first. init must run before toolkit messages or coroutine errors are
 * caught; direct calls of reportError work without it.
 */
#include "services/telemetry_service.h"

#include "base/detached.h"
#include "core/local_clock.h"
#include "core/report_platform.h"
#include "platform/cloud_app.h"
#include "platform/cloud_documents.h"
#include "platform/native_services.h"
#include "services/session_identity.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QRegularExpression>
#include <QThread>

#include <cstdio>

namespace {

const QString kStartBreadcrumb = QStringLiteral("Aplikasi dimulai (Telemetry aktif)");

// Set by init to the handler that was active before; while it is null, toolkitMessageHandler
// prints the message itself.
QtMessageHandler g_previousHandler = nullptr;
bool g_handlerInstalled = false;
// Set while this thread is reporting a message, so a critical message logged by the reporting code
// is passed on but not reported again. Being per thread, it does not suppress messages that other
// threads log meanwhile.
thread_local bool t_inHandler = false;

std::string toUtf8String(const QString &text) { return text.toStdString(); }

QString firstLine(const QString &text) { return text.section(QLatin1Char('\n'), 0, 0); }

// The strings in the context are plain pointers owned by the caller of the handler, so they are
// copied into QStrings here; the report may run later, after they are gone.
void reportToolkitMessage(const QMessageLogContext &context, const QString &message)
{
    QString stack;
    if (context.function || context.file)
        stack = QStringLiteral("at %1 (%2:%3)")
                    .arg(QString::fromUtf8(context.function ? context.function : "?"),
                         QString::fromUtf8(context.file ? context.file : "?"))
                    .arg(context.line);
    const QString library = QString::fromUtf8(context.category ? context.category : "");
    auto report = [message, stack, library] {
        TelemetryService::instance().reportError(message, stack, QStringLiteral("native_framework_error"),
                                                 QStringLiteral("error"),
                                                 {{QStringLiteral("library"), library},
                                                  {QStringLiteral("summary"), firstLine(message)}});
    };
    // Messages may come from the toolkit's own threads; the service lives on
    // the interface thread.
    QCoreApplication *app = QCoreApplication::instance();
    // A queued call does not make the logging thread wait. Without an application object there is
    // no event loop to queue to, so the report runs directly.
    if (app && QThread::currentThread() != app->thread())
        QMetaObject::invokeMethod(app, report, Qt::QueuedConnection);
    else
        report();
}

void toolkitMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Lower message types are not reported, but they still reach the previous handler or stderr
    // below.
    if ((type == QtCriticalMsg || type == QtFatalMsg) && !t_inHandler) {
        t_inHandler = true;
        reportToolkitMessage(context, message);
        t_inHandler = false;
    }
    if (g_previousHandler) {
        g_previousHandler(type, context, message);
    } else {
        const QString line = qFormatLogMessage(type, context, message);
        // Flushed at once, because Qt ends the process after a fatal message has been handled.
        std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
        std::fflush(stderr);
    }
}

QString variantText(const QVariant &value)
{
    // Besides invalid and null values, types that QVariant cannot turn into text, such as maps,
    // also end up as an empty string.
    if (!value.isValid() || value.isNull())
        return QString();
    return value.toString();
}

// Both parameters are taken by value and live in the coroutine's frame: reportError drops the task
// and returns while the write may still be running, and the shared pointer keeps the document
// store alive until then.
QCoro::Task<void> writeRecord(std::shared_ptr<CloudDocuments> documents, DocumentData record)
{
    try {
        co_await documents->addDocument(QString::fromLatin1(TelemetryService::kCollection), std::move(record));
    } catch (...) {
        // A lost record is acceptable; telemetry must not report itself.
    }
}

} // namespace

TelemetryService &TelemetryService::instance()
{
    static TelemetryService service;
    return service;
}

void TelemetryService::init()
{
    // A second installation would return toolkitMessageHandler as its own predecessor, and each
    // message would then call itself without end.
    if (m_initialized)
        return;
    m_initialized = true;
    g_previousHandler = qInstallMessageHandler(toolkitMessageHandler);
    g_handlerInstalled = true;
    zq::setAsyncErrorHandler([](std::exception_ptr error) { instance().reportUnhandledAsync(error); });
    leaveBreadcrumb(kStartBreadcrumb, QStringLiteral("lifecycle"));
}

void TelemetryService::leaveBreadcrumb(const QString &message, const QString &category)
{
    try {
        // Redacted on entry, so recentBreadcrumbs never hands out the raw message. The 21st crumb
        // pushes out the oldest.
        m_breadcrumbs.append({sanitizeData(message), category, zq::localNow()});
        while (m_breadcrumbs.size() > kMaxBreadcrumbs)
            m_breadcrumbs.removeFirst();
    } catch (...) {
    }
}

void TelemetryService::reportError(const QString &error, const QString &stack, const QString &context,
                                   const QString &severity, const TelemetryExtra &extra)
{
    try {
        NativeServices &services = NativeServices::instance();
        // The checks for an app, a user and a store come before the repeat table is touched: an
        // error dropped while signed out does not hold back the same error after sign-in.
        if (!services.cloudApp || !services.cloudApp->hasDefaultApp())
            return;
        const std::optional<CloudUser> user = SessionIdentity::cloudUser();
        if (!user)
            return;
        std::shared_ptr<CloudDocuments> documents = services.cloudDocuments;
        if (!documents)
            return;

        // Redaction comes before the length cuts below; a credential cut in half might be too
        // short for its pattern and stay readable. It also comes before the signature, so errors
        // that differ only in a redacted token count as the same.
        const QString errorText = sanitizeData(error);
        const QString stackText = sanitizeData(stack);
        const QString signature = computeErrorSignature(errorText, context, stackText);

        const QDateTime now = zq::localNow();
        const auto last = m_lastSent.constFind(signature);
        // The window runs from the last record sent, not from the last attempt: after one at 0 ms,
        // a repeat at 119999 ms is dropped and one at 120000 ms is sent. An error that never stops
        // is thus still recorded about every two minutes.
        if (last != m_lastSent.cend() && last->msecsTo(now) < kRepeatWindowMs)
            return;
        // Noted before the write starts, so a failed write is not tried again within the window.
        m_lastSent.insert(signature, now);
        // Keeps the table from growing with each new error. The entry just added has age 0 and
        // stays.
        m_lastSent.removeIf([&](const auto &entry) { return entry.value().msecsTo(now) > kRepeatWindowMs; });

        DocumentData crumbs = DocumentData::array();
        for (const Breadcrumb &b : std::as_const(m_breadcrumbs))
            crumbs.push_back(DocumentData{{"message", toUtf8String(b.message)},
                                          {"category", toUtf8String(b.category)},
                                          {"timestamp", toUtf8String(zq::isoLocal(b.timestamp))}});
        DocumentData extras = DocumentData::object();
        // Values are converted to text and then redacted; a key that occurs twice keeps its last
        // value.
        for (const auto &e : extra)
            extras[toUtf8String(e.first)] = toUtf8String(sanitizeData(variantText(e.second)));

        DocumentData record = DocumentData::object();
        record["error"] = toUtf8String(errorText.left(kMaxErrorLength));
        record["context"] = toUtf8String(sanitizeData(context).left(kMaxContextLength));
        // A severity other than "critical" is stored as "error", so the log holds just these two
        // values.
        record["severity"] = severity == QLatin1String("critical") ? "critical" : "error";
        record["stackTrace"] = toUtf8String(stackText.left(kMaxStackLength));
        record["breadcrumbs"] = std::move(crumbs);
        record["extra"] = std::move(extras);
        record["userId"] = toUtf8String(user->uid);
        record["userEmail"] = toUtf8String(maskEmail(user->email));
        record["platform"] = toUtf8String(ReportPlatform::name());
        record["deviceTimestamp"] = toUtf8String(zq::isoLocal(now));
        record["createdAt"] = CloudDocuments::serverTimestamp();

        // The returned task is dropped on purpose; the coroutine goes on by itself and swallows
        // its own errors.
        writeRecord(std::move(documents), std::move(record));
    } catch (...) {
        // Logged at debug level, because a critical message would come back here through
        // toolkitMessageHandler.
        qDebug() << "[Telemetry] Error not recorded";
    }
}

void TelemetryService::reportUnhandledAsync(std::exception_ptr error)
{
    const QString text = describeException(error);
    reportError(text, QString(), QStringLiteral("unhandled_async_error"), QStringLiteral("critical"));
    // The warning level keeps toolkitMessageHandler from reporting the same error a second time.
    // reportError redacts its own copy, so the text is redacted separately for the log.
    qWarning().noquote() << "[Telemetry] Unhandled asynchronous error:" << sanitizeData(text);
}

QString TelemetryService::sanitizeData(const QString &text)
{
    if (text.isEmpty())
        return text;
    const auto ci = QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption;
    static const QRegularExpression bearer(QStringLiteral("bearer\\s+[a-zA-Z0-9_\\-\\.]+"), ci);
    static const QRegularExpression secret(
        QStringLiteral("(password|secret|apiKey|api_key|token|access_token|refreshToken)[\"':\\s=]+[^,\\s\\n}]+"), ci);
    static const QRegularExpression cookie(QStringLiteral("(SID|HSID|SSID|APISID|SAPISID)=[^;\\s]+"), ci);
    // Needs at least five characters after the name, so "code: 404" stays readable while "code:
    // AB12CD" is replaced.
    static const QRegularExpression code(QStringLiteral("(voucher|code)[\"':\\s=]+[a-zA-Z0-9\\-_]{5,20}"), ci);
    // Google's own credentials, which pages write without a name before them:
    // OAuth access tokens, signed tokens (JWT), authorization codes, the
    // hashed session header and API keys.
    static const QRegularExpression accessToken(QStringLiteral("\\bya29\\.[A-Za-z0-9_\\-.]+"));
    static const QRegularExpression signedToken(
        QStringLiteral("\\beyJ[A-Za-z0-9_\\-]{4,}\\.[A-Za-z0-9_\\-]{4,}\\.[A-Za-z0-9_\\-]*"));
    // The lookbehind keeps a longer number that ends in 4, such as the start of "14/2", from being
    // taken for a code.
    static const QRegularExpression authCode(QStringLiteral("(?<![A-Za-z0-9])4/[0-9][A-Za-z0-9_\\-]{10,}"));
    static const QRegularExpression sessionHash(QStringLiteral("\\b(SAPISID\\w*HASH)\\s+[^\\s,;\"']+"), ci);
    static const QRegularExpression apiKey(QStringLiteral("\\bAIza[A-Za-z0-9_\\-]{30,}"));
    // Addresses in any script, and with the at sign written as a JavaScript
    // escape or an HTML character reference.
    static const QRegularExpression email(
        QStringLiteral("[\\p{L}\\p{M}\\p{N}.!#$%&'*+/=?^_`{|}~-]+"
                       "(?:@|\\\\u0040|&#0*64;|&#x0*40;)"
                       "[\\p{L}\\p{M}\\p{N}.-]+\\.[\\p{L}\\p{M}]{2,}"),
        ci);

    // The replacements run one after another on the same text, each seeing the result of those
    // before. Names are kept for diagnosis: "token=abc123" becomes "token: "[REDACTED]"", where
    // the value ends at a comma, white space or closing brace.
    QString out = text;
    out.replace(bearer, QStringLiteral("Bearer [REDACTED_TOKEN]"));
    out.replace(secret, QStringLiteral("\\1: \"[REDACTED]\""));
    out.replace(cookie, QStringLiteral("\\1=[REDACTED_COOKIE]"));
    out.replace(code, QStringLiteral("\\1: \"[REDACTED_CODE]\""));
    out.replace(accessToken, QStringLiteral("[REDACTED_TOKEN]"));
    out.replace(signedToken, QStringLiteral("[REDACTED_TOKEN]"));
    out.replace(authCode, QStringLiteral("[REDACTED_CODE]"));
    out.replace(sessionHash, QStringLiteral("\\1 [REDACTED]"));
    out.replace(apiKey, QStringLiteral("[REDACTED_KEY]"));
    out.replace(email, QStringLiteral("[REDACTED_EMAIL]"));
    return out;
}

// Keeps the domain and hides the local part: "sample" becomes "s***e", and a part of one or two
// characters becomes "*", since its first and last letters would give it away. The number of stars
// is fixed, so the length does not show. Text without an at sign gives an empty string.
QString TelemetryService::maskEmail(const QString &email)
{
    if (email.isEmpty() || !email.contains(QLatin1Char('@')))
        return QString();
    const QStringList parts = email.split(QLatin1Char('@'));
    const QString local = parts.at(0);
    const QString domain = parts.at(1);
    if (local.size() <= 2)
        return QStringLiteral("*@") + domain;
    return local.front() + QStringLiteral("***") + local.back() + QLatin1Char('@') + domain;
}

// Identifies an error by its text, its context and the first three non-blank stack lines, so
// differences deeper in the stack do not make a new error. Severity and extra values play no part.
QString TelemetryService::computeErrorSignature(const QString &errorText, const QString &context,
                                                const QString &stackText)
{
    QStringList kept;
    for (const QString &line : stackText.split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty())
            continue;
        kept << line;
        if (kept.size() == 3)
            break;
    }
    // Error "boom" in context "sync" with stack lines a, b, c and d gives "boom::sync::a|b|c". The
    // hash only shortens this to a key of fixed length.
    const QString source = errorText.trimmed() + QStringLiteral("::") + context + QStringLiteral("::")
        + kept.join(QLatin1Char('|'));
    return QString::fromLatin1(QCryptographicHash::hash(source.toUtf8(), QCryptographicHash::Md5).toHex());
}

void TelemetryService::resetForTests()
{
    TelemetryService &t = instance();
    t.m_initialized = false;
    t.m_breadcrumbs.clear();
    t.m_lastSent.clear();
    // Only undone if init installed it; otherwise the null in g_previousHandler would replace a
    // handler set by someone else with Qt's default.
    if (g_handlerInstalled) {
        qInstallMessageHandler(g_previousHandler);
        g_previousHandler = nullptr;
        g_handlerInstalled = false;
    }
    zq::setAsyncErrorHandler(nullptr);
}
