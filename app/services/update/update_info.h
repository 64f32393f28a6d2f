#pragma once

#include <QString>

#include <optional>

struct PlatformRelease;

// The release being downloaded or installed; changed by copying.
struct UpdateInfo {
    QString version;
    qint64 build = 0;
    QString url;
    QString notes;
    QString sha256;
    bool isDownloaded = false;
    std::optional<QString> localFilePath;
    int installerProtocol = 0;
    std::optional<double> progress; // 0..1; none until the first report

    static UpdateInfo fromRelease(const PlatformRelease &release);

    // isDownloaded and localFilePath keep their values unless given; progress
    // always takes the given value (none when not given).
    UpdateInfo copyWith(std::optional<bool> isDownloaded = std::nullopt,
                        std::optional<QString> localFilePath = std::nullopt,
                        std::optional<double> progress = std::nullopt) const;

    // Downloaded with a file to install.
    bool isReady() const { return isDownloaded && localFilePath.has_value(); }

    bool operator==(const UpdateInfo &) const = default;
};
