/*
 * Lays entries out under one scratch folder, runs the package prune and then the start
 * confirmation on them, and checks both by comparing snapshots of the folder. The layout methods
 * append each path they create to m_made, and stampTimes turns that order into modification times,
 * so the layout must be complete before runStartAndCheck, which stamps first. What a step may
 * remove is worked out from the snapshot taken before it, then held against the one taken after
 * it. The free functions above the class read paths and JSON without throwing on malformed input,
 * so odd input reaches the code under test.
 */
#include "update_sandbox.h"

#include "fuzz_support.h"
#include "services/update/desktop_update_installer.h"
#include "services/update/update_errors.h"
#include "services/update/update_package_store.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <nlohmann/json.hpp>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kBundle = QStringLiteral("Applications/Zarqelin AI.app");
// Built from kBundle, so the bundle's path plus a slash is a prefix of it. The confirmation check
// compares the record's target with the executable in that way.
const QString kExecutable = kBundle + QStringLiteral("/Contents/MacOS/Zarqelin AI");
const QString kPlatform = QStringLiteral("macos");
// Constant, so keptPackage() gives the same path to layBase, to the prune call and to the checks.
const QString kKeptDigest = QStringLiteral("9f2c4e1a7b3d5f60812a4c6e8b0d2f4a6c8e0b2d4f6a8c0e2b4d6f8a0c2e4b6d");

// Guards a path before it is joined to the root: "a/b" passes, while "", "/a", "a//b", "a/" and
// "../a" fail. "a/" fails because the split leaves an empty last part.
bool plainRelative(const QString &relative)
{
    if (relative.isEmpty() || relative.startsWith(QLatin1Char('/')))
        return false;
    const QStringList parts = relative.split(QLatin1Char('/'));
    // Bounds the nesting an input can ask for; eight parts still pass, and the executable's own
    // path has five.
    if (parts.size() > 8)
        return false;
    // A NUL is refused because the C calls would end the path there and act on a shorter name than
    // the one recorded.
    for (const QString &part : parts)
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..") || part.contains(QChar(0)))
            return false;
    return true;
}

bool present(const QString &path)
{
    // lstat does not follow links, so a dangling link counts as present and its name as taken.
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// Both absolute and the same once cleaned.
bool samePath(const QString &a, const QString &b)
{
    // cleanPath works on the text alone: "/a/./b/" and "/a/b" match, but a link and the folder it
    // leads to do not.
    return QDir::isAbsolutePath(a) && QDir::isAbsolutePath(b) && QDir::cleanPath(a) == QDir::cleanPath(b);
}

// "/a/b/" gives "/a" and "/a" gives "/". Text without a slash, the empty string included, gives
// "/" too, so a record without a target still yields a folder to compare with.
QString parentOf(const QString &absolute)
{
    const QString clean = QDir::cleanPath(absolute);
    const qsizetype slash = clean.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : clean.left(slash);
}

// Cleaned first, since the last section of "/a/b/" would otherwise be empty instead of "b".
QString nameOf(const QString &absolute) { return QDir::cleanPath(absolute).section(QLatin1Char('/'), -1); }

bool hasControlCharacters(const QString &text)
{
    // The category test adds U+0080 to U+009F to the low range and DEL.
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        return c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control;
    });
}

using Snapshot = QMap<QString, UpdateSandbox::Entry>;

// Null when nothing has that path. The pointer leads into the snapshot, so it holds only while
// that map lives unchanged.
const UpdateSandbox::Entry *entryAt(const Snapshot &snapshot, const QString &relative)
{
    const auto it = snapshot.constFind(relative);
    return it == snapshot.constEnd() ? nullptr : &*it;
}

// The kind comes from lstat, so a link to a file with the right text does not count. Trimming lets
// "installed" match with a newline after it.
bool plainFileWith(const Snapshot &snapshot, const QString &relative, const QString &trimmedText)
{
    const UpdateSandbox::Entry *e = entryAt(snapshot, relative);
    return e && e->kind == UpdateSandbox::Entry::File && QString::fromUtf8(e->content).trimmed() == trimmedText;
}

// Leaves the modification time out, because a folder's time changes whenever an entry in it is
// added or removed.
bool sameEntry(const UpdateSandbox::Entry &a, const UpdateSandbox::Entry &b)
{
    return a.kind == b.kind && a.content == b.content;
}

