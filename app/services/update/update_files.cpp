#include "services/update/update_files.h"

#include "base/async.h"
#include "services/update/update_errors.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace UpdateFiles {

namespace {
constexpr qint64 kDigestPieceBytes = 1 << 20;

bool lstatOf(const QString &path, struct stat *info)
{
    const QByteArray native = QFile::encodeName(path);
    return !native.isEmpty() && ::lstat(native.constData(), info) == 0;
}

// Deeper than any stage folder's tree; each level holds one descriptor.
constexpr int kMaxFolderDepth = 64;

// Empties the folder open as `folder` and closes it. An entry that is a
// folder when opened without following links is emptied and removed; any
// other entry, a link to a folder included, is unlinked itself.
bool removeFolderContents(int folder, int depth)
{
    DIR *listing = ::fdopendir(folder);
    if (!listing) {
        ::close(folder);
        return false;
    }
    bool ok = true;
    while (const dirent *entry = ::readdir(listing)) {
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        const int inner = depth < kMaxFolderDepth
            ? ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
            : -1;
        if (inner >= 0) {
            ok = removeFolderContents(inner, depth + 1) && ::unlinkat(folder, name, AT_REMOVEDIR) == 0 && ok;
        } else if (::unlinkat(folder, name, 0) != 0 && errno != ENOENT) {
            ok = false;
        }
    }
    ::closedir(listing); // closes `folder`
    return ok;
}
} // namespace

QStringList components(const QString &absolutePath)
{
    if (absolutePath.isEmpty() || !QDir::isAbsolutePath(absolutePath))
        return {};
    return QDir::cleanPath(absolutePath).split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

bool samePath(const QString &a, const QString &b)
{
    if (!QDir::isAbsolutePath(a) || !QDir::isAbsolutePath(b))
        return false;
    return components(a) == components(b);
}

bool isInside(const QString &path, const QString &folder)
{
    if (!QDir::isAbsolutePath(path) || !QDir::isAbsolutePath(folder))
        return false;
    const QStringList inner = components(path);
    const QStringList outer = components(folder);
    return inner.size() > outer.size() && inner.mid(0, outer.size()) == outer;
}

bool isCleanAbsolute(const QString &path)
{
    return QDir::isAbsolutePath(path) && QDir::cleanPath(path) == path;
}

QString parentOf(const QString &absolutePath)
{
    const QStringList parts = components(absolutePath);
    if (parts.isEmpty())
        return QString();
    return QLatin1Char('/') + parts.mid(0, parts.size() - 1).join(QLatin1Char('/'));
}

QString nameOf(const QString &path)
{
    const QStringList parts = components(path);
    return parts.isEmpty() ? QString() : parts.last();
}

bool isRealFolder(const QString &path)
{
    struct stat info;
    return lstatOf(path, &info) && S_ISDIR(info.st_mode);
}

bool isPlainFile(const QString &path)
{
    struct stat info;
    return lstatOf(path, &info) && S_ISREG(info.st_mode);
}

bool isLink(const QString &path)
{
    struct stat info;
    return lstatOf(path, &info) && S_ISLNK(info.st_mode);
}

bool exists(const QString &path)
{
    struct stat info;
    return lstatOf(path, &info);
}

bool hasControlCharacters(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control)
            return true;
    return false;
}

std::unique_ptr<QFile> createExclusive(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return nullptr;
    }
    return file;
}

void writeAtomically(const QString &path, const QString &temporaryPath, const QByteArray &bytes)
{
    const QString folder = parentOf(path);
    if (folder.isEmpty() || !samePath(folder, parentOf(temporaryPath)))
        throw UpdateFileSystemError("cannot write " + path.toStdString());
    const QByteArray name = QFile::encodeName(nameOf(path));
    const QByteArray temporaryName = QFile::encodeName(nameOf(temporaryPath));
    // Written through the folder itself: a link put in its place, or on the
    // way to it after the checks, is not followed.
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0)
        throw UpdateFileSystemError("cannot open the folder of " + path.toStdString());
    ::unlinkat(dir, temporaryName.constData(), 0);
    const int fd =
        ::openat(dir, temporaryName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool ok = fd >= 0;
    if (ok) {
        QFile file;
        ok = file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);
        ok = ok && file.write(bytes) == bytes.size() && file.flush() && ::fsync(fd) == 0;
        if (file.isOpen())
            file.close();
        else
            ::close(fd);
    }
    if (ok)
        ok = ::renameat(dir, temporaryName.constData(), dir, name.constData()) == 0;
    if (!ok && fd >= 0)
        ::unlinkat(dir, temporaryName.constData(), 0);
    ::close(dir);
    if (!ok)
        throw UpdateFileSystemError("cannot write " + path.toStdString());
}

bool removeEntry(const QString &path)
{
    if (!exists(path))
        return true;
    if (isRealFolder(path))
        return false;
    return ::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT;
}

bool removeFolderTree(const QString &path)
{
    const QString parent = parentOf(path);
    const QByteArray name = QFile::encodeName(nameOf(path));
    if (parent.isEmpty() || name.isEmpty())
        return false;
    // Everything below goes through descriptors opened without following a
    // link: a link put in place of the folder, or of any folder inside it,
    // after a check is removed as a link or left alone, never descended into.
    const int dir = ::open(QFile::encodeName(parent).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0)
        return !exists(path);
    const int folder = ::openat(dir, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    bool removed = false;
    if (folder >= 0) {
        removed = removeFolderContents(folder, 0) && ::unlinkat(dir, name.constData(), AT_REMOVEDIR) == 0;
    }
    ::close(dir);
    return removed || !exists(path);
}

QByteArray readSmallFile(const QString &path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.read(limit);
}

QCoro::Task<QString> sha256Of(QString path)
{
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        throw UpdateFileSystemError("cannot read " + path.toStdString());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray piece(kDigestPieceBytes, Qt::Uninitialized);
    for (;;) {
        const qint64 n = file->read(piece.data(), piece.size());
        if (n < 0)
            throw UpdateFileSystemError("cannot read " + path.toStdString());
        if (n == 0)
            break;
        hash.addData(QByteArrayView(piece.constData(), n));
        if (n == piece.size())
            co_await zq::delay(0); // a large package never holds up the window
    }
    co_return QString::fromLatin1(hash.result().toHex());
}

} // namespace UpdateFiles
