/*
 * Shows either a web view's content or a panel explaining why it is unavailable. The constructor
 * decides once, from DesktopWebViewRuntime::unavailableMessage: a message leads to buildPanel(),
 * otherwise the builder runs, so m_panel and m_content are never both set. The panel's retry
 * button starts a coroutine that awaits DesktopWebViewRuntime::prepare() under a time limit, and
 * setChecking() keeps the m_checking flag and the button in step around it.
 */
#include "widgets/desktop_web_view_gate.h"

#include "base/async.h"
#include "core/build_config.h"
#include "core/design/zq_button.h"
#include "core/design/zq_text.h"
#include "core/design/zq_typography.h"
#include "core/loc.h"
#include "widgets/app_snack_bar.h"
#include "services/desktop_web_view_runtime.h"
#include "services/notebook_navigation.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

const QString DesktopWebViewGate::kRetryText = QStringLiteral("Coba kembali setelah pemasangan");
const QString DesktopWebViewGate::kCheckingText = QStringLiteral("Memeriksa…");

namespace {
int s_retryLimitMs = DesktopWebViewGate::kRetryLimitMs;
}

DesktopWebViewGate::DesktopWebViewGate(Builder builder, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (const auto &message = DesktopWebViewRuntime::unavailableMessage) {
        buildPanel(*message);
        return;
    }
    // An empty builder, or one that returns null, leaves the gate blank: content() is null and
    // isShowingPanel() is false too.
    m_content = builder ? builder(this) : nullptr;
    if (m_content)
        layout->addWidget(m_content);
}

void DesktopWebViewGate::buildPanel(const QString &message)
{
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("webViewUnavailablePanel"));
    m_panel->setMaximumWidth(kPanelMaxWidth);

    m_message = new ZQText(message, [] { return ZQTypography::body(); }, m_panel);
    m_message->setAlignment(Qt::AlignHCenter);
    m_message->setWrap(true);
    // The message is a fixed Indonesian text: it reads left to right in every language.
    m_message->setTextDirection(Qt::LayoutDirectionAuto);

    m_download = new ZQButton(ZQButton::Variant::Filled, Loc::tr(QStringLiteral("downloadWebView2")),
                              QString(), m_panel);
    m_download->setObjectName(QStringLiteral("filledButton"));
    connect(m_download, &QPushButton::clicked, this, &DesktopWebViewGate::openDownloadPage);

    m_retry = new ZQButton(ZQButton::Variant::Text, kRetryText, QString(), m_panel);
    connect(m_retry, &QPushButton::clicked, this, [this] { retry(); });

    auto *panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setSpacing(16);
    panelLayout->addWidget(m_message);
    panelLayout->addWidget(m_download, 0, Qt::AlignHCenter);
    panelLayout->addWidget(m_retry, 0, Qt::AlignHCenter);

    // Centred by stretches rather than an alignment flag, so the panel's
    // height follows its own width, not the gate's.
    auto *outer = static_cast<QVBoxLayout *>(layout());
    auto *centre = new QHBoxLayout;
    centre->addStretch(1);
    // Stretch 100 against 1 and 1 gives the panel nearly all the width until it reaches
    // kPanelMaxWidth. A 400 pixel gate gives it about 392; a 1000 pixel gate gives it 480, with
    // about 260 on each side.
    centre->addWidget(m_panel, 100);
    centre->addStretch(1);
    outer->addStretch(1);
    outer->addLayout(centre);
    outer->addStretch(1);
}

void DesktopWebViewGate::openDownloadPage()
{
    if (!NotebookNavigation::openExternally(BuildConfig::instance().webViewDownloadUrl))
    {
        const QString text = Loc::tr(QStringLiteral("browserOpenFailed"));
        AppSnackBar::error(this, text);
        emit notice(text);
    }
}

QCoro::Task<void> DesktopWebViewGate::retry()
{
    if (m_checking)
        co_return;
    // The gate may be destroyed while the coroutine waits, so after the co_await it is reached
    // only through this guarded pointer.
    QPointer<DesktopWebViewGate> self(this);
    setChecking(true);
    try {
        // A timeout and an exception from prepare() both land in the catch block, so the button is
        // released again on either outcome.
        co_await zq::withTimeout(DesktopWebViewRuntime::prepare(), s_retryLimitMs);
    } catch (...) {
        qDebug().noquote() << "[DesktopWebViewGate] Web-view runtime still not ready";
    }
    if (self)
        self->setChecking(false);
}

void DesktopWebViewGate::setChecking(bool checking)
{
    // The flag is set before the null check, so it holds even when there is no panel.
    m_checking = checking;
    if (!m_retry)
        return;
    m_retry->setText(checking ? kCheckingText : kRetryText);
    m_retry->setEnabled(!checking);
}

void DesktopWebViewGate::setRetryLimitMsForTests(int ms) { s_retryLimitMs = ms; }
