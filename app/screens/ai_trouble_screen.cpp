/*
 * Builds a scrolling help page under a fixed bar. The constructor makes the bar and the scroll
 * area once; rebuild() replaces the scrolled content, at first and again from the Loc::watch
 * callback, so pointers taken from subtitleView() and stepsView() end with the next rebuild. The
 * back action is set when the page is shown.
 */
#include "screens/ai_trouble_screen.h"

#include "core/loc.h"
#include "core/navigator.h"
#include "core/design/app_theme.h"
#include "core/design/scholarly_fonts.h"
#include "core/design/zq_scroll_area.h"
#include "core/design/zq_text.h"
#include "widgets/ai_trouble_steps.h"
#include "widgets/onboarding/centred_column.h"
#include "widgets/page_app_bar.h"

#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
QColor pageColor(bool dark) { return dark ? QColor(0x151515) : QColor(0xF6F6F6); }
} // namespace

AiTroubleScreen::AiTroubleScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AiTroubleScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_appBar = new PageAppBar(this);
    m_appBar->setFill(pageColor);
    outer->addWidget(m_appBar);
    m_scroll = zqVerticalScrollArea(this, 0);
    outer->addWidget(m_scroll, 1);
    // Needs m_appBar and m_scroll, so it runs after both exist.
    rebuild();
    Loc::watch(this, [this] { rebuild(); });
}

void AiTroubleScreen::rebuild()
{
    m_appBar->setTitle(Loc::tr(QStringLiteral("aiHelpTitle")));
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(24, 8, 24, 32);
    layout->setSpacing(0);
    m_subtitle = new ZQText(Loc::tr(QStringLiteral("aiHelpSubtitle")), [column] {
        return ScholarlyFonts::outfit(
            {.color = ZQColors::secondaryText(AppTheme::isDarkAt(column)), .fontSize = 14, .height = 1.55});
    }, column);
    layout->addWidget(m_subtitle);
    layout->addSpacing(20);
    m_steps = new AiTroubleSteps(aiTroubleSteps(), column);
    layout->addWidget(m_steps);
    layout->addStretch(1);
    auto *page = new QWidget;
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(new CentredColumn(column, kMaxWidth, page));
    pageLayout->addStretch(1);
    // takeWidget() gives up ownership, so the old page must be deleted here; its subtitle and
    // steps go with it, and the members already point at the new ones.
    delete m_scroll->takeWidget();
    m_scroll->setWidget(page);
}

void AiTroubleScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A pushed page offers the way back.
    QPointer<Navigator> navigator = Navigator::of(this);
    // The page must itself be the navigator's current one, with another to return to.
    if (navigator && navigator->canPop() && navigator->currentPage() == this)
        m_appBar->setOnBack([navigator] {
            // Asked again at the click, since the navigator may be gone or have nothing left to
            // pop by then.
            if (navigator && navigator->canPop())
                navigator->pop();
        });
}

void AiTroubleScreen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), pageColor(AppTheme::isDarkAt(this)));
}
