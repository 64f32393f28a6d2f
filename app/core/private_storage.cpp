#include "core/private_storage.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t kOwnerFolder = S_IRWXU;
constexpr mode_t kOwnerFile = S_IRUSR | S_IWUSR;
constexpr int kNoLink = O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;

QString absoluteClean(const QString &path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }
QByteArray nativePath(const QString &path) { return QFile::encodeName(absoluteClean(path)); }

void refuse(const QString &path, const char *why)
{
    qWarning().noquote() << "[Storage] Refused" << QDir::toNativeSeparators(absoluteClean(path)) + QLatin1Char(':')
                         << why;
}

// Why an open without following links failed, as the warning says it.
void refuseOpen(const QString &path, int error, bool folder)
{
    struct stat info {};
    if (::lstat(nativePath(path).constData(), &info) == 0 && S_ISLNK(info.st_mode))
        refuse(path, "it is a link");
    else if (error == ENOTDIR && folder)
        refuse(path, "it is not a folder");
    else if (error == EISDIR && !folder)
        refuse(path, "it is a folder");
    else
        refuse(path, "it cannot be opened");
}

// An open descriptor of the expected kind that belongs to this user.
bool isOwn(int fd, const QString &path, bool folder, mode_t *mode = nullptr)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        refuse(path, "it cannot be examined");
        return false;
    }
    if (folder ? !S_ISDIR(info.st_mode) : !S_ISREG(info.st_mode)) {
        refuse(path, folder ? "it is not a folder" : "it is not a plain file");
        return false;
    }
    if (info.st_uid != ::geteuid()) {
        refuse(path, "it belongs to another user");
        return false;
    }
    if (mode)
        *mode = info.st_mode & 07777;
    return true;
}

// Every missing folder on the way, the last one included, made drwx------
// from the start: no moment in which others may enter, whatever the umask.
// Folders that exist are left as they are (a parent may well be a link).
bool makeMissingFolders(const QString &path)
{
    const QString clean = absoluteClean(path);
    const QStringList parts = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString prefix;
    for (const QString &part : parts) {
        prefix += QLatin1Char('/') + part;
        const QByteArray native = QFile::encodeName(prefix);
        struct stat info {};
        if (::stat(native.constData(), &info) == 0)
            continue;
        if (::mkdir(native.constData(), kOwnerFolder) == 0) {
            // A umask that takes the owner's own bits away is undone.
            ::chmod(native.constData(), kOwnerFolder);
            continue;
        }
        if (errno == EEXIST)
            continue; // made meanwhile, or a dangling link: the last step checks
        qWarning().noquote() << "[Storage] Cannot make folder:" << QDir::toNativeSeparators(prefix);
        return false;
    }
    return true;
}

// Opens the folder's entry (not following a link) and checks it; with
// `restrict`, makes it drwx------.
bool checkFolder(const QString &path, bool restrict)
{
    const int fd = PrivateStorage::openOwnFolder(path);
    if (fd < 0)
        return false;
    bool ok = true;
    struct stat info {};
    const bool known = ::fstat(fd, &info) == 0;
    if (restrict && (!known || (info.st_mode & 07777) != kOwnerFolder) && ::fchmod(fd, kOwnerFolder) != 0) {
        qWarning().noquote() << "[Storage] Cannot make private:" << QDir::toNativeSeparators(absoluteClean(path));
        ok = false;
    }
    ::close(fd);
    return ok;
}

// Opens a file inside the user's own folder without following a link, and
// makes it -rw-------. `flags` may ask for it to be created.
bool restrictInFolder(const QString &path, int flags, bool missingIsFine)
{
    const QFileInfo info(absoluteClean(path));
    const int folder = PrivateStorage::openOwnFolder(info.absolutePath());
    if (folder < 0)
        return false;
    const QByteArray name = QFile::encodeName(info.fileName());
    const int fd = ::openat(folder, name.constData(), flags | kNoLink, kOwnerFile);
    const int error = errno;
    ::close(folder);
    if (fd < 0) {
        if (missingIsFine && error == ENOENT)
            return true;
        refuseOpen(path, error, false);
        return false;
    }
    mode_t mode = 0;
    bool ok = isOwn(fd, path, false, &mode);
    if (ok && mode != kOwnerFile && ::fchmod(fd, kOwnerFile) != 0) {
        qWarning().noquote() << "[Storage] Cannot make private:" << QDir::toNativeSeparators(info.filePath());
        ok = false;
    }
    ::close(fd);
    return ok;
}

} // namespace

int PrivateStorage::openOwnFolder(const QString &path)
{
    const int fd = ::open(nativePath(path).constData(), O_RDONLY | O_DIRECTORY | kNoLink);
    if (fd < 0) {
        refuseOpen(path, errno, true);
        return -1;
    }
    if (!isOwn(fd, path, true)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool PrivateStorage::makeFolder(const QString &path) { return makeMissingFolders(path) && checkFolder(path, false); }

bool PrivateStorage::secureFolder(const QString &path) { return makeMissingFolders(path) && checkFolder(path, true); }

bool PrivateStorage::secureFile(const QString &path) { return restrictInFolder(path, O_WRONLY | O_CREAT, false); }

bool PrivateStorage::restrictFile(const QString &path) { return restrictInFolder(path, O_RDONLY, true); }

std::optional<QByteArray> PrivateStorage::readOwnFile(const QString &path, qint64 limit)
{
    const int fd = ::open(nativePath(path).constData(), O_RDONLY | kNoLink);
    if (fd < 0) {
        if (errno != ENOENT)
            refuseOpen(path, errno, false);
        return std::nullopt;
    }
    std::optional<QByteArray> bytes;
    if (isOwn(fd, path, false)) {
        QFile file;
        if (file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
            bytes = file.read(limit);
    }
    ::close(fd);
    return bytes;
}
