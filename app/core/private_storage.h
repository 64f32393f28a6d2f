#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The user's own data on this machine (the preferences with the e-mail
// address and every note, the web session, the update packages) is readable
// by the user alone, whatever the umask or an older build left behind. A
// folder or file that is a link, or that belongs to another user, is refused
// (with a warning) rather than used: another local user could have put it
// there to read or change what the program stores.
namespace PrivateStorage {

// Makes the folder drwx------, creating it and every missing parent with
// that mode. False when it cannot be made or restricted, or is refused.
bool secureFolder(const QString &path);
// Creates a missing folder, and every missing parent, drwx------; leaves
// the mode of an existing one as it is. False when it cannot be made, or is
// refused.
bool makeFolder(const QString &path);
// Makes the file -rw-------, creating it empty when it does not exist. False
// when it cannot, or when the file or its folder is refused.
bool secureFile(const QString &path);
// Makes an existing file -rw-------; a missing one is no error. False when
// the file or its folder is refused.
bool restrictFile(const QString &path);

// The user's own folder, opened without following a link: a descriptor the
// caller closes, or -1 (with a warning) when it is refused or missing.
int openOwnFolder(const QString &path);
// The bytes of the user's own plain file (at most `limit`), read without
// following a link; none when it is missing, refused or unreadable.
std::optional<QByteArray> readOwnFile(const QString &path, qint64 limit);

} // namespace PrivateStorage
