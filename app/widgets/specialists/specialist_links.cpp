/*
 * Opens what a specialist entry leads to: a coming-soon sheet or the catalog page.
 * showComingSoon() picks a heading, wraps comingSoonPanel() in a builder and awaits the sheet that
 * shows it. openIntroductionDeck() goes through the same sheet with a heading of its own, while
 * openResearchLibrary() pushes a named route on the context's navigator with the agent as its
 * argument.
 */
#include "widgets/specialists/specialist_links.h"

#include "core/loc.h"
#include "core/navigator.h"
#include "core/review_copy.h"
#include "core/design/app_theme.h"
#include "core/design/scholarly_fonts.h"
#include "core/design/zq_button.h"
#include "core/design/zq_icon_view.h"
#include "core/design/zq_text.h"
#include "core/design/zq_typography.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/haptics.h"

#include <QPointer>
#include <QVBoxLayout>

namespace {

// The coming-soon panel: a lock-and-clock icon, the title, "coming soon" and
// a close button.
QWidget *comingSoonPanel(AdaptiveSheet *sheet, const QString &title)
{
    // Brightness is read once, from the sheet's parent, and copied into the text styles below. The
    // panel itself has no parent at this point.
    const bool dark = AppTheme::isDarkAt(sheet->parentWidget());
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("ComingSoonPanel"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(24, 28, 24, 24);
    column->setSpacing(0);
    column->addWidget(new ZQIconView(QStringLiteral("lock_clock_outlined"), 32, ZQColors::ink(dark), panel), 0,
                      Qt::AlignHCenter);
    column->addSpacing(16);
    auto *heading = new ZQText(title, [dark] {
        return ScholarlyFonts::outfit({.color = ZQColors::ink(dark), .fontSize = 20, .fontWeight = 700, .height = 1.3});
    }, panel);
    heading->setObjectName(QStringLiteral("comingSoonTitle"));
    heading->setAlignment(Qt::AlignHCenter);
    column->addWidget(heading);
    column->addSpacing(6);
    auto *line = new ZQText(reviewCopy(QStringLiteral("Segera hadir"), QStringLiteral("قريبًا"), QStringLiteral("Coming soon")),
                            [dark] { return ZQTypography::body(ZQColors::secondaryText(dark)); }, panel);
    line->setAlignment(Qt::AlignHCenter);
    column->addWidget(line);
    column->addSpacing(24);
    auto *close = new ZQButton(ZQButton::Variant::Filled,
                               reviewCopy(QStringLiteral("Tutup"), QStringLiteral("إغلاق"), QStringLiteral("Close")),
                               QString(), panel);
    close->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The sheet is the connection's context object, so the connection ends with it and the
    // captured pointer is not used after its destruction.
    QObject::connect(close, &QPushButton::clicked, sheet, [sheet] { sheet->close(); });
    column->addWidget(close);
    return panel;
}

} // namespace

namespace SpecialistLinks {

bool insideShell(const QWidget *) { return false; }

bool returnToShellHome(QWidget *) { return false; }

QCoro::Task<void> showComingSoon(QWidget *context, AgentModel agent, std::optional<QString> title)
{
    Haptics::lightImpact();
    QString heading;
    // The order matters: a title from the caller wins even if it is an empty string, because the
    // test is for presence. Next comes a non-empty Arabic title in the Arabic interface, and last
    // the localised agent title.
    if (title)
        heading = *title;
    else if (Loc::isArabic() && !agent.titleArabic.isEmpty())
        heading = agent.titleArabic;
    else
        heading = Loc::text(agent.title());
    // Named before the await: GCC 12 destroys temporaries of an awaited call twice.
    AdaptiveSheetBuilder build = [heading](AdaptiveSheet *sheet) { return comingSoonPanel(sheet, heading); };
    // The sheet has no choice to report, so its result is dropped; the await just keeps the task
    // running until the sheet is done.
    const std::optional<QVariant> closed = co_await showAdaptiveSheet(context, std::move(build));
    Q_UNUSED(closed);
}

QCoro::Task<void> openResearchLibrary(QWidget *context, AgentModel agent)
{
    // Without a navigator around the context the task ends quietly and nothing is pushed.
    QPointer<Navigator> navigator = Navigator::of(context);
    if (!navigator)
        co_return;
    // The agent travels as a QVariant. It and the route are named locals, so both live in the
    // coroutine frame for the whole await.
    const QVariant argument = QVariant::fromValue(agent);
    const QString route = QStringLiteral("/catalog");
    co_await navigator->pushNamed(route, argument);
}

QCoro::Task<void> openIntroductionDeck(QWidget *context, AgentModel agent, std::function<void()>)
{
    // The deck is not part of this build yet; the introduction is announced.
    const std::optional<QString> title = reviewCopy(QStringLiteral("Mengenal Fikih Vavezedaze"),
                                                    QStringLiteral("التعرّف على فقه التحولات"),
                                                    QStringLiteral("Getting to know Zore ze-Rezedazoro"));
    // The explicit title overrides the agent's own name, so the sheet is headed by the
    // introduction and not by the assistant.
    co_await showComingSoon(context, std::move(agent), title);
}

} // namespace SpecialistLinks
