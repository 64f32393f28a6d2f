#include "services/update/update_info.h"

#include "services/update/platform_release.h"

UpdateInfo UpdateInfo::fromRelease(const PlatformRelease &release)
{
    UpdateInfo info;
    info.version = release.version;
    info.build = release.build;
    info.url = release.url.toString();
    info.notes = release.notes;
    info.sha256 = release.sha256.value_or(QString());
    info.installerProtocol = release.installerProtocol;
    return info;
}

UpdateInfo UpdateInfo::copyWith(std::optional<bool> downloaded, std::optional<QString> path,
                                std::optional<double> newProgress) const
{
    UpdateInfo copy = *this;
    if (downloaded)
        copy.isDownloaded = *downloaded;
    if (path)
        copy.localFilePath = std::move(path);
    copy.progress = newProgress;
    return copy;
}
