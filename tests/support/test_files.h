#pragma once

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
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

// Every entry under `root` (its path below `root`, owner and mode, links not
// followed), sorted: two listings differ when anything was made, removed or
// changed there.
inline QStringList treeOf(const QString &root)
{
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat info {};
        ::lstat(QFile::encodeName(path).constData(), &info);
        entries << QStringLiteral("%1 %2 %3").arg(path.mid(root.size())).arg(info.st_uid).arg(info.st_mode, 0, 8);
    }
    entries.sort();
    return entries;
}

// The user id that stands for another local user ("nobody").
inline constexpr uid_t kOtherUser = 65534;

// Gives the entry (not what a link points to) to another user; false where
// this process may not (it does not run as root).
inline bool giveToAnotherUser(const QString &path)
{
    return ::lchown(QFile::encodeName(path).constData(), kOtherUser, gid_t(-1)) == 0;
}

// Lays out one step of a folder tree under `root`: "dir PATH MODE" (octal),
// "link PATH -> TARGET" (a target under `root`) or "give PATH" (to another
// user). False, with `why`, when it cannot; "give" fails where this process
// may not give a folder away.
inline bool layOut(const QString &root, const QString &step, QString *why)
{
    const QString op = step.section(QLatin1Char(' '), 0, 0);
    const QString rest = step.section(QLatin1Char(' '), 1);
    bool done = false;
    if (op == QLatin1String("dir")) {
        const QString path = root + QLatin1Char('/') + rest.section(QLatin1Char(' '), 0, -2);
        const mode_t mode = rest.section(QLatin1Char(' '), -1).toUInt(nullptr, 8);
        done = QDir().mkpath(path) && ::chmod(QFile::encodeName(path).constData(), mode) == 0;
    } else if (op == QLatin1String("link")) {
        const QString path = root + QLatin1Char('/') + rest.section(QStringLiteral(" -> "), 0, 0);
        const QString target = root + QLatin1Char('/') + rest.section(QStringLiteral(" -> "), 1);
        done = QDir().mkpath(QFileInfo(path).absolutePath()) && QFile::link(target, path);
    } else if (op == QLatin1String("give")) {
        done = giveToAnotherUser(root + QLatin1Char('/') + rest);
        if (!done)
            *why = QStringLiteral("only root can give a folder to another user");
        return done;
    }
    if (!done)
        *why = QStringLiteral("cannot lay out: ") + step;
    return done;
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
