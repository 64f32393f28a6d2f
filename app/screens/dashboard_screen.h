#pragma once

#include "base/stream.h"
#include "models/agent_model.h"
#include "models/user_model.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class DualCalendar;
class HeroRowLayout;
class PullToRefresh;
class QScrollArea;
class QVBoxLayout;
class ZQTextField;
class ZQButton;

// The home page of the main shell: a greeting with one assistant to go on
// with, the dual calendar, a search over the assistants, six fields of study
// and three small tiles. Without a signed-in session it shows a panel that
// leads back to the sign-in screen.
class DashboardScreen : public QWidget {
    Q_OBJECT
public:
    struct Field {
        const char *fieldId;
        const char *name; // Indonesian; shown through Loc::text
    };
    static const std::array<Field, 6> &fields();

    static constexpr const char *kLastOpenedKey = "last_opened_notebook_id";
    static constexpr int kMaxWidth = 1160;
    static constexpr int kCalendarWidth = 360;
    static constexpr int kHeroRowMinWidth = 720;
    static constexpr int kLoadWaitMs = 4000;

    // The shell's tab switch: tab 0 home, 1 assistants (optionally of one
    // field), 2 saved notes, 3 settings. Without one the dashboard pushes routes.
    using TabSwitch = std::function<void(int tab, const QString &fieldId)>;

    explicit DashboardScreen(TabSwitch tabSwitch = {}, QWidget *parent = nullptr);
    ~DashboardScreen() override;

    // The search field's editor (the shell focuses it for its find shortcut).
    QWidget *searchFocusTarget() const;
    PullToRefresh *refresher() const { return m_refresher; }
    void focusSearch();
    void clearSearch();

    QString query() const { return m_query; }
    void setQuery(const QString &text);

    // The user the greeting names.
    UserModel shownUser() const;
    // The assistant the hero offers to continue with.
    std::optional<AgentModel> offeredAgent() const;
    std::optional<AgentModel> resolveLastOpened() const;
    // The assistants matching a trimmed query, in list order.
    static QList<AgentModel> search(const QList<AgentModel> &agents, const QString &query);
    // Active assistants of a field.
    static int fieldCount(const QList<AgentModel> &agents, const QString &fieldId);
    // Columns of the field grid at a width and text scale.
    static int gridColumns(int width, double textScale);
    static bool heroSideBySide(int width, double textScale);

    // Reloads the user, the flags and the assistant list; the latest load wins.
    QCoro::Task<void> loadData(bool force = false);
    QCoro::Task<void> loadLastOpenedAgent();
    // Opens an assistant tab, or says why not.
    void openNotebook(const AgentModel &agent);
    // With five tabs open: asks whether to close the oldest one for agent.
    QCoro::Task<void> confirmReplaceOldestTab(AgentModel agent);

    // Goes to the assistants page, of one field when fieldId is not empty.
    void goToStudies(const QString &fieldId = {});
    void openSavedNotes();

signals:
    // The coming-soon dialog of a locked assistant (shown by its owner).
    void comingSoonRequested(const AgentModel &agent);
    // The page was built again (language, theme or session changed).
    void rebuilt();
    void loadFinished();

protected:
    void changeEvent(QEvent *event) override;

private:
    // Opens the update-ready dialog once when a verified update waits.
    void onUpdateServiceChanged();
    void rebuild();
    // Shows a newly loaded user: the hero alone while the session stays.
    void showUser();
    void rebuildHero();
    void rebuildBody();
    QWidget *buildHeroTile();
    QWidget *buildFieldGrid();
    QWidget *buildResults();
    QCoro::Task<void> applyAgents(bool force, int generation);

    TabSwitch m_tabSwitch;
    QList<AgentModel> m_agents;
    std::optional<UserModel> m_user;
    std::optional<UserModel> m_streamUser;
    // The name the greeting was built with.
    QString m_greetedName;
    std::optional<QString> m_lastOpenedAgentId;
    QString m_query;
    int m_loadGeneration = 0;
    bool m_updateDialogShown = false;
    bool m_dark = false;
    bool m_hasSession = false;

    zq::Subscription m_userSubscription;
    QWidget *m_root = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_heroRow = nullptr;
    HeroRowLayout *m_heroLayout = nullptr;
    QWidget *m_heroSlot = nullptr;
    QVBoxLayout *m_heroSlotLayout = nullptr;
    QWidget *m_heroTile = nullptr;
    DualCalendar *m_calendar = nullptr;
    ZQTextField *m_search = nullptr;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    PullToRefresh *m_refresher = nullptr;
};
