/*
 * Builds a small notice inside an adaptive sheet: an icon tile, a title, a subtitle and a close
 * button. The static show opens the sheet, whose builder creates the dialog with the sheet as
 * parent, and finishes once the awaited sheet call returns. The texts are set in one place, which
 * runs at construction and again through the locale watch.
 */
#include "widgets/catalog/tahqiq_khazanah_dialog.h"

#include "core/design/app_theme.h"
#include "core/design/scholarly_fonts.h"
#include "core/design/zq_icon_view.h"
#include "core/design/zq_text.h"
#include "core/loc.h"
#include "core/locale_scope.h"
#include "core/review_copy.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/apple_interactive_wrapper.h"
#include "widgets/catalog/catalog_pill.h"
#include "widgets/haptics.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {
// The rounded tile holding the lock-and-clock icon.
class LockTile : public QWidget {
public:
    explicit LockTile(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(64, 64);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new ZQIconView(QStringLiteral("lock_clock_outlined"), 30, std::nullopt, this), 0,
                          Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // The colour is looked up on each paint, so a repaint after a theme change picks up the
        // new one.
        p.setBrush(ZQColors::surfaceSubtle(AppTheme::isDarkAt(this)));
        p.drawRoundedRect(QRectF(rect()), 18, 18);
    }
};
} // namespace

TahqiqKhazanahDialog::TahqiqKhazanahDialog(AgentModel agent, std::optional<QString> title, AdaptiveSheet *sheet)
    : QWidget(sheet), m_agent(std::move(agent)), m_givenTitle(std::move(title))
{
    setObjectName(QStringLiteral("TahqiqKhazanahDialog"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 28, 24, 24);
    column->setSpacing(0);
    column->addWidget(new LockTile(this), 0, Qt::AlignHCenter);
    column->addSpacing(16);
    // The title and subtitle start empty; applyTexts fills them at the end of the constructor.
    m_title = new ZQText(QString(), [this] {
        return ScholarlyFonts::outfit({.color = ZQColors::ink(AppTheme::isDarkAt(this)), .fontSize = 20, .fontWeight = 700});
    }, this);
    m_title->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_title);
    column->addSpacing(6);
    m_subtitle = new ZQText(QString(), [this] {
        return ScholarlyFonts::outfit({.color = ZQColors::secondaryText(AppTheme::isDarkAt(this)), .fontSize = 14});
    }, this);
    m_subtitle->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_subtitle);
    column->addSpacing(24);

    m_closeFace = new CatalogPill(CatalogPill::Kind::Filled, QString(), false, kCloseHeight);
    m_closeFace->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The pointer becomes null once the sheet is destroyed, so a late tap does nothing instead of
    // reaching a deleted object.
    QPointer<AdaptiveSheet> owner(sheet);
    m_close = CatalogPill::pressable(m_closeFace, [owner] {
        if (owner)
            owner->close();
    }, 0.975, false);
    m_close->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(m_close);

    // Must follow the creation of both texts, the pill and its wrapper, since applyTexts uses them
    // without a null check.
    applyTexts();
    LocaleScope::watch(this, [this] { applyTexts(); });
}

QString TahqiqKhazanahDialog::resolveTitle(const AgentModel &agent, const std::optional<QString> &title)
{
    // Only presence is tested: a given title wins even when it is an empty string.
    if (title)
        return *title;
    if (Loc::language() == QLatin1String("ar") && !agent.titleArabic.isEmpty())
        return agent.titleArabic;
    return Loc::text(agent.title());
}

void TahqiqKhazanahDialog::applyTexts()
{
    m_title->setText(resolveTitle(m_agent, m_givenTitle));
    m_subtitle->setText(reviewCopy(QStringLiteral("Segera hadir"), QStringLiteral("قريبًا"), QStringLiteral("Coming soon")));
    const QString close = reviewCopy(QStringLiteral("Tutup"), QStringLiteral("إغلاق"), QStringLiteral("Close"));
    // The visible face and the pressable wrapper are separate widgets, so the word is set on each.
    m_closeFace->setText(close);
    m_close->setAccessibleName(close);
}

QCoro::Task<void> TahqiqKhazanahDialog::show(QWidget *context, AgentModel agent, std::optional<QString> title)
{
    Haptics::lightImpact();
    AdaptiveSheetOptions options;
    options.barrierColor = QColor(0, 0, 0, kBarrierAlpha);
    options.maxWidth = kMaxWidth;
    // A named builder: GCC 12 mishandles a temporary converted into a coroutine's std::function parameter.
    AdaptiveSheetBuilder builder = [agent, title](AdaptiveSheet *sheet) -> QWidget * {
        // The builder holds its own copies of agent and title. The sheet it receives becomes the
        // dialog's Qt parent and so deletes it.
        return new TahqiqKhazanahDialog(agent, title, sheet);
    };
    co_await showAdaptiveSheetValue(context, std::move(builder), options);
}