// How the hand-off record reads, with the JSON reader the application uses.
struct RecordReading {
    bool exists = false;
    // False while exists is true for a name that cannot be read as a file, such as a folder or a
    // dangling link; json then stays null.
    bool opens = false;
    nlohmann::json json;
};

RecordReading readRecord(const QString &path)
{
    RecordReading reading;
    reading.exists = present(path);
    QFile file(path);
    if (!reading.exists || !file.open(QIODevice::ReadOnly))
        return reading;
    reading.opens = true;
    const QByteArray bytes = file.readAll(); // the readers' limit of 1 MiB is far above any input
    // With exceptions off, text that is not JSON, an empty file included, gives a discarded value,
    // for which is_object() is false.
    reading.json = nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    return reading;
}

std::optional<QString> stringMember(const nlohmann::json &object, const char *key)
{
    // Also turns away the null of an unopened record and a discarded parse, so callers see these
    // just as they see a missing key or one of another type.
    if (!object.is_object())
        return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

QString listOf(const QStringList &paths) { return paths.join(QLatin1Char('\n')); }

} // namespace

UpdateSandbox::UpdateSandbox() : m_root(QDir(Fuzz::scratchFolder()).filePath(QStringLiteral("update_sandbox")))
{
    // The folder has the same name for each input, so leftovers must go: they would take names the
    // input wants, and they would not be in m_made.
    QDir(m_root).removeRecursively();
    if (!QDir().mkpath(m_root))
        Fuzz::fail("the sandbox can be made", m_root);
}

QString UpdateSandbox::path(const QString &relative) const { return m_root + QLatin1Char('/') + relative; }
QString UpdateSandbox::bundle() const { return path(kBundle); }
QString UpdateSandbox::executable() const { return path(kExecutable); }
QString UpdateSandbox::updates() const { return path(QStringLiteral("updates")); }
QString UpdateSandbox::record() const
{
    return path(QStringLiteral("updates/") + QString::fromLatin1(DesktopUpdateInstaller::kRecordName));
}
QString UpdateSandbox::keptPackage() const
{
    return QDir(updates()).filePath(
        UpdatePackageStore::targetName(kPlatform, kInstalledBuild, kKeptDigest, QStringLiteral(".dmg")));
}

QByteArray UpdateSandbox::expand(const QByteArray &text) const
{
    // Works on a copy because replace changes the array in place. The root is encoded as for file
    // calls, so the bytes agree with the paths on disk.
    return QByteArray(text).replace("$ROOT", QFile::encodeName(m_root));
}

// For "a/b/c" this handles "a" and then "a/b", never the last part. Parents made before a later
// failure stay, and stay listed.
bool UpdateSandbox::makeParents(const QString &relative)
{
    const QStringList parts = relative.split(QLatin1Char('/'));
    QString sofar;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        sofar += (sofar.isEmpty() ? QString() : QStringLiteral("/")) + parts[i];
        struct stat info;
        const QByteArray native = QFile::encodeName(path(sofar));
        // A link to a folder is refused along with files: going through it would put the entry
        // somewhere other than the path recorded for it.
        if (::lstat(native.constData(), &info) == 0) {
            if (!S_ISDIR(info.st_mode))
                return false;
            continue;
        }
        if (::mkdir(native.constData(), 0755) != 0)
            return false;
        // Listed before the entry inside it, so a parent made here gets an earlier time than its
        // child.
        m_made << sofar;
    }
    return true;
}

bool UpdateSandbox::writeFile(const QString &relative, const QByteArray &bytes)
{
    // The path test comes first, as the other two join the path to the root. An existing name is
    // never overwritten, so the first of two sections with one path wins.
    if (!plainRelative(relative) || !makeParents(relative) || present(path(relative)))
        return false;
    QFile file(path(relative));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    m_made << relative;
    return true;
}

bool UpdateSandbox::makeFolder(const QString &relative)
{
    if (!plainRelative(relative) || !makeParents(relative) || present(path(relative)))
        return false;
    if (::mkdir(QFile::encodeName(path(relative)).constData(), 0755) != 0)
        return false;
    m_made << relative;
    return true;
}

