#pragma once

#include "platform/web_cookie.h"

#include <QList>
#include <QString>
#include <optional>

// The cookies a web-engine profile saved on disk in an earlier run, read from
// the profile's cookie database before the engine opens it. Names, domains,
// paths, expiry and whether there is a value; the values themselves are never
// read. The database uses Chromium's layout (times in microseconds since
// 1601-01-01 UTC).
namespace PersistedCookies {

// The database of a profile's storage folder ("Network/Cookies" in newer
// engines, "Cookies" before), or an empty text when there is none.
QString databaseIn(const QString &profileFolder);

// The saved cookies: empty when the profile has no database yet; none when the
// database exists but cannot be read (then only the engine can tell).
std::optional<QList<WebCookie>> read(const QString &profileFolder);

} // namespace PersistedCookies
