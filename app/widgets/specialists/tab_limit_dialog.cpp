/*
 * Asks a yes-or-no question in an adaptive sheet and turns the outcome into a bool. ask() hands
 * the sheet a builder that creates the dialog; the two buttons close the sheet with false or true,
 * and that value comes back through the await. The static text functions supply the wording, so it
 * can be had without creating a dialog.
 */
#include "widgets/specialists/tab_limit_dialog.h"

#include "core/loc.h"
#include "core/review_copy.h"
#include "core/design/app_theme.h"
#include "core/design/zq_button.h"
#include "core/design/zq_flow_layout.h"
#include "core/design/zq_text.h"
#include "core/design/zq_typography.h"
#include "services/agent_session_manager.h"
#include "widgets/adaptive_sheet.h"

#include <QVBoxLayout>

namespace {
// The title goes between straight quotes unchanged: Notes becomes "Notes", and quotes already
// inside it are not escaped.
QString quoted(const QString &title) { return QLatin1Char('"') + title + QLatin1Char('"'); }
} // namespace

QString TabLimitDialog::title()
{
    return reviewCopy(QStringLiteral("Batas Tab Tercapai"), QStringLiteral("الحد الأقصى للتبويبات"),
                      QStringLiteral("Tab Limit Reached"));
}

QString TabLimitDialog::message(const QString &closeTitle, const QString &openTitle)
{
    // The number comes from the session manager, so the sentence follows the real limit.
    // QString::number() writes it without grouping, in the same digits for each language.
    const QString n = QString::number(AgentSessionManager::maxTabs());
    const QString t1 = quoted(closeTitle), t2 = quoted(openTitle);
    // With a limit of 5 and the titles A and B the English text reads: Up to 5 active assistants
    // can stay open together. Close "A" to open "B"?
    return reviewCopy(QStringLiteral("Maksimal ") + n + QStringLiteral(" asisten aktif terbuka bersamaan. Tutup tab ") + t1
                          + QStringLiteral(" untuk membuka ") + t2 + QStringLiteral("?"),
                      QStringLiteral("الحد الأقصى ") + n + QStringLiteral(" تبويبات نشطة معًا. هل تريد إغلاق ") + t1
                          + QStringLiteral(" لفتح ") + t2 + QStringLiteral("؟"),
                      QStringLiteral("Up to ") + n + QStringLiteral(" active assistants can stay open together. Close ") + t1
                          + QStringLiteral(" to open ") + t2 + QStringLiteral("?"));
}

QString TabLimitDialog::confirmLabel()
{
    return reviewCopy(QStringLiteral("Tutup & Buka"), QStringLiteral("إغلاق وفتح"), QStringLiteral("Close & Open"));
}

// The dialog starts without a parent because the builder returns it to the sheet. The sheet
// pointer is kept just by the button handlers.
TabLimitDialog::TabLimitDialog(QString closeTitle, QString openTitle, AdaptiveSheet *sheet) : QWidget(nullptr)
{
    setObjectName(QStringLiteral("TabLimitDialog"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(0);
    m_title = new ZQText(title(), [] { return ZQTypography::screenTitle(); }, this);
    column->addWidget(m_title);
    column->addSpacing(12);
    m_message = new ZQText(message(closeTitle, openTitle),
                           [this] { return ZQTypography::body(ZQColors::secondaryText(AppTheme::isDarkAt(this))); }, this);
    column->addWidget(m_message);
    column->addSpacing(24);
    // The flow layout is created without a parent, since addLayout() below gives it to the column.
    // Both buttons get the dialog as parent directly.
    auto *actions = new ZQFlowLayout(nullptr, 8, 8);
    actions->setRowAlignment(Qt::AlignTrailing);
    m_cancel = new ZQButton(ZQButton::Variant::Text, Loc::tr(QStringLiteral("cancel")), QString(), this);
    m_confirm = new ZQButton(ZQButton::Variant::Filled, confirmLabel(), QString(), this);
    // The bool passed to close() is the answer that ask() reads.
    connect(m_cancel, &QPushButton::clicked, sheet, [sheet] { sheet->close(false); });
    connect(m_confirm, &QPushButton::clicked, sheet, [sheet] { sheet->close(true); });
    actions->addWidget(m_cancel);
    actions->addWidget(m_confirm);
    column->addLayout(actions);
}

QCoro::Task<bool> TabLimitDialog::ask(QWidget *context, QString closeTitle, QString openTitle)
{
    // Named before the await: GCC 12 destroys temporaries of an awaited call twice.
    AdaptiveSheetBuilder build = [closeTitle, openTitle](AdaptiveSheet *sheet) {
        return new TabLimitDialog(closeTitle, openTitle, sheet);
    };
    AdaptiveSheetOptions options;
    options.cornerRadius = kCorner;
    const std::optional<bool> answer = co_await showAdaptiveSheet<bool>(context, std::move(build), options);
    // A sheet that ends without an answer yields an empty optional, which counts as a refusal; no
    // tab is given up unless the user confirmed.
    co_return answer.value_or(false);
}
