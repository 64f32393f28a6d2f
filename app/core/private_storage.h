#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The user's own data on this machine (the preferences with the e-mail
// address and every note, the web session, the update packages) is readable
// by the user alone, whatever the umask or an older build left behind. A
// folder or file that belongs to another user, or that others may change, is
// refused (with a warning) rather than used: another local user could have
// put it there to read or change what the program stores. The data folder is
// reached by its real path (a home on another disk is often a link); below
// it, a file that is a link is refused.
namespace PrivateStorage {

// A folder made by its real path, and what became of it.
struct RealFolder {
    // The path with every link on the way resolved once, cleaned: what the
    // caller opens from here on.
    QString path;
    // The first folder on the real path that another user could change (it
    // belongs to another user, others may write in it, or a link on the way
    // leads nowhere); empty when there is none.
    QString refused;
    // The folder exists and passed the check.
    bool ready = false;
};

// Resolves the links on the way to the folder once, makes every missing
// folder drwx------ and checks every folder on the real path, from the home
// folder down (from the root when the path lies outside the home folder):
// each must belong to this user or to root and let no one else write in it.
// A folder with the sticky bit (such as /tmp) counts as closed to others:
// they cannot move or replace what is not theirs in it. With `restrict`, the
// folder itself is made drwx------ when it is the user's. A refusal is
// logged with the folder and why.
RealFolder makeRealFolder(const QString &path, bool restrict);

// Makes the folder drwx------, creating it and every missing parent with
// that mode. False when it cannot be made or restricted, or is refused.
bool secureFolder(const QString &path);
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
