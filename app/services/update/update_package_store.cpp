#include "services/update/update_package_store.h"

#include "core/private_storage.h"
#include "services/update/package_download.h"
#include "services/update/platform_release.h"
#include "services/update/update_errors.h"
#include "services/update/update_files.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace {

bool processRuns(qint64 pid)
{
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// Sets the store's busy flag for as long as it lives.
struct BusyFlag {
    bool &flag;
    explicit BusyFlag(bool &f) : flag(f) { flag = true; }
    ~BusyFlag() { flag = false; }
};

} // namespace

UpdatePackageStore::UpdatePackageStore(Options options) : m_options(std::move(options)) {}

QString UpdatePackageStore::packagePrefix(const QString &platform)
{
    return QStringLiteral("Zarqelin_%1_%2_").arg(platform, QString::fromLatin1(kVariant));
}

QString UpdatePackageStore::targetName(const QString &platform, qint64 build, const QString &sha256,
                                       const QString &extension)
{
    return packagePrefix(platform) + QString::number(build) + QLatin1Char('_') + sha256.toLower() + extension.toLower();
}

QString UpdatePackageStore::partialPath(const QString &target, qint64 processId)
{
    return target + QLatin1Char('.') + QString::number(processId) + QStringLiteral(".partial");
}

QCoro::Task<QString> UpdatePackageStore::digest(QString file) { return UpdateFiles::sha256Of(std::move(file)); }

QCoro::Task<bool> UpdatePackageStore::verified(QString file, QString sha256)
{
    if (!PlatformRelease::isSha256(sha256) || !UpdateFiles::isPlainFile(file))
        co_return false;
    const qint64 size = QFileInfo(file).size();
    if (size < m_options.minBytes || size > m_options.maxBytes)
        co_return false;
    try {
        const QString actual = co_await digest(file);
        co_return actual == sha256.toLower();
    } catch (...) {
        co_return false;
    }
}

void UpdatePackageStore::removeStalePartials() const
{
    static const QRegularExpression partial(QStringLiteral("^Zarqelin_.*\\.([0-9]{1,10})\\.partial$"));
    const qint64 own = QCoreApplication::applicationPid();
    const QStringList names = QDir(m_options.directory).entryList(QDir::Files | QDir::System | QDir::Hidden);
    for (const QString &name : names) {
        const QRegularExpressionMatch m = partial.match(name);
        if (!m.hasMatch())
            continue;
        const qint64 pid = m.captured(1).toLongLong();
        if (pid == own || !processRuns(pid))
            UpdateFiles::removeEntry(QDir(m_options.directory).filePath(name));
    }
}

