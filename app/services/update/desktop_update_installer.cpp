/*
 * Hands a downloaded package to a shell script that installs it, and confirms the result at a
 * later start. handoff copies the script into the updates folder, lets its "prepare" step build a
 * stage folder next to the application bundle, writes a record and starts the detached "install"
 * step, then waits for that step's marker. From then on the two processes talk through small files
 * in the stage: "ready", "handoff_failed" and "cancelled". At a later start, confirmStartup finds
 * the record, confirmReceipt compares it with the running build and marks the stage "confirmed",
 * and older confirmed stages are removed.
 */
#include "services/update/desktop_update_installer.h"

#include "base/async.h"
#include "core/private_storage.h"
#include "platform/app_info.h"
#include "platform/app_paths.h"
#include "platform/native_services.h"
#include "services/update/platform_release.h"
#include "services/update/update_errors.h"
#include "services/update/update_files.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <nlohmann/json.hpp>

#include <csignal>
#include <unistd.h>

namespace {

int g_confirmCalls = 0;
// The process started by the last hand-off, or 0 when there is none to end.
qint64 g_installerPid = 0;

DesktopUpdateInstaller::Settings &installerSettings()
{
    static DesktopUpdateInstaller::Settings settings;
    return settings;
}

// Ends the installer the last hand-off started, if it is still waiting.
void endInstaller()
{
    // Cleared before the signal, so a second call cannot hit an unrelated process that has since
    // been given the same id. The test for a positive value matters because kill treats 0 and
    // negative values as process groups.
    const qint64 pid = std::exchange(g_installerPid, 0);
    if (pid > 0)
        ::kill(pid_t(pid), SIGTERM);
}

// Tells the installer of a stage that the application will not quit for it.
void markCancelled(const QString &stage)
{
    if (!UpdateFiles::isRealFolder(stage))
        return;
    const QDir dir(stage);
    // A failed write is only logged: handoff must still get to its own timeout error, and
    // cancelHandoff is not expected to throw for this.
    try {
        UpdateFiles::writeAtomically(dir.filePath(QStringLiteral("cancelled")),
                                     dir.filePath(QStringLiteral("cancelled.tmp")), QByteArray("cancelled"));
    } catch (...) {
        qDebug().noquote() << "[Updater] The stage could not be told of the cancellation";
    }
}

// handoff accepts the step only if it did not crash and ended with code 0; its output then holds
// the path of the stage.
struct PrepareOutcome {
    int exitCode = -1;
    bool crashed = false;
    QByteArray output;
    QByteArray errors;
};

// Runs the prepare step and waits for it; ends it when its time runs out.
QCoro::Task<PrepareOutcome> runPrepare(QString shell, QStringList arguments, int limitMs)
{
    auto process = std::make_unique<QProcess>();
    process->setProgram(shell);
    process->setArguments(arguments);
    // A script that tries to read input gets end of file at once instead of waiting until the time
    // limit.
    process->setStandardInputFile(QProcess::nullDevice());
    // The latch is also the context object of the connections. It is declared after the process
    // and so destroyed before it, which cuts the connections before the process goes away.
    auto latch = std::make_unique<zq::Latch>();
    zq::Latch *done = latch.get();
    auto startFailed = std::make_shared<bool>(false);
    QObject::connect(process.get(), &QProcess::finished, done, [done] { done->fire(); });
    // QProcess sends no finished signal when the program cannot be started, so the latch has to be
    // fired here. A crash is followed by finished and needs nothing.
    QObject::connect(process.get(), &QProcess::errorOccurred, done, [done, startFailed](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        *startFailed = true;
        done->fire();
    });
    // Started after both connections are made, so an early failure is not missed.
    process->start();
    // Whether the step ended is read from the latch, not from this result, so a step that finishes
    // right at the limit still counts. The result only tells quitting from running out of time.
    const zq::WaitEnd end = co_await done->wait(limitMs);
    if (!done->fired) {
        // Out of time (or quitting): the step is ended, not left running.
        process->kill();
        // The kill takes effect asynchronously. Waiting up to 5 s for the process to end spares
        // the QProcess destructor from blocking the thread on a running process.
        if (process->state() != QProcess::NotRunning) {
            auto reaped = std::make_unique<zq::Latch>();
            zq::Latch *r = reaped.get();
            QObject::connect(process.get(), &QProcess::finished, r, [r] { r->fire(); });
            co_await r->wait(5000);
        }
        if (end == zq::WaitEnd::OwnerGone)
            throw OwnerGoneError();
        throw TimeoutError();
    }
    if (*startFailed)
        throw UpdateFileSystemError("the installer could not be started");
    PrepareOutcome outcome;
    outcome.exitCode = process->exitCode();
    outcome.crashed = process->exitStatus() != QProcess::NormalExit;
    outcome.output = process->readAllStandardOutput();
    outcome.errors = process->readAllStandardError();
    co_return outcome;
}

// An empty result stands for a missing status as well as a blank one; callers compare with a fixed
// word, so both mean "no". Trimming lets the file end in a newline.
QString statusOf(const QString &stage)
{
    const QString path = QDir(stage).filePath(QStringLiteral("status"));
    if (!UpdateFiles::isPlainFile(path))
        return QString();
    return QString::fromUtf8(UpdateFiles::readSmallFile(path)).trimmed();
}

// The target a stage says it belongs to: its "target" file exactly, else the
// "target" string of its "plan.json".
std::optional<QString> stageTarget(const QString &stage)
{
    const QDir dir(stage);
    const QString targetFile = dir.filePath(QStringLiteral("target"));
    // When this file exists its content decides, and "plan.json" is not looked at, even if the two
    // differ.
    if (UpdateFiles::isPlainFile(targetFile))
        return QString::fromUtf8(UpdateFiles::readSmallFile(targetFile));
    const QString plan = dir.filePath(QStringLiteral("plan.json"));
    if (!UpdateFiles::isPlainFile(plan))
        return std::nullopt;
    const QByteArray bytes = UpdateFiles::readSmallFile(plan, 1024 * 1024);
    // With exceptions turned off, broken JSON gives a discarded value, which the object test below
    // turns away.
    const auto json = nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    auto target = json.find("target");
    if (target == json.end() || !target->is_string())
        return std::nullopt;
    return QString::fromStdString(target->get<std::string>());
}

} // namespace

