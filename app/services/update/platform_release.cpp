#include "services/update/platform_release.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

// The first of two members that is present and not null.
const DocumentData *firstPresent(const DocumentData &entry, const char *name, const char *alternative)
{
    for (const char *key : {name, alternative}) {
        auto it = entry.find(key);
        if (it != entry.end() && !it->is_null())
            return &*it;
    }
    return nullptr;
}

int installerProtocolOf(const DocumentData &entry)
{
    auto it = entry.find("installer_protocol");
    if (it == entry.end())
        return 0;
    const DocumentData &value = *it;
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // Truncated; a value no int holds counts as absent.
        if (!std::isfinite(d) || d >= double(std::numeric_limits<int>::max()) + 1.0
            || d <= double(std::numeric_limits<int>::min()) - 1.0)
            return 0;
        return int(std::trunc(d));
    }
    const std::optional<QString> text = PlatformRelease::textForm(value);
    if (!text)
        return 0;
    const std::optional<qint64> n = PlatformRelease::parseDecimal(*text);
    if (!n || *n > std::numeric_limits<int>::max() || *n < std::numeric_limits<int>::min())
        return 0;
    return int(*n);
}

} // namespace

std::optional<qint64> PlatformRelease::parseDecimal(const QString &text)
{
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    if (!decimal.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10); // fails on overflow instead of wrapping
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<QString> PlatformRelease::textForm(const DocumentData &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_number() || value.is_boolean())
        return QString::fromStdString(value.dump());
    return std::nullopt;
}

bool PlatformRelease::isSha256(const QString &text)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{64}$"));
    return hex.match(text).hasMatch();
}

QString PlatformRelease::extensionOf(const QUrl &url)
{
    const QString path = url.path().toLower();
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot < slash)
        return QString();
    return path.mid(dot);
}

std::optional<PlatformRelease> PlatformRelease::parse(const DocumentData &data,
                                                      const TrustedUpdateAddress::Predicate &isTrusted)
{
    try {
        if (!data.is_object())
            return std::nullopt;
        const DocumentData *entry = nullptr;
        auto platforms = data.find("platforms");
        if (platforms != data.end() && platforms->is_object()) {
            auto it = platforms->find("macos");
            if (it != platforms->end())
                entry = &*it;
        } else {
            auto it = data.find("macos");
            if (it != data.end())
                entry = &*it;
        }
        if (!entry || !entry->is_object())
            return std::nullopt;

        const DocumentData *buildValue = firstPresent(*entry, "build", "latest_version_code");
        const DocumentData *urlValue = firstPresent(*entry, "url", "apk_url");
        const DocumentData *versionValue = firstPresent(*entry, "version", "latest_version");
        if (!buildValue || !urlValue || !versionValue)
            return std::nullopt;
        const std::optional<QString> buildText = textForm(*buildValue);
        const std::optional<qint64> build = buildText ? parseDecimal(*buildText) : std::nullopt;
        if (!build || *build <= 0 || !urlValue->is_string() || !versionValue->is_string())
            return std::nullopt;
        PlatformRelease release;
        release.build = *build;
        release.version = QString::fromStdString(versionValue->get<std::string>());
        if (release.version.isEmpty())
            return std::nullopt;

        release.url = QUrl(QString::fromStdString(urlValue->get<std::string>()), QUrl::StrictMode);
        if (!release.url.isValid() || !isTrusted || !isTrusted(release.url))
            return std::nullopt;
        const QString extension = extensionOf(release.url);
        if (extension != QLatin1String(".dmg") && extension != QLatin1String(".pkg")
            && extension != QLatin1String(".zip"))
            return std::nullopt;

        auto sha = entry->find("sha256");
        if (sha != entry->end() && sha->is_string()) {
            const QString digest = QString::fromStdString(sha->get<std::string>());
            if (isSha256(digest))
                release.sha256 = digest;
        }
        release.installerProtocol = installerProtocolOf(*entry);
        release.notes = QString::fromLatin1(kDefaultNotes);
        for (const char *key : {"notes", "release_notes"}) {
            auto it = entry->find(key);
            if (it != entry->end() && it->is_string()) {
                release.notes = QString::fromStdString(it->get<std::string>());
                break;
            }
        }
        return release;
    } catch (...) {
        return std::nullopt;
    }
}
