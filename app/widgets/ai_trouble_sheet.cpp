/*
 * Builds the content of the trouble sheet and opens it as a coroutine. The two halves meet in the
 * sheet's result: the restart button closes the sheet with true, and the awaiting function turns
 * that value into the call to onRestart. The content itself never sees the callback.
 */
#include "widgets/ai_trouble_sheet.h"

#include "core/loc.h"
#include "core/design/app_theme.h"
#include "core/design/scholarly_fonts.h"
#include "core/design/zq_button.h"
#include "core/design/zq_text.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/ai_trouble_steps.h"

#include <QVBoxLayout>

QColor AiTroubleSheet::background(bool isDark) { return isDark ? QColor(0x292929) : QColor(0xFFFFFF); }

AiTroubleSheet::AiTroubleSheet(AdaptiveSheet *sheet) : QWidget(nullptr)
{
    setObjectName(QStringLiteral("AiTroubleSheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(0);
    m_title = new ZQText(Loc::tr(QStringLiteral("aiHelpTitle")), [this] {
        return ScholarlyFonts::outfit({.color = ZQColors::ink(AppTheme::isDarkAt(this)), .fontSize = 18, .fontWeight = 600});
    }, this);
    column->addWidget(m_title);
    column->addSpacing(16);
    column->addWidget(new AiTroubleSteps(aiTroubleSteps(), this));
    column->addSpacing(8);
    m_restart = new ZQButton(ZQButton::Variant::Filled, Loc::tr(QStringLiteral("aiRestartAction")),
                             QStringLiteral("refresh_rounded"), this);
    m_restart->setObjectName(QStringLiteral("ai-help-restart"));
    m_restart->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_restart->setStyleFn([](bool dark) {
        ZQButtonStyle s = AppTheme::forBrightness(dark).filledButton;
        // A floor and not a fixed height: a theme value of 40 becomes 44, while 52 stays 52.
        s.minHeight = std::max(s.minHeight, 44);
        s.iconSize = 18;
        return s;
    });
    // The sheet is the receiver, so the connection ends with it and the captured pointer is not
    // used after that.
    connect(m_restart, &QPushButton::clicked, sheet, [sheet] { sheet->close(true); });
    column->addWidget(m_restart);
}

QCoro::Task<void> showAiTroubleSheet(QWidget *context, std::function<void()> onRestart)
{
    AdaptiveSheetOptions options;
    // The colour is taken from context's theme because the sheet does not exist yet.
    options.backgroundColor = AiTroubleSheet::background(AppTheme::isDarkAt(context));
    // Named before the await: GCC 12 destroys temporaries of an awaited call twice.
    AdaptiveSheetBuilder build = [](AdaptiveSheet *sheet) { return new AiTroubleSheet(sheet); };
    const std::optional<QVariant> result = co_await showAdaptiveSheet(context, std::move(build), options);
    // The sheet is gone by now, so the restart never runs under it.
    if (result && result->toBool() && onRestart)
        onRestart();
}
