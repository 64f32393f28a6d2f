/*
 * Fills two sets of callbacks and hands them to the room and to its tab views, which reach the
 * library, the trouble sheet and the slow-load hint through them. Both sets share one function for
 * the trouble sheet, so it opens the same way from either place. What opens as a coroutine is
 * started detached, so the caller goes on at once.
 */
#include "screens/room_links.h"

#include "base/detached.h"
#include "services/telemetry_service.h"
#include "widgets/ai_slow_load_hint.h"
#include "widgets/ai_trouble_sheet.h"
#include "widgets/ai_trouble_steps.h"
#include "widgets/room/agent_multi_tab_room.h"
#include "widgets/room/single_agent_tab_web_view.h"
#include "screens/specialist_links.h"

namespace RoomLinks {

namespace {
void openTroubleSheet(QWidget *context, std::function<void()> onRestart)
{
    // A named copy: the sheet's coroutine takes the function by value.
    const std::function<void()> restart = std::move(onRestart);
    zq::runDetached(showAiTroubleSheet(context, restart));
}
} // namespace

void install()
{
    AgentMultiTabRoom::Hooks hooks;
    hooks.openResearchLibrary = [](QWidget *context, AgentModel agent) {
        // The assistant is moved into the task, which therefore does not depend on an object of
        // the caller.
        zq::runDetached(SpecialistLinks::openResearchLibrary(context, std::move(agent)));
    };
    hooks.openTroubleSheet = &openTroubleSheet;
    AgentMultiTabRoom::setHooks(std::move(hooks));

    SingleAgentTabWebView::TroubleHelp help;
    help.slowLoadHint = [](QWidget *parent, int waitingAfterMs, int actionsAfterMs, std::function<void()> onRestart,
                           std::function<void()> onMore) -> QWidget * {
        AiSlowLoadHint::Options options;
        options.onRestart = std::move(onRestart);
        options.onMore = std::move(onMore);
        // Both times are plain ints, so swapping them would still compile; keep the order of the
        // lambda's parameters in step with these two fields.
        options.waitingAfterMs = waitingAfterMs;
        options.actionsAfterMs = actionsAfterMs;
        return new AiSlowLoadHint(std::move(options), parent);
    };
    help.openSheet = &openTroubleSheet;
    help.steps = &aiTroubleSteps;
    SingleAgentTabWebView::setTroubleHelp(std::move(help));
}

} // namespace RoomLinks