// An empty result means there is no place for updates: handoff throws on it, while confirmStartup
// just returns.
QString DesktopUpdateInstaller::updateDirectory()
{
    const std::shared_ptr<AppPaths> paths = NativeServices::instance().paths;
    if (!paths)
        return QString();
    const QString support = paths->applicationSupportDirectory();
    if (support.isEmpty())
        return QString();
    return QDir(support).filePath(QStringLiteral("updates"));
}

// Goes up three levels from the program: /Applications/Demo.app/Contents/MacOS/Demo leads over
// MacOS and Contents to /Applications/Demo.app. The path is cleaned first, so doubled slashes or
// dots do not use up a level.
QString DesktopUpdateInstaller::bundleOf(const QString &executable)
{
    QString path = QDir::cleanPath(executable);
    for (int level = 0; level < 3; ++level)
        path = UpdateFiles::parentOf(path);
    return path;
}

// Stage paths come from the script's output, the record file or a folder listing, and are later
// written into or removed with all they hold. So a path must be absolute and in cleaned form, lie
// in the same folder as the bundle, carry the expected name prefix and be a real folder.
bool DesktopUpdateInstaller::isUsableStage(const QString &stage, const QString &bundle, const QString &prefix)
{
    if (!UpdateFiles::isCleanAbsolute(stage) || UpdateFiles::hasControlCharacters(stage))
        return false;
    if (!UpdateFiles::samePath(UpdateFiles::parentOf(stage), UpdateFiles::parentOf(bundle)))
        return false;
    if (!UpdateFiles::nameOf(stage).startsWith(prefix))
        return false;
    return UpdateFiles::isRealFolder(stage);
}

