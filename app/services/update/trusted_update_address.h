#pragma once

#include <QStringList>
#include <QUrl>

#include <functional>

// Where release packages may come from. The hosts are those compiled into the
// build: no environment variable, preference or development configuration
// file widens them, so nothing outside the build can point the updater at
// another server.
namespace TrustedUpdateAddress {

using Predicate = std::function<bool(const QUrl &)>;

// The build's trusted hosts, lower case.
const QStringList &buildHosts();

// https, no user information, port 443 (given or implied) and a host that is
// exactly one of `hosts`.
bool isTrusted(const QUrl &url, const QStringList &hosts);

// isTrusted with the build's hosts.
bool isTrustedUpdateAddress(const QUrl &url);

} // namespace TrustedUpdateAddress
