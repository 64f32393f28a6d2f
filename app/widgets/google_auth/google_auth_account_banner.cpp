/*
 * Lays out a scrolling column that tells the user which account to sign in with: title,
 * instruction, guidance and, when the e-mail is known, a chip showing it. The constructor creates
 * the title and instruction empty, then applyTexts() fills them and runs again from the Loc
 * watcher. The e-mail is fixed at construction, so the presence of the chip is decided once.
 * contentHeight() lets a caller ask how tall the column wants to be before choosing the banner's
 * height.
 */
#include "widgets/google_auth/google_auth_account_banner.h"

#include "core/design/app_theme.h"
#include "core/design/zq_icon_view.h"
#include "core/design/zq_radius.h"
#include "core/design/zq_scroll_area.h"
#include "core/design/zq_text.h"
#include "core/design/zq_typography.h"
#include "core/loc.h"
#include "widgets/login_guidance.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// A small pill with an account icon and the e-mail.
class EmailChip : public QWidget {
public:
    EmailChip(const QString &email, QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("emailChip"));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(10, 6, 14, 6);
        row->setSpacing(8);
        row->addWidget(new ZQIconView(QStringLiteral("account_circle"), 18, std::nullopt, this), 0, Qt::AlignVCenter);
        auto *text = new ZQText(email, [] { return ZQTypography::captionMedium(); }, this);
        text->setObjectName(QStringLiteral("chipEmail"));
        text->setTextDirection(Qt::LeftToRight);
        // The address stays on one line, and the Maximum policy below keeps the chip from growing
        // wider than that line needs.
        text->setWrap(false);
        row->addWidget(text, 0, Qt::AlignVCenter);
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The brightness is looked up at each paint, so the pill follows a theme change without
        // being rebuilt.
        const bool dark = AppTheme::isDarkAt(this);
        const QPainterPath shape = ZQRadius::chipBorder().path(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        p.fillPath(shape, ZQColors::surfaceSubtle(dark));
        p.setPen(QPen(ZQColors::borderSubtle(dark), 1));
        p.drawPath(shape);
    }
};
} // namespace

GoogleAuthAccountBanner::GoogleAuthAccountBanner(QString email, QWidget *parent)
    : QWidget(parent), m_email(std::move(email))
{
    setObjectName(QStringLiteral("accountBanner"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QScrollArea *scroll = zqVerticalScrollArea(this, 0);
    auto *content = new QWidget;
    m_content = content;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(4, 4, 4, 12);
    column->setSpacing(0);

    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(new ZQIconView(QStringLiteral("lock_outline"), 20, std::nullopt, content), 0, Qt::AlignVCenter);
    m_title = new ZQText(QString(), [] { return ZQTypography::cardTitle(); }, content);
    m_title->setObjectName(QStringLiteral("bannerTitle"));
    m_title->setMaxLines(1);
    head->addWidget(m_title, 1);
    column->addLayout(head);
    column->addSpacing(10);

    m_instruction = new ZQText(QString(), [] { return ZQTypography::body(); }, content);
    m_instruction->setObjectName(QStringLiteral("instruction"));
    column->addWidget(m_instruction);
    column->addSpacing(12);

    m_guidance = new LoginGuidance(content);
    column->addWidget(m_guidance);

    if (!m_email.isEmpty()) {
        column->addSpacing(8);
        m_chip = new EmailChip(m_email, content);
        auto *chipRow = new QHBoxLayout;
        chipRow->addWidget(m_chip);
        chipRow->addStretch(1);
        column->addLayout(chipRow);
    }
    // Spare height collects below the rows, which keeps them together at the top.
    column->addStretch(1);

    // The content was created without a parent; from here on the scroll area owns it. Being
    // resizable, it follows the viewport's width, which lets the texts wrap.
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    // Has to come after setWidget(), which turns this property on; set any earlier, it would be
    // overwritten and the content would paint its own background.
    content->setAutoFillBackground(false);
    outer->addWidget(scroll);
    applyTexts();
    Loc::watch(this, [this] { applyTexts(); });
}

int GoogleAuthAccountBanner::contentHeight(int width) const
{
    QLayout *column = m_content->layout();
    // Wrapped text grows taller as the width shrinks, so the height is computed for the given
    // width, with the column's margins included. If nothing in the column depends on width, the
    // plain size hint is used.
    return column->hasHeightForWidth() ? column->totalHeightForWidth(width) : column->totalSizeHint().height();
}

QString GoogleAuthAccountBanner::instruction(const QString &email)
{
    QString text = Loc::tr(QStringLiteral("pleaseSignInSameAccount"));
    // With no address the sentence is returned whole, its full stop included.
    if (email.isEmpty())
        return text;
    // The sentence's own full stop would stand before the colon.
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    // "Sign in." becomes "Sign in: " followed by the address. In Arabic the address first goes
    // through Loc::ltr(), since it sits inside a right to left sentence.
    return text + QStringLiteral(": ") + (Loc::isArabic() ? Loc::ltr(email) : email);
}

void GoogleAuthAccountBanner::applyTexts()
{
    m_title->setText(Loc::tr(QStringLiteral("roomSameAccountTitle")));
    m_instruction->setText(instruction(m_email));
}