// On success the stage path is returned, and the record, the stage and the waiting installer are
// left in place for the caller to quit or to call cancelHandoff. If a step after the start of the
// installer fails, they are cleared away before the error is thrown on.
QCoro::Task<QString> DesktopUpdateInstaller::handoff(qint64 build, QString sha256, int installerProtocol,
                                                     QString package)
{
    Q_UNUSED(installerProtocol); // no installer protocol beyond the first is defined
    // A copy, so a change of the settings while this coroutine is suspended does not affect a
    // hand-off under way.
    const Settings settings = installerSettings();
    const QString digest = sha256.toLower();
    const std::shared_ptr<AppInfo> appInfo = NativeServices::instance().appInfo;
    // Links are resolved, so the bundle is the real one on disk. A file that does not exist gives
    // an empty path, which the test below refuses.
    const QString executable = appInfo ? QFileInfo(appInfo->executablePath()).canonicalFilePath() : QString();
    const QString bundle = executable.isEmpty() ? QString() : bundleOf(executable);
    // A program outside a bundle fails here: /usr/local/bin/demo leads to /usr, which does not end
    // in ".app". A copy run from a mounted disk image under /Volumes/ is refused too.
    if (bundle.isEmpty() || bundle.contains(QLatin1Char('\n')) || bundle.contains(QLatin1Char('\r'))
        || !bundle.endsWith(QLatin1String(".app")) || bundle.startsWith(QLatin1String("/Volumes/")))
        throw UpdateFormatError("Run the installed application before updating");

    const QString directory = updateDirectory();
    // Checked before anything is written, because the script that is run below is placed in this
    // folder.
    if (directory.isEmpty() || !PrivateStorage::secureFolder(directory))
        throw UpdateFileSystemError("the updates folder cannot be made, or is not the user's own");
    QFile source(settings.scriptSource);
    if (!source.open(QIODevice::ReadOnly))
        throw UpdateFileSystemError("the installer script cannot be read");
    // A new file renamed into place: an installer still reading the old
    // copy keeps reading the old copy.
    const QString script = QDir(directory).filePath(QString::fromLatin1(kScriptName));
    UpdateFiles::writeAtomically(script, script + QStringLiteral(".tmp"), source.readAll());

    // Named first: GCC 12 cannot keep an initializer list alive across co_await.
    QStringList prepareArguments{script, QStringLiteral("prepare"), package, bundle, QString::number(build), digest,
                                 QStringLiteral("0")};
    const PrepareOutcome prepared =
        co_await runPrepare(settings.shell, std::move(prepareArguments), settings.prepareTimeoutMs);
    // The crash flag is tested as well, since QProcess gives no valid exit code for a crashed
    // process.
    if (prepared.crashed || prepared.exitCode != 0) {
        qDebug().noquote() << "[Updater] Preparation rejected: " + QString::fromUtf8(prepared.errors);
        throw UpdateFileSystemError("Update package could not be prepared");
    }
    const QString stage = QString::fromUtf8(prepared.output).trimmed();
    // A path that fails this test is neither used nor removed. The prefix includes the dot here,
    // which is stricter than the test at confirmation.
    if (!isUsableStage(stage, bundle, QString::fromLatin1(kStagePrefix) + QLatin1Char('.')))
        throw UpdateFormatError("Invalid update staging result");

    // Written before the installer starts, so a later start of the application can tie the result
    // to this hand-off. confirmReceipt reads back target, stage and build.
    const QString record = QDir(directory).filePath(QString::fromLatin1(kRecordName));
    nlohmann::ordered_json json;
    json["target"] = bundle.toStdString();
    json["stage"] = stage.toStdString();
    json["build"] = build;
    json["package"] = package.toStdString();
    json["sha256"] = digest.toStdString();
    json["parentPid"] = QCoreApplication::applicationPid();
    json["allowAdhocTest"] = kAllowAdhocTest;
    UpdateFiles::writeAtomically(record, record + QStringLiteral(".tmp"), QByteArray::fromStdString(json.dump()));

    // Keeps the error until the clean-up after the try block has run. The co_return in the loop
    // leaves before that clean-up, which is why a successful hand-off loses nothing.
    std::exception_ptr failure;
    try {
        endInstaller(); // one waiting installer at a time
        QProcess installer;
        installer.setProgram(settings.shell);
        installer.setArguments({script, QStringLiteral("install"), stage, bundle,
                                QString::number(QCoreApplication::applicationPid()), QString::number(build)});
        // The installer outlives this process, so it is not tied to its input and output.
        installer.setStandardInputFile(QProcess::nullDevice());
        installer.setStandardOutputFile(QProcess::nullDevice());
        installer.setStandardErrorFile(QProcess::nullDevice());
        qint64 pid = 0;
        if (!installer.startDetached(&pid))
            throw UpdateFileSystemError("the installer could not be started");
        // Stored only after a successful start; until then the id is 0 and endInstaller does
        // nothing.
        g_installerPid = pid;

        const QDir stageDir(stage);
        // The deadline is tested after the markers, so they are looked at once even with a limit
        // of 0, and a "ready" written during the last pause still counts.
        QDeadlineTimer deadline(settings.readyTimeoutMs);
        for (;;) {
            // The failure marker is read before "ready": an installer that writes
            // both between two looks must still be seen as ready.
            const bool gaveUp = UpdateFiles::exists(stageDir.filePath(QStringLiteral("handoff_failed")));
            if (UpdateFiles::exists(stageDir.filePath(QStringLiteral("ready"))))
                co_return stage;
            if (gaveUp)
                throw UpdateFileSystemError("Installer preparation failed");
            if (deadline.hasExpired())
                break;
            co_await zq::delay(settings.pollMs);
        }
        // Written before the signal and the removal below, so the marker is there while the
        // installer may still be looking.
        markCancelled(stage);
        throw TimeoutError();
    } catch (...) {
        failure = std::current_exception();
    }
    // The installer is told to end before its record and stage are taken away.
    endInstaller();
    UpdateFiles::removeEntry(record);
    UpdateFiles::removeFolderTree(stage);
    std::rethrow_exception(failure);
}

