// The release document app_config/version as the cloud database hands it
// over, read for the macOS release it offers with the address check the
// update service applies by default (the build's trusted hosts; the fuzz
// build trusts two test hosts).
//
// Properties: the reader never throws; a release it offers has a positive
// build number, a version, a trusted https address of a .dmg, .pkg or .zip
// package, a digest of 64 hexadecimal digits or none; the update record made
// from it carries the same values; the same document gives the same answer.

#include "base/bounded_json.h"
#include "fuzz_support.h"
#include "services/update/platform_release.h"
#include "services/update/trusted_update_address.h"
#include "services/update/update_info.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::ensureApplication(Fuzz::AppKind::core);
    const auto input = zq::parseBoundedJson(std::string_view(reinterpret_cast<const char *>(data), size));
    if (input.is_discarded())
        return -1;
    const QStringList &hosts = TrustedUpdateAddress::buildHosts();
    FUZZ_CHECK(hosts.size() == 2, hosts.join(QLatin1Char(',')));
    const TrustedUpdateAddress::Predicate trusted = [](const QUrl &url) {
        return TrustedUpdateAddress::isTrustedUpdateAddress(url);
    };
    const std::optional<PlatformRelease> release = PlatformRelease::parse(input, trusted);
    const std::optional<PlatformRelease> again = PlatformRelease::parse(input, trusted);
    FUZZ_CHECK(release.has_value() == again.has_value(), QString());
    FUZZ_CHECK(!PlatformRelease::parse(input, TrustedUpdateAddress::Predicate()), QString());
    if (!release)
        return 0;
    FUZZ_CHECK(release->build > 0 && !release->version.isEmpty(), release->version);
    FUZZ_CHECK(release->url.scheme() == QLatin1String("https") && hosts.contains(release->url.host())
                   && release->url.userInfo().isEmpty() && (release->url.port() == -1 || release->url.port() == 443),
               release->url.toString());
    const QString extension = PlatformRelease::extensionOf(release->url);
    FUZZ_CHECK(extension == QLatin1String(".dmg") || extension == QLatin1String(".pkg")
                   || extension == QLatin1String(".zip"),
               extension);
    FUZZ_CHECK(!release->sha256 || PlatformRelease::isSha256(*release->sha256), *release->sha256);
    const UpdateInfo info = UpdateInfo::fromRelease(*release);
    FUZZ_CHECK(info.build == release->build && info.version == release->version
                   && QUrl(info.url) == release->url && !info.isReady(),
               info.url);
    return 0;
}
