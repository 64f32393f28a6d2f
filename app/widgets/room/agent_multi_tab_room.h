#pragma once

#include "models/agent_model.h"
#include "models/output_language.h"
#include "services/agent_session_tab.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QScrollArea;
class QStackedWidget;
class SingleAgentTabWebView;
class ZQPopupMenu;
class ZQText;
class RoundIconButton;

// The assistant room: an app bar with the active assistant's title, back,
// references and the study-options menu; a tab strip once two tabs are open;
// and one tab web view per open tab, only the active one shown. The room owns
// no tabs: it follows the session manager. A tab's view is made once and kept
// (keyed by the tab's id) until its tab closes, so switching never reloads a
// page. The shell mounts one room for its whole life and raises it while the
// manager's roomOpen is set.
class AgentMultiTabRoom : public QWidget {
    Q_OBJECT
public:
    using TabPtr = std::shared_ptr<AgentSessionTab>;

    static constexpr int kAppBarHeight = 56;
    static constexpr int kTabStripHeight = 42;
    static constexpr int kSaveLimitMs = 10000;
    static constexpr const char *kOutputLanguageKey = "zq_output_language";

    // What the room opens outside itself; the application wires them once.
    struct Hooks {
        std::function<void(QWidget *context, AgentModel agent)> openResearchLibrary;
        std::function<void(QWidget *context, std::function<void()> onRestart)> openTroubleSheet;
    };
    static void setHooks(Hooks hooks);

    explicit AgentMultiTabRoom(QWidget *parent = nullptr);
    ~AgentMultiTabRoom() override;

    // The view of a tab (by AgentSessionTab::id), null when it has none.
    SingleAgentTabWebView *viewFor(int tabId) const;
    SingleAgentTabWebView *activeView() const;
    QStackedWidget *stack() const { return m_stack; }
    QWidget *tabStrip() const { return m_strip; }
    QWidget *appBar() const { return m_appBar; }
    // The open study-options menu, null while closed.
    ZQPopupMenu *optionsMenu() const;

    // The study-options menu and its actions, on the given tab (the one that
    // was active when the menu opened).
    QCoro::Task<void> openStudyOptions();
    QCoro::Task<void> copyConversation(TabPtr tab);
    QCoro::Task<void> confirmDeleteChatHistory(TabPtr tab);
    QCoro::Task<void> showOutputLanguage(TabPtr tab);
    // Applies a chosen answer language in the tab's page: true when the page
    // took it (the code is then stored).
    QCoro::Task<bool> chooseOutputLanguage(TabPtr tab, OutputLanguage language);
    void showFontScaleDialog(TabPtr tab);
    // A new reading scale for every open tab, the process and the preference.
    void applyFontScale(double scale);
    void showTroubleHelp(TabPtr tab);
    void openReferences(TabPtr tab);

    static void resetForTests();

protected:
    void changeEvent(QEvent *event) override;

private:
    void sync();
    void rebuildAppBar();
    void rebuildTabStrip();
    void closeMenuInPage(const TabPtr &tab);
    void restyle();

    QWidget *m_content = nullptr;
    QWidget *m_appBar = nullptr;
    RoundIconButton *m_back = nullptr;
    RoundIconButton *m_references = nullptr;
    RoundIconButton *m_options = nullptr;
    ZQText *m_title = nullptr;
    QScrollArea *m_stripArea = nullptr;
    QWidget *m_strip = nullptr;
    QStackedWidget *m_stack = nullptr;
    QHash<int, SingleAgentTabWebView *> m_views;
    QPointer<ZQPopupMenu> m_menu;
    QString m_stripKey;
};
