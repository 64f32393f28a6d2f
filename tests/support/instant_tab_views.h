#pragma once

#include "widgets/room/single_agent_tab_web_view.h"

// Tab views for tests that drive the page themselves: each assistant gets its
// own notebook address at once, the Google session counts as live, and the
// view neither polls the page nor fades its cover.
inline void useInstantTabViews()
{
    SingleAgentTabWebView::Timings t;
    t.readinessPollMs = 600000;
    t.inputRecoveryMs = 600000;
    t.coverFadeMs = 0;
    SingleAgentTabWebView::setTimingsForTests(t);
    SingleAgentTabWebView::Services s;
    s.fetchAgentUrl = [](QString agentId, std::optional<UserModel>, bool, AgentService::UrlUpdated) -> QCoro::Task<QString> {
        return [](QString id) -> QCoro::Task<QString> {
            co_return QStringLiteral("https://notebook.provider.test/notebook/") + id;
        }(agentId);
    };
    s.restoreWebSession = [](QString) -> QCoro::Task<bool> { return []() -> QCoro::Task<bool> { co_return true; }(); };
    SingleAgentTabWebView::setServicesForTests(s);
}