bool UpdateSandbox::makeLink(const QString &relative, const QString &target)
{
    if (!plainRelative(relative) || target.isEmpty())
        return false;
    // Up out of its own folder (a real one) no further than the sandbox,
    // then down through names only: every link, one behind another too,
    // leads to a place inside.
    QStringList down = target.split(QLatin1Char('/'));
    // Only leading ".." parts are counted. One further on, as in "../x/../y", stays in the rest
    // and is refused by plainRelative, since x might itself be a link.
    qsizetype up = 0;
    while (up < down.size() && down[up] == QLatin1String(".."))
        ++up;
    down = down.mid(up);
    // The number of slashes is the link's depth: for "a/b/l" it is 2, so "../../c" passes and
    // "../../../c" does not. An absolute target splits into an empty first part and fails
    // plainRelative.
    if (up > relative.count(QLatin1Char('/')) || (!down.isEmpty() && !plainRelative(down.join(QLatin1Char('/'))))
        || !makeParents(relative) || present(path(relative)))
        return false;
    if (::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path(relative)).constData()) != 0)
        return false;
    m_made << relative;
    return true;
}

// Called before laySections, it claims these names first, so an input section for one of them is
// skipped.
void UpdateSandbox::layBase()
{
    writeFile(kExecutable, QByteArray("\xCF\xFA\xED\xFE", 4));
    writeFile(kBundle + QStringLiteral("/Contents/Info.plist"), "<plist version=\"1.0\"><dict/></plist>\n");
    // keptPackage() is absolute and writeFile takes only relative paths, so the name is taken off
    // and put under "updates" again.
    writeFile(QDir(QStringLiteral("updates")).filePath(nameOf(keptPackage())), "verified package");
}

void UpdateSandbox::laySections(const QByteArray &input)
{
    static const QByteArray marker("=== ");
    qsizetype at = input.startsWith(marker) ? 0 : input.indexOf("\n" + marker);
    if (at > 0)
        ++at;
    // The newline before the next marker belongs to neither section: "=== a", "x", "=== b", "y" on
    // four lines gives a the text "x" without a newline, while the last section keeps its own.
    while (at >= 0 && at < input.size()) {
        const qsizetype lineEnd = input.indexOf('\n', at);
        const QByteArray header = input.mid(at + marker.size(), lineEnd < 0 ? -1 : lineEnd - at - marker.size());
        const qsizetype next = lineEnd < 0 ? -1 : input.indexOf("\n" + marker, lineEnd);
        const QByteArray body =
            lineEnd < 0 ? QByteArray() : input.mid(lineEnd + 1, next < 0 ? -1 : next - lineEnd - 1);
        const QString name = QString::fromUtf8(header);
        // The arrow is looked for before the closing slash, so "a -> b/" is a link section, not a
        // folder. The 4 is the length of " -> ", and the first arrow splits the name.
        const qsizetype arrow = name.indexOf(QStringLiteral(" -> "));
        if (arrow >= 0)
            makeLink(name.left(arrow), name.mid(arrow + 4));
        else if (name.endsWith(QLatin1Char('/')))
            makeFolder(name.chopped(1));
        else
            writeFile(name, expand(body));
        // next is the index of the newline, so one more is the start of the marker.
        at = next < 0 ? -1 : next + 1;
    }
}

void UpdateSandbox::stampTimes()
{
    // A fixed base instead of the clock lets the same input give the same times on every run.
    const qint64 base = QDateTime(QDate(2025, 3, 1), QTime(8, 0), Qt::UTC).toSecsSinceEpoch();
    for (qsizetype i = 0; i < m_made.size(); ++i) {
        struct timespec times[2];
        // Entries lie a minute apart, the third 120 seconds after the base, because snapshot()
        // keeps whole seconds only. Nothing may be created after this, as that would give its
        // folder the current time.
        times[0].tv_sec = times[1].tv_sec = base + i * 60;
        times[0].tv_nsec = times[1].tv_nsec = 0;
        ::utimensat(AT_FDCWD, QFile::encodeName(path(m_made[i])).constData(), times, AT_SYMLINK_NOFOLLOW);
    }
}

