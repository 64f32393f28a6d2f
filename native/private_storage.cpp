#include "private_storage.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t kOwnerFolder = S_IRWXU;
constexpr mode_t kOwnerFile = S_IRUSR | S_IWUSR;

QByteArray nativePath(const QString &path) { return QFile::encodeName(QDir::cleanPath(path)); }

bool createOwnerFolder(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return true;
    QDir().mkpath(info.absolutePath());
    // Created with its final mode: no moment in which others may enter.
    return ::mkdir(nativePath(path).constData(), kOwnerFolder) == 0 || errno == EEXIST;
}

bool setMode(const QString &path, mode_t mode)
{
    if (::chmod(nativePath(path).constData(), mode) == 0)
        return true;
    qWarning().noquote() << "[Storage] Cannot make private:" << QDir::toNativeSeparators(path);
    return false;
}

} // namespace

bool PrivateStorage::makeFolder(const QString &path) { return createOwnerFolder(path); }

bool PrivateStorage::secureFolder(const QString &path)
{
    return createOwnerFolder(path) && setMode(path, kOwnerFolder);
}

bool PrivateStorage::secureFile(const QString &path)
{
    const int fd = ::open(nativePath(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, kOwnerFile);
    if (fd < 0) {
        qWarning().noquote() << "[Storage] Cannot create:" << QDir::toNativeSeparators(path);
        return false;
    }
    const bool restricted = ::fchmod(fd, kOwnerFile) == 0;
    ::close(fd);
    return restricted || setMode(path, kOwnerFile);
}

bool PrivateStorage::restrictFile(const QString &path)
{
    struct stat info {};
    if (::lstat(nativePath(path).constData(), &info) != 0)
        return errno == ENOENT;
    if (!S_ISREG(info.st_mode))
        return false;
    return (info.st_mode & 0777) == kOwnerFile || setMode(path, kOwnerFile);
}
