#pragma once

#include <QCoro/QCoroTask>
#include <QString>

// Hands a verified package to the installer script, which runs as a separate
// process that outlives the application, and confirms a finished update at
// the next start. The script is reached only through its arguments, exit
// status, output and the marker files of its stage folder beside the bundle.
class DesktopUpdateInstaller {
public:
    struct Settings {
        QString shell = QStringLiteral("/bin/sh");
        QString scriptSource = QStringLiteral(":/assets/updater/macos_update.sh");
        int prepareTimeoutMs = 180 * 1000;
        int readyTimeoutMs = 120 * 1000;
        int pollMs = 100;
        int appInfoTimeoutMs = 15 * 1000;
    };

    static constexpr const char *kRecordName = "pending_install.json";
    static constexpr const char *kScriptName = "macos_update.sh";
    static constexpr const char *kStagePrefix = ".zq-update";
    // The application never asks for ad-hoc signed test packages.
    static constexpr bool kAllowAdhocTest = false;

    // "<application support folder>/updates" (not created here); empty when
    // the platform names no application-support folder.
    static QString updateDirectory();

    // Copies the script into the updates folder, lets it prepare the package,
    // records the hand-off and starts the installer, which waits for this
    // process to end. Answers the stage folder once the installer is ready.
    // Throws UpdateFormatError, UpdateFileSystemError or TimeoutError; the
    // installer it started is ended again when the hand-off fails.
    static QCoro::Task<QString> handoff(qint64 build, QString sha256, int installerProtocol, QString package);
    // The application will not quit for this hand-off: tells the stage and
    // ends the waiting installer, so a later quit installs nothing.
    static void cancelHandoff(const QString &stage);

    // Confirms a finished installation at start; never fails.
    static QCoro::Task<void> confirmStartup();
    // Confirms the recorded installation when this program runs from the
    // recorded bundle with the recorded build and the stage reads
    // "installed". Throws UpdateFormatError on a malformed record.
    static void confirmReceipt(qint64 installedBuild, const QString &executable, const QString &record);
    // Keeps at most one older confirmed stage of the target. Never fails.
    static void pruneConfirmedBackups(const QString &target, const QString &stage);

    // The bundle three folders above a resolved program path
    // (".../Name.app/Contents/MacOS/Name" -> ".../Name.app").
    static QString bundleOf(const QString &executable);
    // A stage folder the application may write into and delete: a real
    // folder (not a link) beside the bundle, named with `prefix`, with no
    // control characters in its path.
    static bool isUsableStage(const QString &stage, const QString &bundle, const QString &prefix);

    // How many times confirmStartup ran in this process (start-up checks).
    static int confirmCalls();
    // The installer started by the last hand-off, 0 when none is waiting.
    static qint64 installerProcessId();

    static void setSettingsForTests(const Settings &settings);
    // Default settings; a waiting installer the last hand-off started is ended.
    static void resetForTests();
};
