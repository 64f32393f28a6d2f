#include "core/private_storage.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t kOwnerFolder = S_IRWXU;
constexpr mode_t kOwnerFile = S_IRUSR | S_IWUSR;
constexpr int kNoLink = O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
constexpr mode_t kOthersWrite = S_IWGRP | S_IWOTH;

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

// The real path of an existing path, or none (errno says why).
std::optional<QString> realPathOf(const QString &path)
{
    char *resolved = ::realpath(QFile::encodeName(path).constData(), nullptr);
    if (!resolved)
        return std::nullopt;
    const QString real = QFile::decodeName(resolved);
    std::free(resolved);
    return real;
}

QString joined(const QString &folder, const QString &name)
{
    return folder == QLatin1String("/") ? folder + name : folder + QLatin1Char('/') + name;
}

// The real path of a cleaned absolute path: the part that exists with its
// links resolved, the missing rest appended. None when a link on the way
// leads nowhere or in a circle (`refused` then names it), or when the path
// cannot be read.
std::optional<QString> resolveLinks(const QString &clean, QString *refused)
{
    const QStringList parts = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString existing = QStringLiteral("/");
    qsizetype found = 0;
    for (; found < parts.size(); ++found) {
        const QString next = joined(existing, parts.at(found));
        struct stat info {};
        if (::lstat(QFile::encodeName(next).constData(), &info) != 0)
            break;
        existing = next;
    }
    std::optional<QString> real = realPathOf(existing);
    if (!real) {
        if (errno == ENOENT || errno == ELOOP) {
            *refused = existing;
            refuse(existing, "a link on the way leads nowhere");
        } else {
            qWarning().noquote() << "[Storage] Cannot read the way to:" << QDir::toNativeSeparators(clean);
        }
        return std::nullopt;
    }
    for (; found < parts.size(); ++found)
        real = joined(*real, parts.at(found));
    return real;
}

// Where the check of a real path begins: the home folder when the path lies
// inside it (what is above the home folder is the system's), else the root.
QString checkStart(const QString &real)
{
    const std::optional<QString> home = realPathOf(QDir::homePath());
    if (home && *home != QLatin1String("/")
        && (real == *home || real.startsWith(*home + QLatin1Char('/'))))
        return *home;
    return QStringLiteral("/");
}

enum class Verdict { fine, refused, failed };

// One folder on the real path: it belongs to the user or to root, and no one
// else may write in it, save in a sticky folder on the way, where others
// cannot move what is not theirs. With `restrict`, the last folder is made
// drwx------ when it is the user's.
Verdict checkOnTheWay(int fd, const QString &path, bool last, bool restrict)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        qWarning().noquote() << "[Storage] Cannot examine:" << QDir::toNativeSeparators(path);
        return Verdict::failed;
    }
    // Root running the program is "the user" too; any other owner is not.
    if (info.st_uid != ::geteuid() && info.st_uid != 0) {
        refuse(path, "it belongs to another user");
        return Verdict::refused;
    }
    const mode_t mode = info.st_mode & 07777;
    if (last && restrict && info.st_uid == ::geteuid()) {
        if (mode != kOwnerFolder && ::fchmod(fd, kOwnerFolder) != 0) {
            qWarning().noquote() << "[Storage] Cannot make private:" << QDir::toNativeSeparators(path);
            return Verdict::failed;
        }
        return Verdict::fine;
    }
    if ((mode & kOthersWrite) && (last || !(mode & S_ISVTX))) {
        refuse(path, "others may write in it");
        return Verdict::refused;
    }
    return Verdict::fine;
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

PrivateStorage::RealFolder PrivateStorage::makeRealFolder(const QString &path, bool restrict)
{
    RealFolder result;
    const QString clean = absoluteClean(path);
    const std::optional<QString> real = resolveLinks(clean, &result.refused);
    result.path = real.value_or(clean);
    if (!real)
        return result;
    // From here on one folder is opened inside the last, never following a
    // link: what was checked is what the next step stands in.
    QString current = checkStart(*real);
    const QStringList below = real->mid(current.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    int fd = ::open(QFile::encodeName(current).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    for (qsizetype next = 0;; ++next) {
        if (fd < 0) {
            qWarning().noquote() << "[Storage] Cannot open:" << QDir::toNativeSeparators(current);
            return result;
        }
        const Verdict verdict = checkOnTheWay(fd, current, next == below.size(), restrict);
        if (verdict != Verdict::fine || next == below.size()) {
            ::close(fd);
            if (verdict == Verdict::refused)
                result.refused = current;
            result.ready = verdict == Verdict::fine;
            return result;
        }
        const QByteArray name = QFile::encodeName(below.at(next));
        const bool made = ::mkdirat(fd, name.constData(), kOwnerFolder) == 0;
        if (!made && errno != EEXIST) {
            qWarning().noquote() << "[Storage] Cannot make folder:"
                                 << QDir::toNativeSeparators(joined(current, below.at(next)));
            ::close(fd);
            return result;
        }
        const int inner = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
        const int error = errno;
        ::close(fd);
        fd = inner;
        current = joined(current, below.at(next));
        if (fd < 0 && error == ELOOP) {
            // A link put in place since the path was resolved.
            refuse(current, "it is a link");
            result.refused = current;
            return result;
        }
        // A umask that takes the owner's own bits away is undone.
        if (fd >= 0 && made)
            ::fchmod(fd, kOwnerFolder);
    }
}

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
