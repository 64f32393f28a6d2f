#pragma once

#include "base/stream.h"
#include "models/agent_model.h"
#include "models/ai_library_metadata.h"
#include "models/corpus_kind.h"
#include "models/field_model.h"
#include "services/agent_service.h"
#include "services/auth_service.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QTimer>
#include <QWidget>
#include <optional>

class AssistantGridCard;
class AssistantGridLayout;
class CorpusKindControl;
class FieldChipRow;
class PageAppBar;
class QScrollArea;
class QVBoxLayout;
class VavezedazeFlagshipCard;
class ZQTextField;

// The list of specialist assistants, of one field or of all: a search box,
// the corpus switch and field chips (all fields only), the Vavezedaze card
// and a grid of assistant cards. Opening an assistant hands it to the session
// manager, which shows its tab in the assistant room.
class SpecialistListScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSearchDebounceMs = 250;
    static constexpr int kMaxContentWidth = 1040;
    static constexpr int kSkeletonCount = 4;
    static constexpr int kSkeletonHeight = 96;
    static constexpr int kFiguresLimitMs = 15000;
    // With a first screen given, the grid's cards below it are built this
    // many a turn after the rest of the page.
    static constexpr int kLaterCardsPerTurn = 12;
    // How long the window must stay in the background before its return
    // counts as coming back (focus moving inside the app flips it briefly).
    static constexpr int kBackgroundSettleMs = 400;
    static constexpr const char *kLastOpenedKey = "last_opened_notebook_id";
    static constexpr const char *kFlagshipId = "fiqh_vavezedaze";
    static constexpr const char *kAllFields = "all";

    // firstScreenHeight > 0: the page is shown at most this tall while it
    // comes in unseen (the shell's fade starts fully transparent), and the
    // grid's cards that cannot reach into it are built over the next turns.
    // 0: every card is built at once.
    explicit SpecialistListScreen(std::optional<FieldModel> field = std::nullopt, QWidget *parent = nullptr,
                                  int firstScreenHeight = 0);
    ~SpecialistListScreen() override;

    // The assistants kept for a corpus, a selected field id ("all" or empty:
    // every field) and a trimmed query, in their given order.
    static QList<AgentModel> filterAgents(const QList<AgentModel> &agents, CorpusKind kind, const QString &fieldId,
                                          const QString &query);
    // The order the list shows: with an empty query the Vavezedaze assistant
    // first, then active before coming-soon ones (stable); with a query as given.
    static QList<AgentModel> orderForList(QList<AgentModel> filtered, const QString &query);

    const std::optional<FieldModel> &field() const { return m_field; }
    QString selectedFieldId() const { return m_selectedFieldId; }
    QString searchQuery() const { return m_query; }
    bool loading() const { return m_loading; }
    CorpusKind corpusKind() const { return m_kind; }
    const QList<AgentModel> &agents() const { return m_agents; }
    const AiLibraryMetadataMap &libraryFigures() const { return m_figures; }
    int loadGeneration() const { return m_generation; }
    // The assistants the current filters keep.
    QList<AgentModel> filteredAgents() const;

    PageAppBar *appBar() const { return m_appBar; }
    ZQTextField *searchField() const { return m_search; }
    CorpusKindControl *corpusControl() const { return m_corpus; }
    FieldChipRow *chipRow() const { return m_chips; }
    QWidget *body() const { return m_body; }
    QScrollArea *listScrollArea() const { return m_listScroll; }
    VavezedazeFlagshipCard *flagshipCard() const { return m_flagship; }
    AssistantGridLayout *grid() const { return m_grid; }
    QList<AssistantGridCard *> gridCards() const { return m_cards; }
    // Cards of the list still to be built in a later turn.
    bool cardsPending() const { return !m_laterCards.isEmpty(); }
    // How many of the grid's cards are built with the page: those whose row
    // can begin in the first screen, below the header (with the corpus switch
    // and field chips or without) and the flagship card (when there is one).
    static int cardsBuiltAtOnce(int firstScreenHeight, bool switches, bool flagship, int cards);

    // The list's actions (its controls call them too).
    void selectCorpus(CorpusKind kind);
    void selectField(const QString &id);
    void openAgent(const AgentModel &agent);
    void openVavezedazeSubAgent(const AgentModel &parent, const SubAgentModel &sub);
    // Offers to close a tab for `agent` when five are open.
    QCoro::Task<void> confirmReplaceOldestTab(AgentModel agent);
    // Loads the assistants; only the newest load takes effect.
    QCoro::Task<void> loadAgents(bool forceRefresh = false);
    // Back: the shell's home tab inside the shell, else a pop when possible.
    void goBack();
    // The application's state changed; a real return to the foreground
    // loads the assistants afresh.
    void handleApplicationState(Qt::ApplicationState state);

    static void setDurationsForTests(int searchDebounceMs, int backgroundSettleMs);

signals:
    // The body was built again (the list, the empty state, ...).
    void bodyRebuilt();
    // The grid's last cards left for later were built.
    void cardsBuilt();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void onSearchChanged(const QString &text);
    void applySearch();
    void clearSearch();
    void onAvailabilityChanged();
    QCoro::Task<void> loadFigures();
    void refresh();
    void rebuildBody();
    QString bodySignature() const;
    QWidget *buildList(const QList<AgentModel> &shown);
    void addCard(const AgentModel &agent);
    void buildLaterCards();
    QWidget *buildEmptyState();
    void applyTexts();
    static void storeLastOpened(const QString &id);

    std::optional<FieldModel> m_field;
    AgentService m_agentService;
    AuthService m_auth;
    zq::Subscription m_userSubscription;
    QTimer m_debounce;
    QTimer m_backgroundSettle;
    bool m_wentToBackground = false;
    Qt::ApplicationState m_appState;
    int m_generation = 0;
    QList<AgentModel> m_agents;
    QString m_selectedFieldId;
    QString m_query;
    bool m_loading = true;
    CorpusKind m_kind = CorpusKind::discipline;
    AiLibraryMetadataMap m_figures;

    PageAppBar *m_appBar = nullptr;
    ZQTextField *m_search = nullptr;
    CorpusKindControl *m_corpus = nullptr;
    FieldChipRow *m_chips = nullptr;
    QVBoxLayout *m_bodyHolder = nullptr;
    QWidget *m_body = nullptr;
    QString m_bodySignature;
    QScrollArea *m_listScroll = nullptr;
    VavezedazeFlagshipCard *m_flagship = nullptr;
    AssistantGridLayout *m_grid = nullptr;
    QList<AssistantGridCard *> m_cards;
    int m_firstScreenHeight = 0;
    QList<AgentModel> m_laterCards;
};
