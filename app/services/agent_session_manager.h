#pragma once

#include "core/notifier.h"
#include "models/agent_model.h"
#include "services/agent_session_tab.h"

#include <QList>
#include <QString>

#include <memory>

// The open assistant tabs (at most five), the active one and whether the
// assistant room is shown. One instance per process; every change is told
// through changed(). It also tells the tabs' pages when they are paused,
// resumed, and when the interface language changes.
class AgentSessionManager : public ChangeNotifier {
    Q_OBJECT
public:
    using TabPtr = std::shared_ptr<AgentSessionTab>;

    static constexpr int kMaxTabs = 5;
    static constexpr int kScriptLimitMs = 5000;
    static constexpr const char *kPauseScript =
        "window.zqSetBackgroundPaused && window.zqSetBackgroundPaused(true);";
    static constexpr const char *kResumeScript =
        "window.zqSetBackgroundPaused && window.zqSetBackgroundPaused(false); "
        "window.zqNotebook && window.zqNotebook.clean && window.zqNotebook.clean(); "
        "window.zqSkinApply && window.zqSkinApply();";

    static AgentSessionManager &instance();
    static int maxTabs() { return kMaxTabs; }

    // A copy of the tabs in opening order.
    QList<TabPtr> tabs() const { return m_tabs; }
    // The tab at activeIndex, or null while there is none.
    TabPtr activeTab() const;
    int activeIndex() const { return m_activeIndex; }
    bool roomOpen() const { return m_roomOpen; }
    bool isAtTabLimit() const { return m_tabs.size() >= kMaxTabs; }

    // Shows the tab of `agent` (opening one, and with replaceOldest closing
    // the oldest inactive tab when five are open) and the room. False when
    // five are open, none is the agent's and replaceOldest is not set.
    bool openAgent(const AgentModel &agent, bool replaceOldest = false);
    void selectTab(int index);
    void closeTab(int index);
    void closeRoom();
    void closeAll();
    // Closes the agent's tab, if any, and opens a fresh one at the end.
    void restartAgent(const AgentModel &agent);

    // "window._zqLang = Q; window.zqSetLang && window.zqSetLang(Q);" with the
    // code as a single-quoted script string.
    static QString localeScript(const QString &code);
    // `text` as a single-quoted script string: backslashes doubled, then
    // single quotes escaped.
    static QString jsString(const QString &text);

    // Drops every tab (pages destroyed at once), silently (tests).
    static void resetForTests();

private:
    AgentSessionManager();
    void sendScript(const TabPtr &tab, const QString &script) const;
    void pushLocale();
    void releaseAllNow();

    QList<TabPtr> m_tabs;
    int m_activeIndex = 0;
    bool m_roomOpen = false;
};
