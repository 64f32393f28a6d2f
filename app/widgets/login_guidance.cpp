/*
 * Shows two short sign-in notes and a link-like button that opens a dialog with the longer
 * explanation. The constructor creates the texts empty, and applyTexts() fills them then and again
 * whenever Loc reports a change. The dialog is separate from the widget: the static showDetails()
 * builds it from the keys in detailKeys() and can be called with another context widget.
 */
#include "widgets/login_guidance.h"

#include "core/app_copy.h"
#include "core/design/app_theme.h"
#include "core/design/zq_button.h"
#include "core/design/zq_text.h"
#include "core/design/zq_typography.h"
#include "core/loc.h"
#include "core/text_keys.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/google_auth/auth_dialog_content.h"
#include "widgets/legal_document_sheet.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
// A link-like text button whose label lines up with the texts beside it.
ZQButtonStyle linkStyle(bool isDark)
{
    // This is a copy of the theme's style, so the changes stay with the buttons that use this
    // function.
    ZQButtonStyle s = AppTheme::forBrightness(isDark).textButton;
    s.paddingH = 0;
    s.minWidth = 0;
    return s;
}
} // namespace

LoginGuidance::LoginGuidance(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("loginGuidance"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The colour is worked out inside the lambda, so each call uses the brightness at that moment.
    auto caption = [this] { return ZQTypography::caption(ZQColors::secondaryText(AppTheme::isDarkAt(this))); };
    m_body = new ZQText(QString(), caption, this);
    column->addWidget(m_body);
    column->addSpacing(8);
    m_security = new ZQText(QString(), caption, this);
    column->addWidget(m_security);
    column->addSpacing(4);
    m_details = new ZQButton(ZQButton::Variant::Text, QString(), QString(), this);
    m_details->setObjectName(QStringLiteral("guidanceDetails"));
    m_details->setStyleFn(linkStyle);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_details);
    // The stretch takes the spare width, so the button keeps its natural size at the start of the
    // row.
    row->addStretch(1);
    column->addLayout(row);
    connect(m_details, &QAbstractButton::clicked, this, [this] { showDetails(this); });
    applyTexts();
    Loc::watch(this, [this] { applyTexts(); });
}

void LoginGuidance::applyTexts()
{
    m_body->setText(Loc::tr(TextKeys::loginStageTwoBody));
    m_security->setText(Loc::tr(TextKeys::loginGoogleSecurityShort));
    m_details->setText(Loc::tr(TextKeys::loginGuidanceDetails));
}

// The order here is the order in the dialog. A title key comes before its body, since the dialog
// adds them one by one.
QStringList LoginGuidance::detailKeys()
{
    return {TextKeys::loginStageOneTitle, TextKeys::loginStageOneBody,        TextKeys::loginStageTwoTitle,
            TextKeys::loginStageTwoBody,  TextKeys::loginGoogleSecurityDetails, TextKeys::loginPrivacyFacts,
            TextKeys::loginOptionalContinue};
}

QCoro::Task<void> LoginGuidance::showDetails(QWidget *context)
{
    AdaptiveSheetBuilder builder = [](AdaptiveSheet *sheet) -> QWidget * {
        auto *content = new AuthDialogContent(sheet);
        content->setObjectName(QStringLiteral("loginDetailsDialog"));
        content->addTitle(Loc::tr(TextKeys::loginStagesTitle));
        // The second argument of addText() depends on the key's own text ending in "Title", not on
        // the constant's name. A new heading key needs that ending to be treated like the existing
        // ones.
        for (const QString &key : detailKeys())
            content->addText(Loc::tr(key), key.endsWith(QLatin1String("Title")));
        // The policy opens over the dialog, which stays.
        auto *privacy = new ZQButton(ZQButton::Variant::Text, Loc::tr(TextKeys::privacyPolicy), QString(), content);
        privacy->setObjectName(QStringLiteral("detailsPrivacy"));
        privacy->setStyleFn(linkStyle);
        // With content as the context object, the connection ends when the dialog's content is
        // destroyed, so the captured pointer is not used after that.
        QObject::connect(privacy, &QAbstractButton::clicked, content,
                         [content] { LegalDocumentSheet::showPrivacyPolicy(content); });
        // The button sits in a row of its own with a stretch, so it is not widened to the dialog's
        // full width.
        auto *link = new QWidget(content);
        auto *linkRow = new QHBoxLayout(link);
        linkRow->setContentsMargins(0, 0, 0, 0);
        linkRow->addWidget(privacy);
        linkRow->addStretch(1);
        content->addWidget(link);
        content->addAction(ZQButton::Variant::Filled, AppCopy::close(), QVariant(), QStringLiteral("detailsClose"));
        return content;
    };
    co_await showAdaptiveSheetValue(context, std::move(builder));
}
