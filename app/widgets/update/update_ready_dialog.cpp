#include "widgets/update/update_ready_dialog.h"

#include "base/detached.h"
#include "core/design/app_theme.h"
#include "core/design/zq_button.h"
#include "core/design/zq_colors.h"
#include "core/design/zq_text.h"
#include "core/design/zq_typography.h"
#include "core/loc.h"
#include "core/locale_scope.h"
#include "core/text_keys.h"
#include "services/telemetry_service.h"
#include "services/update/update_service.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/app_snack_bar.h"
#include "widgets/update/update_badge.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {

// A rounded panel behind its content (the version pill, the notes box).
class UpdateDialogPanel : public QWidget {
public:
    UpdateDialogPanel(double radius, QMargins padding, QWidget *parent) : QWidget(parent), m_radius(radius)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(padding);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool dark = AppTheme::isDarkAt(this);
        p.setPen(QPen(ZQColors::borderSubtle(dark), 1));
        p.setBrush(ZQColors::surfaceSubtle(dark));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
    }

private:
    double m_radius;
};

} // namespace

UpdateReadyDialog::UpdateReadyDialog(UpdateService *service, AdaptiveSheet *sheet)
    : QWidget(sheet), m_service(service), m_sheet(sheet)
{
    setObjectName(QStringLiteral("UpdateReadyDialog"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);
    column->addWidget(new UpdateBadge(kBadge, this), 0, Qt::AlignHCenter);
    column->addSpacing(16);

    m_title = new ZQText(QString(), [this] { return ZQTypography::screenTitle(ZQColors::ink(AppTheme::isDarkAt(this))); }, this);
    m_title->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_title);
    column->addSpacing(10);

    m_pill = new UpdateDialogPanel(12, QMargins(12, 4, 12, 4), this);
    m_versionText = new ZQText(QString(), [this] {
        return ZQTypography::captionMedium(ZQColors::secondaryText(AppTheme::isDarkAt(this)));
    }, m_pill);
    m_versionText->setWrap(false);
    m_pill->layout()->addWidget(m_versionText);
    column->addWidget(m_pill, 0, Qt::AlignHCenter);
    column->addSpacing(14);

    m_description = new ZQText(QString(), [this] { return ZQTypography::body(ZQColors::secondaryText(AppTheme::isDarkAt(this))); }, this);
    m_description->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_description);

    m_notesBox = new UpdateDialogPanel(16, QMargins(16, 12, 16, 12), this);
    m_notes = new ZQText(QString(), [this] { return ZQTypography::caption(ZQColors::ink(AppTheme::isDarkAt(this))); }, m_notesBox);
    m_notes->setMaxLines(kNotesLines);
    m_notesBox->layout()->addWidget(m_notes);
    column->addSpacing(16);
    column->addWidget(m_notesBox);
    column->addSpacing(20);

    m_install = new ZQButton(ZQButton::Variant::Filled, QString(), QString(), this);
    m_install->setObjectName(QStringLiteral("updateInstallButton"));
    m_install->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_install->setMinimumHeight(kInstallHeight);
    connect(m_install, &ZQButton::clicked, this, [this] { zq::runDetached(install()); });
    column->addWidget(m_install);
    column->addSpacing(8);
    m_later = new ZQButton(ZQButton::Variant::Text, QString(), QString(), this);
    m_later->setObjectName(QStringLiteral("updateLaterButton"));
    m_later->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_later->setMinimumHeight(kLaterHeight);
    connect(m_later, &ZQButton::clicked, this, [this] {
        if (m_sheet)
            m_sheet->close();
    });
    column->addWidget(m_later);

    if (m_service)
        connect(m_service, &UpdateService::changed, this, [this] { applyState(); });
    applyTexts();
    LocaleScope::watch(this, [this] { applyTexts(); });
}

void UpdateReadyDialog::applyTexts()
{
    const std::optional<UpdateInfo> info = m_service ? m_service->info() : std::nullopt;
    // A failed verification drops the release: the version read before stays,
    // so the pill never reads "Versi " without a number.
    if (info)
        m_version = info->version;
    const QString notes = info ? info->notes : Loc::tr(TextKeys::updateReadyDefaultNotes);
    m_title->setText(Loc::tr(TextKeys::updateReadyTitleDesktop));
    m_versionText->setText(Loc::tr(TextKeys::updateReadyVersion, {Loc::isArabic() ? Loc::ltr(m_version) : m_version}));
    m_pill->setVisible(!m_version.isEmpty());
    m_description->setText(Loc::tr(TextKeys::updateReadyDescDesktop));
    m_notes->setText(notes);
    // The notes are in the release's language, whatever the interface's.
    m_notes->setTextDirection(notes.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    m_notesBox->setVisible(!notes.isEmpty());
    applyState();
}

void UpdateReadyDialog::applyState()
{
    const bool installing = m_service && m_service->status() == UpdateStatus::installing;
    m_install->setText(Loc::tr(installing ? TextKeys::updateInstalling : TextKeys::updateReadyActionDesktop));
    m_install->setEnabled(!installing);
    m_later->setText(Loc::tr(TextKeys::updateReadyLater));
    m_later->setEnabled(!installing);
}

QCoro::Task<void> UpdateReadyDialog::install()
{
    QPointer<UpdateReadyDialog> self(this);
    QPointer<UpdateService> service = m_service;
    if (!service)
        co_return;
    const bool started = co_await service->installNow();
    if (!self)
        co_return;
    if (started) {
        if (self->m_sheet)
            self->m_sheet->close();
        co_return;
    }
    const std::optional<QString> error = service ? service->error() : std::nullopt;
    AppSnackBar::show(self, error.value_or(Loc::tr(TextKeys::updateReadyOpenFailed)));
}

QCoro::Task<void> UpdateReadyDialog::show(QWidget *context, UpdateService *service)
{
    AdaptiveSheetOptions options;
    options.barrierColor = QColor(0, 0, 0, kBarrierAlpha);
    options.barrierDismissible = false;
    options.maxWidth = kMaxWidth;
    QPointer<UpdateService> guarded(service);
    // A named builder: GCC 12 mishandles a temporary converted into a coroutine's std::function parameter.
    AdaptiveSheetBuilder builder = [guarded](AdaptiveSheet *sheet) -> QWidget * {
        return new UpdateReadyDialog(guarded.data(), sheet);
    };
    co_await showAdaptiveSheetValue(context, std::move(builder), options);
}
