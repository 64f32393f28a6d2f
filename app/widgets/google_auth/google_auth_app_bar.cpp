/*
 * Provides the top bar of the Google sign-in screen and the thin progress line that goes with it.
 * The purpose given to the bar settles its shape for good: only aiRoom gets the "continue" and
 * "close" buttons, so m_continue and m_close are null otherwise and are checked before use. All
 * labels start empty and are filled by applyTexts() once the widgets exist. The progress line
 * keeps a fraction from 0 to 1 and paints it as a filled part of its width.
 */
#include "widgets/google_auth/google_auth_app_bar.h"

#include "core/design/app_theme.h"
#include "core/design/zq_button.h"
#include "core/design/zq_text.h"
#include "core/loc.h"
#include "widgets/round_icon_button.h"

#include <QHBoxLayout>
#include <QPainter>
#include <algorithm>

GoogleAuthAppBar::GoogleAuthAppBar(GoogleConnectionPurpose purpose, QWidget *parent)
    : QWidget(parent), m_purpose(purpose)
{
    setObjectName(QStringLiteral("googleAuthAppBar"));
    setFixedHeight(kHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(4);

    m_back = new RoundIconButton(QStringLiteral("arrow_back_rounded"), QString(), this);
    m_back->setObjectName(QStringLiteral("back"));
    row->addWidget(m_back);
    row->addSpacing(8);

    // The style is looked up through the bar each time it is asked for, not copied once, so it can
    // follow the theme.
    m_title = new ZQText(QString(), [this] { return AppTheme::at(this).appBar.titleStyle.withSize(18); }, this);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setMaxLines(1);
    m_title->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    // The title gives way to the actions; it is cut at its one line.
    m_title->setMinimumWidth(48);
    m_title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addWidget(m_title, 1);

    m_help = new RoundIconButton(QStringLiteral("help_outline"), QString(), this);
    m_help->setObjectName(QStringLiteral("help"));
    row->addWidget(m_help);
    m_reload = new RoundIconButton(QStringLiteral("refresh_rounded"), QString(), this);
    m_reload->setObjectName(QStringLiteral("reload"));
    row->addWidget(m_reload);
    if (purpose == GoogleConnectionPurpose::aiRoom) {
        m_continue = new ZQButton(ZQButton::Variant::Text, QString(), QString(), this);
        m_continue->setObjectName(QStringLiteral("continue"));
        row->addWidget(m_continue);
        m_close = new RoundIconButton(QStringLiteral("close_rounded"), QString(), this);
        m_close->setObjectName(QStringLiteral("close"));
        row->addWidget(m_close);
    }
    applyTexts();
}

QString GoogleAuthAppBar::helpTooltip()
{
    const QString lang = Loc::language();
    if (lang == QLatin1String("ar"))
        return QStringLiteral("مساعدة تسجيل الدخول");
    if (lang == QLatin1String("en"))
        return QStringLiteral("Sign-in help");
    // Indonesian is the fallback: any language code other than "ar" and "en" ends here.
    return QStringLiteral("Bantuan masuk akun");
}

void GoogleAuthAppBar::applyTexts()
{
    m_back->setTooltipText(Loc::tr(QStringLiteral("back")));
    m_title->setText(Loc::tr(m_purpose == GoogleConnectionPurpose::aiRoom ? QStringLiteral("roomSameAccountTitle")
                                                                            : QStringLiteral("loginTitle")));
    m_help->setTooltipText(helpTooltip());
    m_reload->setTooltipText(Loc::tr(QStringLiteral("tryAgain")));
    if (m_continue)
        m_continue->setText(Loc::tr(QStringLiteral("ui_5bcbc797a7")));
    if (m_close)
        m_close->setTooltipText(Loc::tr(QStringLiteral("cancelSignIn")));
}

void GoogleAuthAppBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // "Continue" takes at most half the screen.
    if (m_continue)
        m_continue->setMaximumWidth(std::max(m_continue->minimumSizeHint().width(), window()->width() / 2));
}

void GoogleAuthAppBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), AppTheme::at(this).appBar.background);
}

GoogleAuthProgressLine::GoogleAuthProgressLine(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("progressLine"));
    // The height is reserved even while nothing is drawn, so the layout around the line does not
    // jump when it appears.
    setFixedHeight(kHeight);
}

void GoogleAuthProgressLine::setProgress(double progress)
{
    // Out of range values are pulled in, so 1.5 counts as 1.0. Comparing after the clamp also
    // means that repeated reports beyond the end cause no repaint.
    progress = std::clamp(progress, 0.0, 1.0);
    if (progress == m_progress)
        return;
    m_progress = progress;
    update();
}

void GoogleAuthProgressLine::paintEvent(QPaintEvent *)
{
    if (!lineShown())
        return;
    QPainter p(this);
    const bool dark = AppTheme::isDarkAt(this);
    p.fillRect(rect(), ZQColors::borderSubtle(dark));
    // The cast rounds down: a width of 400 at 0.333 fills 133 pixels. In a right to left layout
    // the bar then starts at 267 and grows towards the left.
    const int filled = int(width() * m_progress);
    const QRect bar = layoutDirection() == Qt::RightToLeft ? QRect(width() - filled, 0, filled, height())
                                                            : QRect(0, 0, filled, height());
    p.fillRect(bar, ZQColors::ink(dark));
}