QCoro::Task<QString> UpdatePackageStore::obtain(qint64 build, QString sha256, std::function<void(double)> onProgress,
                                                QString platform, QUrl url)
{
    if (m_busy)
        throw UpdateStateError("An update download is already running");
    static const QRegularExpression platformName(QStringLiteral("^[a-z0-9_]+$"));
    if (!m_options.isTrusted || !m_options.isTrusted(url) || build <= 0 || !PlatformRelease::isSha256(sha256)
        || !platformName.match(platform + QLatin1String(kVariant)).hasMatch())
        throw UpdateFormatError("Invalid update package");
    const QString extension = PlatformRelease::extensionOf(url);
    if (extension != QLatin1String(".apk") && extension != QLatin1String(".dmg") && extension != QLatin1String(".exe"))
        throw UpdateFormatError("Unsupported update package format");

    BusyFlag busy(m_busy);
    auto progress = [&onProgress](double fraction) {
        if (onProgress)
            onProgress(fraction);
    };
    const QDir directory(m_options.directory);
    if (m_options.directory.isEmpty() || !PrivateStorage::secureFolder(m_options.directory))
        throw UpdateFileSystemError("the updates folder cannot be made, or is not the user's own");
    const QString target = directory.filePath(targetName(platform, build, sha256, extension));
    const QString prefix = packagePrefix(platform);

    const bool alreadyThere = co_await verified(target, sha256);
    if (alreadyThere) {
        prune(prefix, target);
        progress(1.0);
        co_return target;
    }

    const QString partial = partialPath(target, QCoreApplication::applicationPid());
    // Whatever happens below, no partial file stays.
    struct PartialCleanup {
        QString path;
        ~PartialCleanup() { UpdateFiles::removeEntry(path); }
    } cleanup{partial};
    removeStalePartials();
    UpdateFiles::removeEntry(partial);

    PackageDownload::Limits limits;
    limits.maxBytes = m_options.maxBytes;
    limits.requestTimeoutMs = m_options.requestTimeoutMs;
    limits.deadline = QDeadlineTimer(m_options.totalTimeoutMs);
    std::unique_ptr<QFile> file = UpdateFiles::createExclusive(partial);
    if (!file)
        throw UpdateFileSystemError("the partial download cannot be created");
    PackageDownload::Result result;
    {
        // Named first: GCC 12 mishandles a temporary converted into a
        // coroutine's by-value std::function parameter.
        std::function<void(double)> report = progress;
        TrustedUpdateAddress::Predicate trust = m_options.isTrusted;
        result = co_await PackageDownload::run(url, file.get(), limits, std::move(trust), std::move(report));
    }
    const bool flushed = file->flush() && ::fsync(file->handle()) == 0;
    file->close();
    if (!flushed)
        throw UpdateFileSystemError("the partial download cannot be written");

    if ((result.declaredLength >= 0 && result.received != result.declaredLength) || result.received < m_options.minBytes
        || result.received > m_options.maxBytes || result.sha256 != sha256.toLower())
        throw UpdateFormatError("Update package integrity check failed");

    // A damaged file (or a link) under the target name goes; the same package
    // left there meanwhile by another run stays, and the partial goes.
    bool leftByAnother = false;
    if (UpdateFiles::exists(target)) {
        leftByAnother = co_await verified(target, sha256);
        if (!leftByAnother)
            UpdateFiles::removeEntry(target);
    }
    if (!leftByAnother) {
        if (::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) != 0)
            throw UpdateFileSystemError("the package cannot be moved into place");
    }
    prune(prefix, target);
    progress(1.0);
    co_return target;
}

void UpdatePackageStore::prune(const QString &prefix, const QString &keep)
{
    try {
        const QDir directory(m_options.directory);
        std::optional<QString> pending;
        const QString record = directory.filePath(QString::fromLatin1(kPendingRecord));
        if (UpdateFiles::exists(record)) {
            const std::optional<QByteArray> read = PrivateStorage::readOwnFile(record, 1024 * 1024);
            if (!read)
                return;
            const QByteArray &bytes = *read;
            const auto json = nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
            if (!json.is_object())
                return;
            auto package = json.find("package");
            if (package != json.end() && !package->is_null()) {
                if (!package->is_string())
                    return;
                pending = QString::fromStdString(package->get<std::string>());
            }
        }

        static const QRegularExpression packageName(QStringLiteral("_[0-9]+_[a-f0-9]{64}\\.(apk|dmg|exe)$"));
        struct Candidate {
            QString path;
            QDateTime modified;
        };
        std::vector<Candidate> candidates;
        const QFileInfoList entries = directory.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
        for (const QFileInfo &entry : entries) {
            const QString path = entry.absoluteFilePath();
            if (!entry.fileName().startsWith(prefix) || !packageName.match(path).hasMatch()
                || !UpdateFiles::isPlainFile(path))
                continue;
            if (UpdateFiles::samePath(path, keep) || (pending && UpdateFiles::samePath(path, *pending)))
                continue;
            candidates.push_back({path, entry.lastModified()});
        }
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const Candidate &a, const Candidate &b) { return a.modified > b.modified; });
        for (size_t i = 1; i < candidates.size(); ++i)
            UpdateFiles::removeEntry(candidates[i].path); // a failure moves on to the next
    } catch (...) {
        // Pruning never fails its caller.
    }
}
