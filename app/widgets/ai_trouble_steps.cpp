/*
 * Lays out a list of step texts as numbered rows, with the numbers painted by a small circle
 * widget. The numbers come from the position in the list, so callers pass plain texts without any
 * numbering.
 */
#include "widgets/ai_trouble_steps.h"

#include "core/loc.h"
#include "core/design/app_theme.h"
#include "core/design/scholarly_fonts.h"
#include "core/design/zq_text.h"
#include "core/design/zq_text_runs.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// The 24 x 24 circle with the step's number.
class StepNumber : public QWidget {
public:
    StepNumber(int number, QWidget *parent) : QWidget(parent), m_number(number) { setFixedSize(24, 24); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const bool dark = AppTheme::isDarkAt(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ZQColors::surfaceSubtle(dark));
        p.drawEllipse(rect());
        const ZQTextStyle style = ScholarlyFonts::outfit({.fontSize = 12, .fontWeight = 600});
        p.setFont(style.font(font()));
        p.setPen(ZQColors::ink(dark));
        p.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
        // The number is painted and not a text widget, so each paint also records its area (14 x
        // 14, starting at 5, 5), colour and font in a property. The colour and font must match
        // those used for drawText above.
        setProperty(ZQTextRuns::kProperty,
                    QVariantList{ZQTextRuns::run(QRectF(rect()).adjusted(5, 5, -5, -5), ZQColors::ink(dark), style.font(font()))});
    }

private:
    int m_number;
};
} // namespace

QStringList aiTroubleSteps()
{
    // Looked up on each call and returned as plain strings, so a list already handed out does not
    // follow a later language change.
    return {Loc::tr(QStringLiteral("aiHelpStep1")), Loc::tr(QStringLiteral("aiHelpStep2")),
            Loc::tr(QStringLiteral("aiHelpStep3")), Loc::tr(QStringLiteral("aiHelpStep4"))};
}

AiTroubleSteps::AiTroubleSteps(QStringList steps, QWidget *parent) : QWidget(parent), m_steps(std::move(steps))
{
    setObjectName(QStringLiteral("AiTroubleSteps"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (int i = 0; i < m_steps.size(); ++i) {
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        // Aligned to the top so that the circle stays beside the first line when a long text
        // wraps.
        row->addWidget(new StepNumber(i + 1, this), 0, Qt::AlignTop);
        auto *text = new ZQText(m_steps.at(i), [this] {
            return ScholarlyFonts::outfit(
                {.color = ZQColors::secondaryText(AppTheme::isDarkAt(this)), .fontSize = 14, .height = 1.55});
        }, this);
        row->addWidget(text, 1);
        column->addLayout(row);
        // Also added after the last row, so callers get 12 below the list on top of their own
        // spacing: the trouble sheet's 8 makes a gap of 20 above its button.
        column->addSpacing(12);
    }
}
