/*
 * Builds one pressable card from a Data value and keeps its texts and lock colour current. The
 * constructor lays the title, optional status line and optional lock out in a ZQCard, then hands
 * that card to the wrapper, whose tap runs the caller's onTap. applyTexts() fills in the title and
 * needs m_title and m_wrapper to exist, so it first runs at the end of construction; Loc::watch
 * holds it for later runs. changeEvent() recolours the lock when the palette changes.
 */
#include "widgets/specialists/specialist_card.h"

#include "core/loc.h"
#include "core/design/app_theme.h"
#include "core/design/scholarly_fonts.h"
#include "core/design/zq_card.h"
#include "core/design/zq_icon_view.h"
#include "core/design/zq_text.h"
#include "widgets/apple_interactive_wrapper.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

SpecialistCard::SpecialistCard(Data data, QWidget *parent) : QWidget(parent), m_data(std::move(data))
{
    setObjectName(QStringLiteral("SpecialistCard"));
    auto *card = new ZQCard;
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(20, 16, 20, 16);
    row->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    m_title = new ZQText(QString(), [this] {
        // The theme is looked up inside the style function, not captured, so each evaluation uses
        // the brightness current at that moment.
        return ScholarlyFonts::outfit({.color = ZQColors::ink(AppTheme::isDarkAt(this)), .fontSize = 18, .fontWeight = 600});
    }, card);
    m_title->setMaxLines(2);
    texts->addWidget(m_title);
    if (m_data.statusLabel && !m_data.statusLabel->isEmpty()) {
        texts->addSpacing(5);
        m_status = new ZQText(*m_data.statusLabel, [this] {
            return ScholarlyFonts::outfit({.color = ZQColors::tertiaryText(AppTheme::isDarkAt(this)), .fontSize = 11});
        }, card);
        texts->addWidget(m_status);
    }
    row->addLayout(texts, 1);
    if (showsLock()) {
        m_lock = new ZQIconView(QStringLiteral("lock_outline"), 20, {}, card);
        row->addWidget(m_lock, 0, Qt::AlignVCenter);
    }
    AppleInteractiveWrapper::Options options;
    // The callback is optional, and calling an empty std::function would throw, hence the test at
    // tap time.
    options.onTap = [this] {
        if (m_data.onTap)
            m_data.onTap();
    };
    options.pressedScale = 0.99;
    options.durationMs = 110;
    options.borderRadius = ZQCorners::all(24);
    m_wrapper = new AppleInteractiveWrapper(card, options, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_wrapper);
    Loc::watch(this, [this] { applyTexts(); });
    applyTexts();
}

QString SpecialistCard::shownTitle() const
{
    // An empty Arabic title falls through to the localised Latin one, so an Arabic interface still
    // shows a name.
    if (Loc::isArabic() && !m_data.titleArabic.isEmpty())
        return m_data.titleArabic;
    return Loc::text(m_data.title);
}

bool SpecialistCard::showsLock() const
{
    // A present but empty label counts as no label, the same test that decides whether the status
    // line is built.
    return m_data.comingSoon || (m_data.statusLabel && !m_data.statusLabel->isEmpty());
}

void SpecialistCard::applyTexts()
{
    m_title->setText(shownTitle());
    m_wrapper->setAccessibleName(shownTitle());
    // m_lock stays null on a card without a lock.
    if (m_lock)
        m_lock->setColor(ZQColors::atOpacity(ZQColors::tertiaryText(AppTheme::isDarkAt(this)), 0.7));
}

void SpecialistCard::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange && m_lock)
        m_lock->setColor(ZQColors::atOpacity(ZQColors::tertiaryText(AppTheme::isDarkAt(this)), 0.7));
    QWidget::changeEvent(event);
}
