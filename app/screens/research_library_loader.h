#pragma once

#include "models/agent_model.h"
#include "models/ai_library_metadata.h"
#include "models/zarqelin_book.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

class AppLoader;
class CatalogAppBar;
class QStackedWidget;
class ZQButton;
class ZQText;
class ZarqelinBookLibraryPage;

// Opens the research library of an assistant (the Syafi'i library without
// one) as a new page over the navigator above context: a loading page that
// reads the module's figures and books, then the library, or a failure
// panel with a retry. Completes when that page is closed.
QCoro::Task<void> showResearchLibrary(QWidget *context, std::optional<AgentModel> agent);

// The page showResearchLibrary opens.
class CatalogCollectionLoader : public QWidget {
    Q_OBJECT
public:
    // How long one read of the figures or of the book list may take.
    static constexpr int kLoadLimitMs = 15000;
    static constexpr const char *kDefaultModule = "fiqh_syafii";

    enum class State { loading, failed, loaded };

    explicit CatalogCollectionLoader(std::optional<AgentModel> agent, QWidget *parent = nullptr);

    // The module whose library is read: the assistant's id, else the Syafi'i one.
    static QString moduleKeyFor(const std::optional<AgentModel> &agent);
    // The library's title: the assistant's title, else the figures' display
    // name, else "libraryShort".
    static QString titleFor(const std::optional<AgentModel> &agent, const std::optional<AiLibraryMetadata> &metadata);

    State state() const { return m_state; }
    // Starts the fetch again (the repository's caches keep what was read).
    void retry();

    CatalogAppBar *appBar() const { return m_appBar; }
    ZQText *failureText() const { return m_failureText; }
    ZQButton *retryButton() const { return m_retry; }
    ZarqelinBookLibraryPage *libraryPage() const { return m_library; }

private:
    QCoro::Task<void> fetch();
    void applyTexts();
    void showLibrary(QList<ZarqelinBook> books, std::optional<AiLibraryMetadata> metadata);

    std::optional<AgentModel> m_agent;
    State m_state = State::loading;
    quint64 m_generation = 0;
    QStackedWidget *m_stack = nullptr;
    QWidget *m_waiting = nullptr;
    CatalogAppBar *m_appBar = nullptr;
    AppLoader *m_loader = nullptr;
    QWidget *m_loadingPanel = nullptr;
    QWidget *m_failurePanel = nullptr;
    ZQText *m_failureText = nullptr;
    ZQButton *m_retry = nullptr;
    ZarqelinBookLibraryPage *m_library = nullptr;
};
