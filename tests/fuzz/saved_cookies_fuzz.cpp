// The cookie database a web-engine profile saved in an earlier run
// ("Network/Cookies", SQLite in Chromium's layout), read at the first cookie
// question before the engine opens it, and the cookie view it fills.
//
// The input is the database file.
//
// Properties: the reader never touches the file (same bytes, nothing new
// beside it); a sound database (SQLite's own check passes) reads the same
// twice and gives one cookie per row of the cookies table; every cookie it
// gives has a path, and the cookie view it fills answers for the notebook and
// accounts origins only with cookies that apply to them, none twice.

#include "core/build_config.h"
#include "fuzz_support.h"
#include "persisted_cookies.h"
#include "platform/cookie_view.h"

#include <QDir>
#include <QFile>
#include <sqlite3.h>

#include <algorithm>

namespace {

QString describe(const WebCookie &c)
{
    return c.name + QLatin1Char('|') + c.domain + QLatin1Char('|') + c.path + QLatin1Char('|')
           + c.expiry.toString(Qt::ISODateWithMs);
}

// The first value SQLite answers to `sql` on the file, opened as the reader
// opens it; none when it answers nothing.
std::optional<QByteArray> answer(const QString &path, const char *sql)
{
    const QByteArray address = "file:" + QFile::encodeName(path) + "?mode=ro&immutable=1";
    sqlite3 *db = nullptr;
    std::optional<QByteArray> value;
    if (sqlite3_open_v2(address.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
        sqlite3_stmt *query = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &query, nullptr) == SQLITE_OK && sqlite3_step(query) == SQLITE_ROW)
            value = QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(query, 0)),
                               sqlite3_column_bytes(query, 0));
        sqlite3_finalize(query);
    }
    sqlite3_close_v2(db);
    return value;
}

bool same(const std::optional<QList<WebCookie>> &a, const std::optional<QList<WebCookie>> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    if (!a)
        return true;
    if (a->size() != b->size())
        return false;
    for (qsizetype i = 0; i < a->size(); ++i) {
        const WebCookie &x = a->at(i);
        const WebCookie &y = b->at(i);
        if (!x.sameCookie(y) || x.expiry != y.expiry || x.secure != y.secure || x.hasValue != y.hasValue)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::ensureApplication(Fuzz::AppKind::core);
    const QString profile = QDir(Fuzz::scratchFolder()).filePath(QStringLiteral("saved_cookies_profile"));
    QDir(profile).removeRecursively();
    QDir().mkpath(profile + QStringLiteral("/Network"));
    const QString database = profile + QStringLiteral("/Network/Cookies");
    const QByteArray bytes = Fuzz::bytes(data, size);
    {
        QFile file(database);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            Fuzz::fail("the database can be laid out", file.errorString());
    }

    FUZZ_CHECK(PersistedCookies::databaseIn(profile) == database, PersistedCookies::databaseIn(profile));
    const std::optional<QList<WebCookie>> saved = PersistedCookies::read(profile);
    // SQLite's answers on a damaged file may differ from one read to the
    // next (it reads cells past a short page); a sound one reads the same.
    const bool sound = answer(database, "PRAGMA integrity_check") == QByteArray("ok");
    const std::optional<QList<WebCookie>> again = PersistedCookies::read(profile);
    FUZZ_CHECK(!sound || same(saved, again), QStringLiteral("%1 then %2 cookies")
                                                 .arg(saved ? saved->size() : -1)
                                                 .arg(again ? again->size() : -1));
    {
        QFile file(database);
        FUZZ_CHECK(file.open(QIODevice::ReadOnly) && file.readAll() == bytes, QStringLiteral("the database changed"));
    }
    const QStringList beside = QDir(profile + QStringLiteral("/Network")).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    FUZZ_CHECK(beside == QStringList{QStringLiteral("Cookies")}, beside.join(QLatin1Char(',')));
    if (!saved)
        return 0;

    if (sound) {
        // The table, as the reader goes through it, not one of its indexes.
        const std::optional<QByteArray> rows = answer(database, "SELECT count(*) FROM cookies NOT INDEXED");
        FUZZ_CHECK(rows && rows->toLongLong() == saved->size(),
                   QString::fromLatin1(rows.value_or("-")) + QLatin1Char('/') + QString::number(saved->size()));
    }
    for (const WebCookie &c : *saved)
        FUZZ_CHECK(!c.path.isEmpty(), describe(c));

    // As the web-view platform fills its view at the first cookie question.
    CookieView view;
    for (const WebCookie &c : *saved)
        view.upsert(c);
    view.markRead();
    const QList<WebCookie> all = view.all();
    for (qsizetype i = 0; i < all.size(); ++i)
        for (qsizetype j = i + 1; j < all.size(); ++j)
            FUZZ_CHECK(!all[i].sameCookie(all[j]), describe(all[i]));
    const BuildConfig &config = BuildConfig::instance();
    for (const QString &host : {config.notebookHost, config.accountsHost}) {
        QUrl origin;
        origin.setScheme(QStringLiteral("https"));
        origin.setHost(host);
        origin.setPath(QStringLiteral("/"));
        const std::optional<QList<WebCookie>> sent = view.cookiesFor(origin);
        FUZZ_CHECK(sent.has_value(), host);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (const WebCookie &c : *sent) {
            FUZZ_CHECK(WebCookie::domainMatches(c.domain, host) && WebCookie::pathMatches(c.path, QStringLiteral("/")),
                       describe(c));
            FUZZ_CHECK(!c.expiry.isValid() || c.expiry > now.addSecs(-60), describe(c));
            FUZZ_CHECK(std::any_of(all.begin(), all.end(), [&](const WebCookie &k) { return k.sameCookie(c); }),
                       describe(c));
        }
    }
    return 0;
}
