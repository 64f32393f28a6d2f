#include "assembly/startup.h"

#include "base/detached.h"
#include "core/app_config.h"
#include "core/app_copy.h"
#include "core/app_frame.h"
#include "core/cloud_start.h"
#include "base/async.h"
#include "core/conversation_font_scale.h"
#include "core/design/app_fonts.h"
#include "core/preferences.h"
#include "assembly/zarqelin_app.h"
#include "platform/app_paths.h"
#include "platform/cloud_app.h"
#include "platform/native_services.h"
#include "platform/preferences_store.h"
#include "screens/initialization_failure_app.h"
#include "screens/room_links.h"
#include "screens/specialist_links.h"
#include "services/auth_failure_reporter.h"
#include "services/update/desktop_update_installer.h"
#include "services/desktop_web_view_runtime.h"
#include "services/language_gate.h"
#include "services/telemetry_service.h"
#include "services/diagnostic_report_ui.h"
#include "widgets/app_snack_bar.h"
#include "widgets/release_error_surface.h"

#include <QDebug>
#include <QPointer>

#include <memory>

const QString Startup::kWebRuntimeUnavailable =
    QStringLiteral("Ruang web belum siap pada waktunya. Tutup dan buka kembali aplikasi.");

namespace {

QCoro::Task<void> loadConfiguration(StartupLimits limits)
{
    // The first failure skips the rest of this block.
    try {
        const bool configured = co_await zq::withTimeout(AppConfig::init(), limits.configMs);
        if (!configured)
            co_return;
        const auto prefs = co_await zq::withTimeout(Preferences::obtain(), limits.preferencesMs);
        if (!prefs || !*prefs)
            co_return;
        const QString key = QString::fromLatin1(ConversationFontScale::kPreferenceKey);
        const QVariant stored = (*prefs)->value(key);
        if (!stored.isValid()) {
            ConversationFontScale::set(1.0);
        } else if (const auto scale = (*prefs)->getDouble(key)) {
            ConversationFontScale::set(ConversationFontScale::clamp(*scale));
        }
        // A value of another type leaves the scale as it was.
    } catch (...) {
        qDebug().noquote() << "[Zarqelin] Configuration not loaded:" << describeException(std::current_exception());
    }
}

bool isUnsupported(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const UnsupportedOperationError &) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

void Startup::configureAfterCloudInit()
{
    TelemetryService::instance().init();
    AuthFailureReporter::loadAppVersion(); // not awaited
    ReleaseErrorSurface::install();
    RoomLinks::install();
    SpecialistLinks::install();
    // Report messages go to the message host above the view that asked.
    DiagnosticReportUi::setMessenger([](QWidget *view, DiagnosticReportUi::MessageKind kind, const QString &text,
                                        int durationMs) {
        const SnackType type = kind == DiagnosticReportUi::MessageKind::error     ? SnackType::Error
                               : kind == DiagnosticReportUi::MessageKind::success ? SnackType::Success
                                                                                  : SnackType::Info;
        AppSnackBar::show(view, text, type, durationMs > 0 ? std::optional<int>(durationMs) : std::nullopt);
    });
}

QCoro::Task<void> Startup::run(AppFrame *frame, StartupLimits limits)
{
    QPointer<AppFrame> guard(frame);

    // 0. A data folder that another user could change is neither read nor
    //    written: start-up stops here, before the web runtime, the
    //    preferences and the updates folder, and the window says why. The
    //    stored language cannot be read, so the system's stands in.
    const std::shared_ptr<AppPaths> paths = NativeServices::instance().paths;
    const QString refused = paths ? paths->refusedFolder() : QString();
    if (!refused.isEmpty()) {
        qWarning().noquote() << "[Zarqelin] Start-up stopped: the data folder is refused at" << refused;
        AppConfig::localeNotifier().setValue(LanguageGate::suggest());
        frame->setApplication(new InitializationFailureApp(AppCopy::dataFolderRefusedTitle(),
                                                           AppCopy::dataFolderRefusedMessage(refused)));
        co_return;
    }

    // 1. The first frame of whichever application shows first asks for the
    //    update confirmation, without waiting for it. The faces that frame
    //    did not need load from then on, a file at a time.
    QObject::connect(frame, &AppFrame::firstFrame, frame, [] {
        DesktopUpdateInstaller::confirmStartup();
        AppFonts::loadRestInSteps();
    });

    // 2. Web-view runtime.
    bool webReady = false;
    try {
        webReady = co_await zq::withTimeout(DesktopWebViewRuntime::prepare(), limits.webRuntimeMs);
    } catch (...) {
        qDebug().noquote() << "[Zarqelin] Web runtime failed:" << describeException(std::current_exception());
    }
    if (!webReady && !DesktopWebViewRuntime::unavailableMessage)
        DesktopWebViewRuntime::unavailableMessage = kWebRuntimeUnavailable;

    // 3. Configuration and the reading font scale.
    co_await loadConfiguration(limits);

    // 4. The system overlay style has no counterpart on a desktop window.

    // 5. Cloud start.
    std::exception_ptr failure;
    try {
        co_await zq::withTimeoutOrThrow(startCloudApp(), limits.cloudMs);
        configureAfterCloudInit();
        if (guard)
            guard->setApplication(new ZarqelinApp());
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure || !guard)
        co_return;

    // 6. Failure application.
    const QString error = describeException(failure);
    qDebug().noquote() << "[Zarqelin] Firebase initialization error: " + error + QStringLiteral("\n");
    TelemetryService::instance().reportError(error, QString(), QStringLiteral("firebase_init_failure"),
                                             QStringLiteral("critical"));
    const bool unsupported = isUnsupported(failure);
    const QString title = unsupported ? AppCopy::deviceNotSupportedTitle() : AppCopy::cannotConnectTitle();
    const QString message = unsupported ? AppCopy::deviceNotSupportedMessage() : AppCopy::cannotConnectMessage();
    auto recover = [guard] {
        Startup::configureAfterCloudInit();
        if (guard)
            guard->setApplication(new ZarqelinApp());
    };
    guard->setApplication(new InitializationFailureApp(title, message, limits.retryMs, recover));
}
