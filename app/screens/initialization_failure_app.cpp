#include "screens/initialization_failure_app.h"

#include "core/async.h"
#include "platform/cloud_app.h"
#include "platform/native_services.h"
#include "services/telemetry_service.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

InitializationFailureApp::InitializationFailureApp(QString title, QString message, int timeoutMs,
                                                   std::function<void()> recover, QWidget *parent)
    : QWidget(parent), m_title(std::move(title)), m_message(std::move(message)), m_timeoutMs(timeoutMs),
      m_recover(std::move(recover))
{
    setObjectName(QStringLiteral("InitializationFailureApp"));
    // Always dark, whatever the platform brightness.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xFF151515));
    pal.setColor(QPalette::WindowText, QColor(0xFFF2F2F2));
    pal.setColor(QPalette::ButtonText, QColor(0xFFF2F2F2));
    setPalette(pal);

    auto *layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignCenter);
    layout->setSpacing(12);
    auto *titleLabel = new QLabel(m_title, this);
    titleLabel->setObjectName(QStringLiteral("failureTitle"));
    QFont tf = titleLabel->font();
    tf.setPointSizeF(tf.pointSizeF() * 1.5);
    tf.setWeight(QFont::DemiBold);
    titleLabel->setFont(tf);
    titleLabel->setAlignment(Qt::AlignCenter);
    auto *messageLabel = new QLabel(m_message, this);
    messageLabel->setObjectName(QStringLiteral("failureMessage"));
    messageLabel->setWordWrap(true);
    messageLabel->setAlignment(Qt::AlignCenter);
    messageLabel->setMaximumWidth(420);
    m_retryButton = new QPushButton(QStringLiteral("Coba lagi"), this);
    m_retryButton->setObjectName(QStringLiteral("retryButton"));
    connect(m_retryButton, &QPushButton::clicked, this, [this] { retry(); });
    auto *back = new QPushButton(QStringLiteral("Kembali"), this);
    back->setObjectName(QStringLiteral("backButton"));
    back->setFlat(true);
    back->setEnabled(false);
    layout->addWidget(titleLabel);
    layout->addWidget(messageLabel, 0, Qt::AlignHCenter);
    layout->addSpacing(8);
    layout->addWidget(m_retryButton, 0, Qt::AlignHCenter);
    layout->addWidget(back, 0, Qt::AlignHCenter);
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
