/*
 * Lays out an icon, two texts and two buttons in a centred column of limited width inside a scroll
 * area, and forwards the button clicks as signals, leaving what to do about them to the receiver.
 * The texts and buttons are created empty; applyTexts() fills them at the end of construction and
 * again when the language changes, so a new text belongs there too.
 */
#include "widgets/google_auth/google_auth_recovery_panel.h"

#include "core/design/app_theme.h"
#include "core/design/scholarly_fonts.h"
#include "core/design/zq_button.h"
#include "core/design/zq_icon_view.h"
#include "core/design/zq_scroll_area.h"
#include "core/design/zq_text.h"
#include "core/design/zq_typography.h"
#include "core/loc.h"
#include "widgets/onboarding/centred_column.h"

#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

GoogleAuthRecoveryPanel::GoogleAuthRecoveryPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("recoveryPanel"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QScrollArea *scroll = zqVerticalScrollArea(this);
    auto *content = new QWidget;
    auto *centre = new QVBoxLayout(content);
    centre->setContentsMargins(24, 24, 24, 24);
    // This stretch and the equal one after the column share the spare height and so centre it.
    // When the content is taller than the panel they shrink to nothing and the area scrolls.
    centre->addStretch(1);

    auto *column = new QWidget;
    auto *items = new QVBoxLayout(column);
    items->setContentsMargins(0, 0, 0, 0);
    items->setSpacing(0);
    auto *icon = new ZQIconView(QStringLiteral("lock_outline"), 40, std::nullopt, column);
    items->addWidget(icon, 0, Qt::AlignHCenter);
    items->addSpacing(16);
    m_title = new ZQText(QString(), [] {
        ScholarlyFonts::Args a;
        a.fontSize = 20;
        a.fontWeight = 600;
        a.height = 1.3;
        return ScholarlyFonts::outfit(a);
    }, column);
    m_title->setObjectName(QStringLiteral("recoveryTitle"));
    m_title->setAlignment(Qt::AlignHCenter);
    items->addWidget(m_title);
    items->addSpacing(10);
    // The colour is worked out inside the function, so a later call picks up the theme in force
    // then; a colour computed here once would stay fixed.
    m_body = new ZQText(QString(), [this] { return ZQTypography::body(ZQColors::secondaryText(AppTheme::isDarkAt(this))); },
                        column);
    m_body->setObjectName(QStringLiteral("recoveryBody"));
    m_body->setAlignment(Qt::AlignHCenter);
    items->addWidget(m_body);
    items->addSpacing(24);
    m_retry = new ZQButton(ZQButton::Variant::Filled, QString(), QStringLiteral("refresh_rounded"), column);
    m_retry->setObjectName(QStringLiteral("recoveryRetry"));
    items->addWidget(m_retry, 0, Qt::AlignHCenter);
    items->addSpacing(8);
    m_later = new ZQButton(ZQButton::Variant::Text, QString(), QString(), column);
    m_later->setObjectName(QStringLiteral("recoveryLater"));
    items->addWidget(m_later, 0, Qt::AlignHCenter);

    // Keeps the column at most 440 wide and in the middle on a wide card.
    centre->addWidget(new CentredColumn(column, kMaxWidth, content));
    centre->addStretch(1);
    scroll->setWidget(content);
    // Lets the content grow to the viewport; at its own natural height the stretches would have
    // nothing to share.
    scroll->setWidgetResizable(true);
    // Has to come after setWidget(), which switches filling on; the panel paints the page colour
    // itself.
    content->setAutoFillBackground(false);
    outer->addWidget(scroll);

    // Signals are connected straight to signals, so a click is passed on without any state being
    // kept here.
    connect(m_retry, &QAbstractButton::clicked, this, &GoogleAuthRecoveryPanel::retryRequested);
    connect(m_later, &QAbstractButton::clicked, this, &GoogleAuthRecoveryPanel::laterRequested);
    // Comes after the widgets are made, because applyTexts() uses all four pointers without
    // checking them.
    applyTexts();
    Loc::watch(this, [this] { applyTexts(); });
}

void GoogleAuthRecoveryPanel::applyTexts()
{
    m_title->setText(Loc::tr(QStringLiteral("googleSessionUnverifiedTitle")));
    m_body->setText(Loc::tr(QStringLiteral("googleSessionUnverified")));
    m_retry->setText(Loc::tr(QStringLiteral("tryAgain")));
    // Shares its key with the leave button of the cancel dialog, so changing that text changes
    // both.
    m_later->setText(Loc::tr(QStringLiteral("cancelGoogleConnectionAction")));
}

void GoogleAuthRecoveryPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), ZQColors::page(AppTheme::isDarkAt(this)));
}
