/*
 * Builds the panel shown when start-up fails and drives its retry. The constructor fills an
 * AppErrorState from the stored texts; whether a recover callback was given decides if there is a
 * retry button and which icon appears. A press runs retry(), which marks the panel busy, starts
 * the cloud again under the time limit and then calls the callback. A failure is reported to
 * telemetry and the button is enabled again for another try.
 */
#include "screens/initialization_failure_app.h"

#include "base/async.h"
#include "base/detached.h"
#include "core/cloud_start.h"
#include "core/design/app_fonts.h"
#include "core/design/app_theme.h"
#include "core/design/zq_button.h"
#include "core/design/zq_text.h"
#include "services/telemetry_service.h"
#include "widgets/app_error_state.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

InitializationFailureApp::InitializationFailureApp(QString title, QString message, int timeoutMs,
                                                   std::function<void()> recover, QWidget *parent)
    : QWidget(parent), m_title(std::move(title)), m_message(std::move(message)), m_timeoutMs(timeoutMs),
      m_recover(std::move(recover))
{
    setObjectName(QStringLiteral("InitializationFailureApp"));
    AppFonts::ensureLoaded();
    // Always the dark theme, whatever the platform brightness, and one
    // left-to-right locale.
    setAutoFillBackground(true);
    AppTheme::applyTo(this, true);
    setLayoutDirection(Qt::LeftToRight);

    AppErrorState::Fields fields;
    fields.title = m_title;
    fields.message = m_message;
    if (m_recover) {
        fields.icon = QStringLiteral("wifi_off_rounded");
        fields.onAction = [this] { retry(); };
        fields.actionLabel = QStringLiteral("Coba lagi");
        fields.actionIcon = QStringLiteral("refresh_rounded");
    } else {
        fields.icon = QStringLiteral("lock_outline");
    }
    // The secondary ("") and tertiary ("Kembali") labels have no action, so no buttons.
    fields.secondaryLabel = QString();
    fields.tertiaryLabel = QStringLiteral("Kembali");
    m_errorState = new AppErrorState(std::move(fields), this);
    // The layout stays left to right; the texts, which may be Arabic, read
    // in their own direction.
    m_errorState->titleView()->setTextDirection(Qt::LayoutDirectionAuto);
    m_errorState->messageView()->setTextDirection(Qt::LayoutDirectionAuto);
    m_retryButton = m_errorState->actionButton();
    if (m_retryButton)
        m_retryButton->setObjectName(QStringLiteral("retryButton"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_errorState);
}

// Here the timeout of 0 has no effect: with an empty callback retry() returns before it reaches
// the wait.
InitializationFailureApp::InitializationFailureApp(QString title, QString message, QWidget *parent)
    : InitializationFailureApp(std::move(title), std::move(message), 0, {}, parent)
{
}

// Needs m_retryButton, which a stopped panel does not have. The one caller, retry(), has already
// returned by then if m_recover is empty.
void InitializationFailureApp::setBusy(bool busy)
{
    m_busy = busy;
    m_retryButton->setEnabled(!busy);
    emit busyChanged(busy);
}

QCoro::Task<void> InitializationFailureApp::retry()
{
    if (m_busy || !m_recover)
        co_return;
    setBusy(true);
    // The panel can be deleted while the start is awaited or inside m_recover, which shows the
    // root view, so members are touched afterwards only if this pointer still holds.
    QPointer<InitializationFailureApp> self(this);
    // Kept outside the handler so that a time-out, a failed start and an exception from m_recover
    // all reach the one report below, which also runs if the panel has gone.
    std::exception_ptr failure;
    try {
        // A cloud app that finished starting after the first limit is kept.
        co_await zq::withTimeoutOrThrow(startCloudApp(true), m_timeoutMs);
        if (!self)
            co_return;
        m_recover();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        TelemetryService::instance().reportError(describeException(failure), QString(),
                                                 QStringLiteral("firebase_init_retry_failure"),
                                                 QStringLiteral("critical"));
    if (self)
        setBusy(false);
}
