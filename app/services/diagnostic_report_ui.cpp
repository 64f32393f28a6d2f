/*
 * Runs one report from a button press to the final message: it announces the sending, awaits
 * DiagnosticReportService::send(), copies the reference and shows success or failure. A
 * process-wide flag turns away a second press while the first is under way, so each way out has to
 * clear it. Messages go through one replaceable function shared by all views.
 */
#include "services/diagnostic_report_ui.h"

#include "core/loc.h"

#include <QClipboard>
#include <QDebug>
#include <QGuiApplication>

namespace {

bool g_inFlight = false;

DiagnosticReportUi::Messenger &messenger()
{
    static DiagnosticReportUi::Messenger m;
    return m;
}

// A duration of 0 leaves the time to the message kind; only the success message passes its own.
void show(QWidget *view, DiagnosticReportUi::MessageKind kind, const QString &text, int durationMs = 0)
{
    if (messenger())
        messenger()(view, kind, text, durationMs);
    else
        qDebug().noquote() << "[DiagnosticReport]" << text;
}

} // namespace

QCoro::Task<void> DiagnosticReportUi::submitDiagnosticFromUi(QWidget *view, QString code,
                                                             std::optional<QString> page, QString stage,
                                                             std::optional<RoomFailure> failure,
                                                             DiagnosticFlags flags)
{
    if (g_inFlight)
        co_return;
    // Set before the first suspension, so a press arriving during the wait already finds it true.
    g_inFlight = true;
    // The widget may be destroyed while the report is awaited; the guard then turns null, whereas
    // the raw pointer would dangle.
    const QPointer<QWidget> guard(view);
    try {
        show(view, MessageKind::info, Loc::tr(QStringLiteral("reportSending")));
        const std::optional<QString> reference = co_await DiagnosticReportService::send(
            std::move(code), std::move(failure), std::move(flags), std::move(page), std::move(stage));
        // With the view gone the clipboard stays untouched and no message appears, even if the
        // report was accepted.
        if (!guard) {
            g_inFlight = false;
            co_return;
        }
        if (!reference) {
            show(view, MessageKind::error, Loc::tr(QStringLiteral("reportFailed")));
            g_inFlight = false;
            co_return;
        }
        // The toolkit's clipboard write is synchronous: nothing to wait for.
        if (QClipboard *clipboard = QGuiApplication::clipboard())
            clipboard->setText(*reference);
        show(view, MessageKind::success, Loc::tr(QStringLiteral("reportSent"), {*reference}), kSuccessMessageMs);
        g_inFlight = false;
    } catch (...) {
        // An exception from the messenger, for example, would otherwise leave the flag set and
        // block later reports until a restart.
        g_inFlight = false;
        throw;
    }
}

bool DiagnosticReportUi::reportInFlight() { return g_inFlight; }

void DiagnosticReportUi::setMessenger(Messenger m) { messenger() = std::move(m); }

void DiagnosticReportUi::resetForTests()
{
    g_inFlight = false;
    messenger() = nullptr;
}
