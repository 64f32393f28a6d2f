#include "widgets/login_guidance.h"

#include "core/design/app_theme.h"
#include "core/design/scholarly_fonts.h"
#include "core/design/zq_button.h"
#include "core/design/zq_scroll_area.h"
#include "core/design/zq_text.h"
#include "core/design/zq_typography.h"
#include "core/loc.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/legal_document_sheet.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
bool darkAt(const QWidget *w) { return AppTheme::isDarkAt(w); }

// The dialog's content: title, the paragraphs in a scrolling body with the
// privacy link after them, and the close action.
class GuidanceDetails : public QWidget {
public:
    explicit GuidanceDetails(AdaptiveSheet *sheet) : QWidget(sheet)
    {
        setObjectName(QStringLiteral("login-guidance-details"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(24, 24, 24, 16);
        column->setSpacing(0);
        auto *title = new ZQText(Loc::tr(QStringLiteral("loginStagesTitle")), [this] {
            return AppTheme::at(this).dialog.titleStyle.withColor(ZQColors::ink(darkAt(this)));
        }, this);
        column->addWidget(title);
        column->addSpacing(16);

        QScrollArea *scroll = zqVerticalScrollArea(this, 0);
        auto *body = new QWidget;
        auto *paragraphs = new QVBoxLayout(body);
        paragraphs->setContentsMargins(0, 0, 0, 0);
        paragraphs->setSpacing(0);
        for (const QString &key : LoginGuidance::detailKeys()) {
            const bool heading = key.endsWith(QLatin1String("Title"));
            auto *p = new ZQText(Loc::tr(key), [this, heading] {
                const bool dark = darkAt(this);
                return heading ? ZQTypography::bodyMedium(ZQColors::ink(dark))
                               : ZQTypography::body(ZQColors::secondaryText(dark));
            }, body);
            p->setObjectName(key);
            paragraphs->addWidget(p);
            paragraphs->addSpacing(12);
        }
        auto *privacy = new ZQButton(ZQButton::Variant::Text, Loc::tr(QStringLiteral("privacyPolicy")), QString(), body);
        privacy->setObjectName(QStringLiteral("login-guidance-privacy"));
        // The policy opens over the dialog, which stays.
        connect(privacy, &QPushButton::clicked, this, [this] { LegalDocumentSheet::showPrivacyPolicy(this); });
        auto *linkRow = new QHBoxLayout;
        linkRow->setContentsMargins(0, 0, 0, 0);
        linkRow->addWidget(privacy);
        linkRow->addStretch(1);
        paragraphs->addLayout(linkRow);
        scroll->setWidget(body);
        body->setAutoFillBackground(false); // on the dialog's own surface
        m_scroll = scroll;
        column->addWidget(scroll, 1);
        column->addSpacing(12);

        auto *actions = new QHBoxLayout;
        actions->addStretch(1);
        auto *close = new ZQButton(ZQButton::Variant::Text, Loc::tr(QStringLiteral("close")), QString(), this);
        close->setObjectName(QStringLiteral("login-guidance-close"));
        connect(close, &QPushButton::clicked, this, [sheet] { sheet->close(); });
        actions->addWidget(close);
        column->addLayout(actions);
    }

    // As tall as the whole text, within the sheet's bounds (the body scrolls).
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const QMargins m = layout()->contentsMargins();
        const int inner = width - m.left() - m.right();
        int body = m_scroll->widget()->heightForWidth(inner);
        if (body < 0)
            body = m_scroll->widget()->sizeHint().height();
        const int chrome = layout()->sizeHint().height() - m_scroll->sizeHint().height();
        return chrome + body;
    }

private:
    QScrollArea *m_scroll = nullptr;
};
} // namespace

LoginGuidance::LoginGuidance(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("LoginGuidance"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    rebuild();
    Loc::watch(this, [this] { rebuild(); });
}

QStringList LoginGuidance::detailKeys()
{
    return {QStringLiteral("loginStageOneTitle"),    QStringLiteral("loginStageOneBody"),
            QStringLiteral("loginStageTwoTitle"),    QStringLiteral("loginStageTwoBody"),
            QStringLiteral("loginGoogleSecurityDetails"), QStringLiteral("loginPrivacyFacts"),
            QStringLiteral("loginOptionalContinue")};
}

void LoginGuidance::rebuild()
{
    QLayout *column = layout();
    while (QLayoutItem *item = column->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    auto caption = [this] { return ZQTypography::caption(ZQColors::secondaryText(darkAt(this))); };
    auto *stage = new ZQText(Loc::tr(QStringLiteral("loginStageTwoBody")), caption, this);
    auto *security = new ZQText(Loc::tr(QStringLiteral("loginGoogleSecurityShort")), caption, this);
    auto *box = static_cast<QVBoxLayout *>(column);
    box->addWidget(stage);
    box->addSpacing(8);
    box->addWidget(security);
    m_details = new ZQButton(ZQButton::Variant::Text, Loc::tr(QStringLiteral("loginGuidanceDetails")), QString(), this);
    m_details->setObjectName(QStringLiteral("login-guidance-details-button"));
    connect(m_details, &QPushButton::clicked, this, [this] { showDetails(this); });
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_details);
    row->addStretch(1);
    box->addLayout(row);
}

QCoro::Task<void> LoginGuidance::showDetails(QWidget *context)
{
    AdaptiveSheetOptions options;
    options.isScrollControlled = true;
    AdaptiveSheetBuilder builder = [](AdaptiveSheet *sheet) { return new GuidanceDetails(sheet); };
    co_await showAdaptiveSheetValue(context, std::move(builder), options);
}
