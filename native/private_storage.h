#pragma once

#include <QString>

// The user's own data on this machine (the preferences with the e-mail
// address and every note, the web session) is readable by the user alone,
// whatever the umask or an older build left behind.
namespace PrivateStorage {

// Makes the folder drwx------, creating it (missing parents as usual) when
// it does not exist. False when it cannot be made or restricted.
bool secureFolder(const QString &path);
// Creates a missing folder drwx------; leaves an existing one as it is.
bool makeFolder(const QString &path);
// Makes the file -rw-------, creating it empty when it does not exist.
bool secureFile(const QString &path);
// Makes an existing file -rw-------; a missing one is no error.
bool restrictFile(const QString &path);

} // namespace PrivateStorage