// Leaves the stage and the record on disk. A record left this way confirms nothing as long as the
// stage's status is not "installed".
void DesktopUpdateInstaller::cancelHandoff(const QString &stage)
{
    endInstaller();
    markCancelled(stage);
}

// Errors end in the debug log, so a start of the application does not fail because of them.
// Without a record, the usual case when no update was handed off, it returns before the
// application information is loaded.
QCoro::Task<void> DesktopUpdateInstaller::confirmStartup()
{
    ++g_confirmCalls;
    try {
        const QString directory = updateDirectory();
        if (directory.isEmpty())
            co_return;
        const QString record = QDir(directory).filePath(QString::fromLatin1(kRecordName));
        if (!UpdateFiles::exists(record))
            co_return;
        // A record in a folder another user could have put there is not read.
        const int folder = PrivateStorage::openOwnFolder(directory);
        // The folder is opened only to learn whether it passes the check; the descriptor itself is
        // not needed and is closed at once.
        if (folder < 0)
            throw UpdateFileSystemError("the updates folder is not the user's own");
        ::close(folder);
        const std::shared_ptr<AppInfo> appInfo = NativeServices::instance().appInfo;
        if (!appInfo)
            throw UpdateStateError("no application information");
        const std::optional<AppVersionInfo> info =
            co_await zq::withTimeout(appInfo->load(), installerSettings().appInfoTimeoutMs);
        if (!info)
            throw TimeoutError();
        // A build number that cannot be parsed becomes 0, which does not match a record of a
        // positive build.
        const qint64 installed = PlatformRelease::parseDecimal(info->buildNumber).value_or(0);
        const QString executable = QFileInfo(appInfo->executablePath()).canonicalFilePath();
        confirmReceipt(installed, executable, record);
    } catch (...) {
        qDebug().noquote() << "[Updater] Startup confirmation unavailable: " + updateErrorTypeName(std::current_exception());
    }
}

