#include "widgets/update/update_ready_banner.h"

#include "base/detached.h"
#include "core/design/app_theme.h"
#include "core/design/zq_button.h"
#include "core/design/zq_card.h"
#include "core/design/zq_colors.h"
#include "core/design/zq_text.h"
#include "core/design/zq_typography.h"
#include "core/loc.h"
#include "core/locale_scope.h"
#include "core/text_keys.h"
#include "services/telemetry_service.h"
#include "services/update/update_service.h"
#include "widgets/app_snack_bar.h"
#include "widgets/update/linear_progress_bar.h"
#include "widgets/update/update_badge.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

UpdateReadyBanner::UpdateReadyBanner(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("updateReadyBanner"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_progressTimer.setSingleShot(true);
    m_progressTimer.setInterval(kProgressRepaintMs);
    connect(&m_progressTimer, &QTimer::timeout, this, [this] {
        if (m_progressPending)
            applyProgress();
    });
    connect(&UpdateService::instance(), &UpdateService::changed, this, &UpdateReadyBanner::onServiceChanged);
    LocaleScope::watch(this, [this] { rebuild(); });
    rebuild();
}

void UpdateReadyBanner::onServiceChanged()
{
    const UpdateService &service = UpdateService::instance();
    // During a download only the bar changes: a few repaints a second at most.
    if (m_shown == UpdateStatus::downloading && service.status() == UpdateStatus::downloading && m_bar) {
        if (m_progressTimer.isActive()) {
            m_progressPending = true;
            return;
        }
        applyProgress();
        return;
    }
    rebuild();
}

void UpdateReadyBanner::applyProgress()
{
    m_progressPending = false;
    const std::optional<UpdateInfo> &info = UpdateService::instance().info();
    if (m_bar)
        m_bar->setValue(info ? info->progress : std::nullopt);
    m_progressTimer.start();
}

QWidget *UpdateReadyBanner::buildRow(const QString &text)
{
    auto *row = new QWidget(this);
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(0, 12, 0, 12);
    column->setSpacing(10);
    m_message = new ZQText(text, [this] { return ZQTypography::bodyMedium(ZQColors::ink(AppTheme::isDarkAt(this))); }, row);
    column->addWidget(m_message);
    return row;
}

QWidget *UpdateReadyBanner::buildReadyCard()
{
    const UpdateInfo info = *UpdateService::instance().info();
    auto *outer = new QWidget(this);
    auto *outerLayout = new QVBoxLayout(outer);
    outerLayout->setContentsMargins(0, 0, 0, 16);
    auto *card = new ZQCard(outer);
    card->setObjectName(QStringLiteral("updateReadyCard"));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(16);
    row->addWidget(new UpdateBadge(kBadge, card), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    QString title = Loc::tr(TextKeys::updateBannerTitleDesktop, {info.version});
    if (Loc::isArabic()) // "v1.4.0" reads left to right as one piece
        title.replace(QLatin1Char('v') + info.version, Loc::ltr(QLatin1Char('v') + info.version));
    m_title = new ZQText(title,
                         [this] { return ZQTypography::cardTitle(ZQColors::ink(AppTheme::isDarkAt(this))); }, card);
    m_message = new ZQText(Loc::tr(TextKeys::updateBannerDescDesktop),
                           [this] { return ZQTypography::caption(ZQColors::secondaryText(AppTheme::isDarkAt(this))); }, card);
    m_message->setMaxLines(2);
    texts->addWidget(m_title);
    texts->addWidget(m_message);
    row->addLayout(texts, 1);
    m_action = new ZQButton(ZQButton::Variant::Filled, Loc::tr(TextKeys::updateBannerActionDesktop), QString(), card);
    m_action->setObjectName(QStringLiteral("updateBannerAction"));
    connect(m_action, &ZQButton::clicked, this, [this] { zq::runDetached(install()); });
    row->addWidget(m_action, 0, Qt::AlignVCenter);
    outerLayout->addWidget(card);
    return outer;
}

void UpdateReadyBanner::rebuild()
{
    m_progressTimer.stop();
    m_progressPending = false;
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
        m_content = nullptr;
    }
    m_bar = nullptr;
    m_message = nullptr;
    m_title = nullptr;
    m_action = nullptr;
    m_readyCard = false;
    m_shown.reset();

    const UpdateService &service = UpdateService::instance();
    const UpdateStatus status = service.status();
    const std::optional<UpdateInfo> &info = service.info();
    switch (status) {
    case UpdateStatus::downloading:
        m_content = buildRow(Loc::tr(TextKeys::updateDownloading));
        m_bar = new LinearProgressBar(m_content);
        m_bar->setValue(info ? info->progress : std::nullopt);
        m_content->layout()->addWidget(m_bar);
        break;
    case UpdateStatus::installing:
        m_content = buildRow(Loc::tr(TextKeys::updateInstalling));
        m_bar = new LinearProgressBar(m_content);
        m_content->layout()->addWidget(m_bar);
        break;
    case UpdateStatus::error: {
        m_content = buildRow(service.error().value_or(Loc::tr(TextKeys::updateDownloadFailed)));
        m_action = new ZQButton(ZQButton::Variant::Text, Loc::tr(TextKeys::updateRetry), QString(), m_content);
        connect(m_action, &ZQButton::clicked, this, [] { zq::runDetached(UpdateService::instance().retry()); });
        static_cast<QVBoxLayout *>(m_content->layout())->addWidget(m_action, 0, Qt::AlignLeading);
        break;
    }
    case UpdateStatus::awaitingDownload:
        m_content = buildRow(Loc::tr(TextKeys::updateMeteredBody));
        m_action = new ZQButton(ZQButton::Variant::Text, Loc::tr(TextKeys::updateDownloadNow), QString(), m_content);
        connect(m_action, &ZQButton::clicked, this,
                [] { zq::runDetached(UpdateService::instance().downloadOnMeteredNetwork()); });
        static_cast<QVBoxLayout *>(m_content->layout())->addWidget(m_action, 0, Qt::AlignLeading);
        break;
    case UpdateStatus::readyToInstall:
        if (info && info->isReady()) {
            m_content = buildReadyCard();
            m_readyCard = true;
        }
        break;
    case UpdateStatus::idle:
    case UpdateStatus::checking:
        break; // checking is silent
    }
    if (!m_content) {
        setVisible(false);
        return;
    }
    m_shown = status;
    m_layout->addWidget(m_content);
    m_content->show();
    setVisible(true);
    if (m_bar)
        m_progressTimer.start();
}

QCoro::Task<void> UpdateReadyBanner::install()
{
    QPointer<UpdateReadyBanner> self(this);
    const bool started = co_await UpdateService::instance().installNow();
    if (started || !self || !self->isVisible())
        co_return;
    const std::optional<QString> error = UpdateService::instance().error();
    AppSnackBar::show(self, error.value_or(Loc::tr(TextKeys::updateReadyOpenFailed)));
}