QMap<QString, UpdateSandbox::Entry> UpdateSandbox::snapshot() const
{
    QMap<QString, Entry> entries;
    // Hidden is needed for stage folders, whose names may begin with a dot, and System for
    // dangling links. Links are not followed, so a link back to a parent cannot make the walk
    // endless.
    QDirIterator it(m_root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir root(m_root);
    while (it.hasNext()) {
        const QString full = it.next();
        const QByteArray native = QFile::encodeName(full);
        struct stat info;
        if (::lstat(native.constData(), &info) != 0)
            continue;
        Entry e;
        e.modified = QDateTime::fromSecsSinceEpoch(info.st_mtim.tv_sec, Qt::UTC);
        if (S_ISLNK(info.st_mode)) {
            e.kind = Entry::Link;
            char target[4096];
            const ssize_t n = ::readlink(native.constData(), target, sizeof target);
            // readlink writes no closing NUL, so the length comes from its result; a failure
            // leaves the content empty.
            e.content = QByteArray(target, n > 0 ? n : 0);
        } else if (S_ISDIR(info.st_mode)) {
            e.kind = Entry::Folder;
        } else if (S_ISREG(info.st_mode)) {
            e.kind = Entry::File;
            QFile file(full);
            if (file.open(QIODevice::ReadOnly))
                e.content = file.readAll();
        }
        // The keys have the same form as the section names and m_made, such as "updates/x.dmg", so
        // they can be compared as text.
        entries.insert(root.relativeFilePath(full), e);
    }
    return entries;
}

void UpdateSandbox::runStartAndCheck()
{
    // From here on three snapshots are compared: before the prune, after it, and after the
    // confirmation. The middle one closes the first step and is the starting point of the second.
    stampTimes();
    const QDir root(m_root);
    const auto relativeOf = [&](const QString &absolute) { return root.relativeFilePath(QDir::cleanPath(absolute)); };

    // The package store's prune, as after a finished download: what the
    // record holds decides which package is still wanted.
    const Snapshot beforePrune = snapshot();
    const RecordReading forPrune = readRecord(record());
    bool pruneBlocked = false;
    std::optional<QString> pending;
    // No record, or an object whose package is missing or null, protects nothing extra. A string
    // protects that one path. A record that does not open, is not an object or has a package of
    // another type blocks the prune altogether.
    if (forPrune.exists) {
        if (!forPrune.opens || !forPrune.json.is_object()) {
            pruneBlocked = true;
        } else if (const auto package = forPrune.json.find("package");
                   package != forPrune.json.end() && !package->is_null()) {
            if (package->is_string())
                pending = QString::fromStdString(package->get<std::string>());
            else
                pruneBlocked = true;
        }
    }
    const QString prefix = UpdatePackageStore::packagePrefix(kPlatform);
    static const QRegularExpression packageName(QStringLiteral("_[0-9]+_[a-f0-9]{64}\\.(apk|dmg|exe)$"));
    // One slash means the file lies directly in updates. The kept package and the one the record
    // names are left out, so both must come through unchanged.
    const auto prunable = [&](const QString &relative, const Entry &e) {
        const QString full = path(relative);
        return e.kind == Entry::File && relative.count(QLatin1Char('/')) == 1
               && relative.startsWith(QStringLiteral("updates/")) && nameOf(full).startsWith(prefix)
               && packageName.match(nameOf(full)).hasMatch() && !samePath(full, keptPackage())
               && !(pending && samePath(full, *pending));
    };
    UpdatePackageStore::Options options;
    options.directory = updates();
    UpdatePackageStore(options).prune(prefix, keptPackage());
    const Snapshot afterPrune = snapshot();
    QStringList prunableBefore;
    for (auto it = beforePrune.cbegin(); it != beforePrune.cend(); ++it) {
        const Entry *after = entryAt(afterPrune, it.key());
        // A package that may go can be gone only if the record did not block the prune; every
        // other entry must still be there with the same kind and content.
        if (prunable(it.key(), *it)) {
            prunableBefore << it.key();
            FUZZ_CHECK(!pruneBlocked || after, QStringLiteral("pruned with an unreadable record: ") + it.key());
        } else {
            FUZZ_CHECK(after && sameEntry(*it, *after), QStringLiteral("the prune touched ") + it.key());
        }
    }
    for (auto it = afterPrune.cbegin(); it != afterPrune.cend(); ++it)
        FUZZ_CHECK(beforePrune.contains(it.key()), QStringLiteral("the prune made ") + it.key());
    // Exactly one prunable package must be left, the newest: of two stamped sixth and eighth, only
    // the eighth. A single one is its own newest and must stay. Distinct stamps rule out ties.
    if (!pruneBlocked && !prunableBefore.isEmpty()) {
        QString newest = prunableBefore.first();
        QStringList left;
        for (const QString &relative : prunableBefore) {
            if (beforePrune[relative].modified > beforePrune[newest].modified)
                newest = relative;
            if (afterPrune.contains(relative))
                left << relative;
        }
        FUZZ_CHECK(left == QStringList{newest}, QStringLiteral("kept ") + listOf(left) + QStringLiteral(" of ")
                                                    + listOf(prunableBefore));
    }

    // The confirmation at start, which runs only when there is a record.
    if (!present(record()))
        return;
    const RecordReading reading = readRecord(record());
    const std::optional<QString> target = stringMember(reading.json, "target");
    // A record that does not open is not malformed. For it both a normal return and
    // UpdateFormatError fail the checks below, which leaves UpdateFileSystemError.
    const bool malformed = reading.opens && !target;
    const QString targetPath = target.value_or(QString());
    const QString stageFolder = parentOf(targetPath);
    const std::optional<QString> stage = stringMember(reading.json, "stage");
    const QString stageRelative = stage ? relativeOf(*stage) : QString();
    // For JSON that is not an object end() means "no build", so one comparison below covers both
    // cases.
    const auto build = reading.json.is_object() ? reading.json.find("build") : reading.json.end();
    // What a confirmation needs; a stage path that is not written cleaned
    // (".", "..", doubled or trailing slashes) may be refused as well.
    const bool acceptable = target && QDir::isAbsolutePath(targetPath)
                             && QDir::cleanPath(executable()).startsWith(QDir::cleanPath(targetPath) + QLatin1Char('/'))
                             && stage && QDir::isAbsolutePath(*stage) && !hasControlCharacters(*stage)
                             && samePath(parentOf(*stage), stageFolder)
                             && nameOf(*stage).startsWith(QString::fromLatin1(DesktopUpdateInstaller::kStagePrefix))
                             && QDir::cleanPath(*stage).startsWith(m_root + QLatin1Char('/'))
                             && entryAt(afterPrune, stageRelative)
                             && entryAt(afterPrune, stageRelative)->kind == Entry::Folder
                             && plainFileWith(afterPrune, stageRelative + QStringLiteral("/status"), QStringLiteral("installed"))
                             && build != reading.json.end() && build->is_number_integer()
                             && build->get<qint64>() == kInstalledBuild;
    // acceptable says when a confirmation is allowed, confirmable when it is required. With a
    // stage written with a trailing slash, either outcome passes.
    const bool confirmable = acceptable && QDir::cleanPath(*stage) == *stage;

    // Excuses a confirmation that was required but did not take place; it does not excuse a record
    // that is gone without its mark.
    bool fileSystemError = false;
    try {
        DesktopUpdateInstaller::confirmReceipt(kInstalledBuild, executable(), record());
        FUZZ_CHECK(reading.opens && !malformed, QStringLiteral("a malformed record was taken"));
    } catch (const UpdateFormatError &e) {
        FUZZ_CHECK(malformed, QString::fromUtf8(e.what()));
    } catch (const UpdateFileSystemError &) {
        fileSystemError = true;
    } catch (const std::exception &e) {
        Fuzz::fail("the confirmation fails only as it says", QString::fromUtf8(e.what()));
    }
    const Snapshot after = snapshot();
    const QString confirmedMark = stageRelative + QStringLiteral("/confirmed");
    // The record goes once the stage is marked, and only then.
    const bool confirmed = !present(record());
    const Entry *mark = entryAt(after, confirmedMark);
    // A record that is gone needs a mark beside the status file, a plain file holding just "42".
    FUZZ_CHECK(!confirmed || (acceptable && mark && mark->kind == Entry::File
                              && mark->content == QByteArray::number(kInstalledBuild)),
               QStringLiteral("the record went without a confirmation"));
    FUZZ_CHECK(confirmed || !confirmable || fileSystemError, QStringLiteral("a finished installation was not confirmed"));

    // Older stages of the same bundle that are confirmed, and no other stage,
    // may go; the newest of them stays.
    const auto confirmedStageOfTarget = [&](const QString &relative) {
        // Judged on the snapshot from before the confirmation, since the stage may be gone by now.
        // The stage the record names is ruled out here, so it must stay.
        const Entry *e = entryAt(afterPrune, relative);
        const QString full = path(relative);
        if (!e || e->kind != Entry::Folder || hasControlCharacters(full) || !samePath(parentOf(full), stageFolder)
            || !nameOf(full).startsWith(QString::fromLatin1(DesktopUpdateInstaller::kStagePrefix))
            || (stage && samePath(full, *stage)))
            return false;
        // Either sign is enough: a status reading "confirmed", or a plain file named confirmed
        // with any content.
        if (!plainFileWith(afterPrune, relative + QStringLiteral("/status"), QStringLiteral("confirmed"))) {
            const Entry *confirmedFile = entryAt(afterPrune, relative + QStringLiteral("/confirmed"));
            if (!confirmedFile || confirmedFile->kind != Entry::File)
                return false;
        }
        // A target file settles the owner alone, and plan.json is read only without one. The text
        // is compared untrimmed, so a newline at its end makes it another path.
        if (const Entry *owner = entryAt(afterPrune, relative + QStringLiteral("/target")); owner && owner->kind == Entry::File)
            return samePath(QString::fromUtf8(owner->content), targetPath);
        const Entry *plan = entryAt(afterPrune, relative + QStringLiteral("/plan.json"));
        if (!plan || plan->kind != Entry::File)
            return false;
        const auto json = nlohmann::json::parse(plan->content.constData(), plan->content.constData() + plan->content.size(),
                                                nullptr, false);
        const std::optional<QString> owner = stringMember(json, "target");
        return owner && samePath(*owner, targetPath);
    };
    QStringList prunableStages;
    for (auto it = afterPrune.cbegin(); it != afterPrune.cend(); ++it) {
        const QString &relative = it.key();
        if (confirmed && confirmedStageOfTarget(relative))
            prunableStages << relative;
        const Entry *now = entryAt(after, relative);
        // The mark may have been there before with other content, and a confirmation may rewrite
        // it.
        if (now && (sameEntry(*it, *now) || (confirmed && relative == confirmedMark)))
            continue;
        if (!now && relative == relativeOf(record()))
            continue;
        // The confirmation's own temporary name goes before it is written.
        if (!now && acceptable && relative == confirmedMark + QStringLiteral(".tmp") && it->kind != Entry::Folder)
            continue;
        // Gone or changed: it must lie in a stage folder that may go, gone whole.
        QString top = relative;
        // Climbs from "Applications/S/status" to "Applications/S", whose parent is the stage
        // folder. It ends empty if no level lies directly in that folder, and the check then
        // fails.
        while (!top.isEmpty() && !samePath(parentOf(path(top)), stageFolder))
            top = top.contains(QLatin1Char('/')) ? top.section(QLatin1Char('/'), 0, -2) : QString();
        // A changed file fails even inside a stage that may go, and so does a stage only partly
        // removed.
        FUZZ_CHECK(!now && confirmed && !top.isEmpty() && confirmedStageOfTarget(top) && !after.contains(top),
                   QStringLiteral("the confirmation touched ") + relative);
    }
    // The mark is the one entry that may be new, and only with a confirmation; a temporary file
    // left behind fails here.
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        FUZZ_CHECK(afterPrune.contains(it.key()) || (confirmed && it.key() == confirmedMark),
                   QStringLiteral("the confirmation made ") + it.key());
    // The same rule as for packages: of the older confirmed stages just the newest is left. With
    // the recorded stage, which is not counted here, two confirmed stages can remain.
    if (confirmed && !prunableStages.isEmpty()) {
        QString newest = prunableStages.first();
        QStringList left;
        for (const QString &relative : prunableStages) {
            if (afterPrune[relative].modified > afterPrune[newest].modified)
                newest = relative;
            if (after.contains(relative))
                left << relative;
        }
        FUZZ_CHECK(left == QStringList{newest}, QStringLiteral("kept stages ") + listOf(left) + QStringLiteral(" of ")
                                                    + listOf(prunableStages));
    }
}
