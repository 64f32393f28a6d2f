#include "screens/initialization_failure_app.h"

#include "core/async.h"
#include "core/design/app_fonts.h"
#include "core/design/app_theme.h"
#include "core/design/zq_button.h"
#include "platform/cloud_app.h"
#include "platform/native_services.h"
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
    fields.icon = QStringLiteral("wifi_off_rounded");
    fields.onAction = [this] { retry(); };
    fields.actionLabel = QStringLiteral("Coba lagi");
    fields.actionIcon = QStringLiteral("refresh_rounded");
    // The secondary ("") and tertiary ("Kembali") labels have no action, so no buttons.
    fields.secondaryLabel = QString();
    fields.tertiaryLabel = QStringLiteral("Kembali");
    m_errorState = new AppErrorState(std::move(fields), this);
    m_retryButton = m_errorState->actionButton();
    m_retryButton->setObjectName(QStringLiteral("retryButton"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_errorState);
}

void InitializationFailureApp::setBusy(bool busy)
{
    m_busy = busy;
    m_retryButton->setEnabled(!busy);
    emit busyChanged(busy);
}

QCoro::Task<void> InitializationFailureApp::initializeCloud()
{
    std::shared_ptr<CloudApp> cloud = NativeServices::instance().cloudApp;
    if (!cloud)
        throw std::runtime_error("no cloud back end registered");
    if (!cloud->hasDefaultApp())
        co_await cloud->initializeDefault();
}

QCoro::Task<void> InitializationFailureApp::retry()
{
    if (m_busy)
        co_return;
    setBusy(true);
    QPointer<InitializationFailureApp> self(this);
    std::exception_ptr failure;
    try {
        co_await zq::withTimeoutOrThrow(initializeCloud(), m_timeoutMs);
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
