#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>

class QFile;

// File work of the self-update chain. Paths other processes or a later start
// read are written under a temporary name and renamed over the final one;
// files are created without following symbolic links; folders are compared
// component by component, never as text prefixes.
namespace UpdateFiles {

// The components of a cleaned absolute path ("/a/b/../c" -> a, c); empty for
// a relative or empty path.
QStringList components(const QString &absolutePath);
// Both absolute and the same path once cleaned.
bool samePath(const QString &a, const QString &b);
// `path` lies strictly inside `folder`.
bool isInside(const QString &path, const QString &folder);
// An absolute path written in its cleaned form: no ".", "..", doubled or
// trailing separators. The kernel resolves "link/.." through the link, so a
// path checked lexically must be one that means the same to the kernel.
bool isCleanAbsolute(const QString &path);
// The cleaned parent of an absolute path.
QString parentOf(const QString &absolutePath);
QString nameOf(const QString &path);

// What lstat says: a folder that is not a link, a regular file that is not
// a link, a link of any kind.
bool isRealFolder(const QString &path);
bool isPlainFile(const QString &path);
bool isLink(const QString &path);
bool exists(const QString &path); // a link counts, dangling or not

bool hasControlCharacters(const QString &text);

// A new file for writing, -rw-------; fails when anything, a link
// included, already has the name.
std::unique_ptr<QFile> createExclusive(const QString &path);
// Writes bytes to temporaryPath (replacing what was there), flushes it to
// disk and renames it over path. Both names lie in one folder, which is
// opened without following a link and written through. Throws
// UpdateFileSystemError; the temporary file is gone afterwards either way.
void writeAtomically(const QString &path, const QString &temporaryPath, const QByteArray &bytes);
// Removes a file or a link (never what a link points to); true when nothing
// is left under the name.
bool removeEntry(const QString &path);
// Removes a real folder with everything in it, never following links; a
// link or a file under the name is left alone.
bool removeFolderTree(const QString &path);

// Reads a small text file; empty when it cannot be read.
QByteArray readSmallFile(const QString &path, qint64 limit = 64 * 1024);

// SHA-256 of a file as 64 lower-case hexadecimal digits, read in pieces with
// the event loop turning between them. Throws UpdateFileSystemError when
// the file cannot be read.
QCoro::Task<QString> sha256Of(QString path);

} // namespace UpdateFiles
