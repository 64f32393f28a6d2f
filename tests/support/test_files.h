#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTest>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

// Small file and process helpers that tests of files on disk share.
namespace TestFiles {

// Writes `bytes` to `path`, making its folder; a failure fails the test.
inline void write(const QString &path, const QByteArray &bytes, bool executable = false)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
    f.close();
    if (executable)
        QVERIFY(f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther));
}

// The file's bytes; empty when it cannot be read.
inline QByteArray read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The mode bits of a file or folder in octal ("600"), not following a link;
// "absent" when nothing has the name.
inline QString modeOf(const QString &path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("absent");
    return QString::number(info.st_mode & 07777, 8);
}

// The user id that stands for another local user ("nobody").
inline constexpr uid_t kOtherUser = 65534;

// Gives the entry (not what a link points to) to another user; false where
// this process may not (it does not run as root).
inline bool giveToAnotherUser(const QString &path)
{
    return ::lchown(QFile::encodeName(path).constData(), kOtherUser, gid_t(-1)) == 0;
}

// Gone, or a zombie nobody reaped yet: either way it will do nothing more.
inline bool processEnded(qint64 pid)
{
    if (::kill(pid_t(pid), 0) != 0)
        return true;
    const QByteArray stat = read(QStringLiteral("/proc/%1/stat").arg(pid));
    const int close = stat.lastIndexOf(')');
    return close > 0 && stat.mid(close + 2, 1) == "Z";
}

} // namespace TestFiles
