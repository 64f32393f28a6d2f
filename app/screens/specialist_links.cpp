/*
 * Forwards requests from the specialist widgets to the shell, dialog and pages that answer them.
 * The coroutines await what they open, so a caller can wait for it to end, while the callback
 * wired in install() starts its task detached. The shell is looked up from the given view on each
 * call and no state is kept here.
 */
#include "screens/specialist_links.h"

#include "base/async.h"
#include "base/detached.h"
#include "core/loc.h"
#include "core/navigator.h"
#include "core/review_copy.h"
#include "core/design/app_theme.h"
#include "core/design/scholarly_fonts.h"
#include "core/design/zq_button.h"
#include "core/design/zq_icon_view.h"
#include "core/design/zq_text.h"
#include "core/design/zq_typography.h"
#include "screens/main_shell_screen.h"
#include "screens/research_library_loader.h"
#include "screens/vavezedaze_slides_screen.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/catalog/tahqiq_khazanah_dialog.h"
#include "widgets/haptics.h"
#include "widgets/specialists/vavezedaze_flagship_card.h"

#include <QPointer>
#include <QVBoxLayout>

namespace SpecialistLinks {

void install()
{
    VavezedazeFlagshipCard::Links links;
    links.openIntroductionDeck = [](QWidget *context, AgentModel agent, std::function<void()> handOver) {
        zq::runDetached(openIntroductionDeck(context, std::move(agent), std::move(handOver)));
    };
    links.closeLearningPages = &VavezedazeSlidesScreen::closeLearningPages;
    VavezedazeFlagshipCard::setLinks(std::move(links));
}

bool insideShell(const QWidget *view) { return MainShellScreen::of(view) != nullptr; }

// The result tells the caller whether the way back is already done; on false it has to find
// another, as the specialist list does with its navigator.
bool returnToShellHome(QWidget *view)
{
    MainShellScreen *shell = MainShellScreen::of(view);
    if (!shell)
        return false;
    shell->onTabSelected(MainShellScreen::Home);
    return true;
}

QCoro::Task<void> showComingSoon(QWidget *context, AgentModel agent, std::optional<QString> title)
{
    co_await TahqiqKhazanahDialog::show(context, std::move(agent), std::move(title));
}

QCoro::Task<void> openResearchLibrary(QWidget *context, AgentModel agent)
{
    // The loader takes an optional and reads its default library when that is empty; wrapping the
    // assistant makes it use the assistant's own id.
    const std::optional<AgentModel> shown = std::move(agent);
    co_await showResearchLibrary(context, shown);
}

// The assistant is accepted but left unnamed, because the deck is opened with the context and
// handOver alone.
QCoro::Task<void> openIntroductionDeck(QWidget *context, AgentModel, std::function<void()> handOver)
{
    co_await VavezedazeSlidesScreen::show(context, std::move(handOver));
}

} // namespace SpecialistLinks