// Throws when the record cannot be read, is not an object or names no target. A record that does
// not fit the running application or a finished installation just returns and stays on disk, so a
// later start can test it again.
void DesktopUpdateInstaller::confirmReceipt(qint64 installedBuild, const QString &executable, const QString &record)
{
    const std::optional<QByteArray> read = PrivateStorage::readOwnFile(record, 1024 * 1024);
    if (!read)
        throw UpdateFileSystemError("the hand-off record cannot be read");
    const QByteArray &bytes = *read;
    const auto json = nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (!json.is_object())
        throw UpdateFormatError("the hand-off record is not an object");
    auto targetValue = json.find("target");
    if (targetValue == json.end() || !targetValue->is_string())
        throw UpdateFormatError("the hand-off record names no target");
    const QString target = QString::fromStdString(targetValue->get<std::string>());

    // An older copy elsewhere, or the old build started again, confirms
    // nothing; nor does a target that is not written in its cleaned form.
    if (!UpdateFiles::isCleanAbsolute(target) || !UpdateFiles::isInside(executable, target))
        return;
    auto stageValue = json.find("stage");
    if (stageValue == json.end() || !stageValue->is_string())
        return;
    const QString stage = QString::fromStdString(stageValue->get<std::string>());
    if (!isUsableStage(stage, target, QString::fromLatin1(kStagePrefix)))
        return;
    // The stage has to report a finished installation; an interrupted one is not confirmed merely
    // because the application started.
    if (statusOf(stage) != QLatin1String("installed"))
        return;
    auto buildValue = json.find("build");
    // The type is tested before the value is taken, as the conversion throws for text. A record
    // with build 42 confirms only if the running build is 42.
    if (buildValue == json.end() || !buildValue->is_number_integer() || buildValue->get<qint64>() != installedBuild)
        return;

    // The order matters: the marker first, then the record, then the old stages. If writing the
    // marker throws, the record is still there and the next start tries again.
    const QDir stageDir(stage);
    UpdateFiles::writeAtomically(stageDir.filePath(QStringLiteral("confirmed")),
                                 stageDir.filePath(QStringLiteral("confirmed.tmp")),
                                 QByteArray::number(installedBuild));
    UpdateFiles::removeEntry(record);
    pruneConfirmedBackups(target, stage);
}

// Keeps the stage just confirmed and the newest other confirmed one for the same target, and
// removes the older ones.
void DesktopUpdateInstaller::pruneConfirmedBackups(const QString &target, const QString &stage)
{
    try {
        if (!UpdateFiles::isCleanAbsolute(target))
            return;
        const QString folder = UpdateFiles::parentOf(target);
        if (folder.isEmpty())
            return;
        struct Candidate {
            QString path;
            QDateTime modified;
        };
        std::vector<Candidate> candidates;
        const QFileInfoList entries =
            QDir(folder).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot | QDir::NoSymLinks);
        for (const QFileInfo &entry : entries) {
            const QString path = entry.absoluteFilePath();
            // The current stage is skipped here, so it neither gets removed nor counts as the
            // older one to keep.
            if (UpdateFiles::samePath(path, stage) || !isUsableStage(path, target, QString::fromLatin1(kStagePrefix)))
                continue;
            // Confirmed by the installer (its status), or by the application
            // at the start of the build it installed.
            const bool confirmed = statusOf(path) == QLatin1String("confirmed")
                || UpdateFiles::isPlainFile(QDir(path).filePath(QStringLiteral("confirmed")));
            if (!confirmed)
                continue;
            const std::optional<QString> owner = stageTarget(path);
            // The folder may hold stages of other applications. One that names another target, or
            // none, is left alone.
            if (!owner || !UpdateFiles::samePath(*owner, target))
                continue;
            candidates.push_back({path, entry.lastModified()});
        }
        // Newest first; stages with equal times keep the order of the listing.
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const Candidate &a, const Candidate &b) { return a.modified > b.modified; });
        // Starts at 1, so the newest candidate stays: of three, the second and third are removed,
        // and with one or none nothing happens. The first removal that fails ends the pruning.
        for (size_t i = 1; i < candidates.size(); ++i)
            if (!UpdateFiles::removeFolderTree(candidates[i].path))
                return;
    } catch (...) {
        // Pruning never fails its caller.
    }
}

int DesktopUpdateInstaller::confirmCalls() { return g_confirmCalls; }

qint64 DesktopUpdateInstaller::installerProcessId() { return g_installerPid; }

void DesktopUpdateInstaller::setSettingsForTests(const Settings &settings) { installerSettings() = settings; }

void DesktopUpdateInstaller::resetForTests()
{
    installerSettings() = Settings();
    endInstaller(); // no test leaves an installer waiting behind it
}
