#pragma once

#include "models/agent_model.h"
#include "models/canonical_book_presentation.h"

#include <QCoro/QCoroTask>
#include <QTimer>
#include <QWidget>

#include <optional>

class AppleInteractiveWrapper;
class BookCardList;
class CatalogAppBar;
class CatalogEmptyState;
class CatalogPill;
class PullToRefresh;
class QStackedWidget;
class ZQButton;
class ZQText;
class ZQTextField;

// The canonical catalogue of one assistant (the Syafi'i catalogue without
// one): searchable, narrowed by section, period and text type, each book
// opening its book card. Arabic and right to left in every interface
// language; only section labels follow the interface language.
class BookCatalogScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDebounceMs = 180;
    static constexpr int kLoadLimitMs = 15000;
    static constexpr int kSkeletonCount = 8;
    static constexpr int kSkeletonHeight = 72;

    // The values the filters compare with.
    static const QStringList &eraOptions();
    static const QStringList &textTypeOptions();
    static const QStringList &deathPeriodOptions();

    explicit BookCatalogScreen(std::optional<AgentModel> agent, QWidget *parent = nullptr);

    const std::optional<AgentModel> &agent() const { return m_agent; }

    // State, as the screen shows it.
    bool isLoading() const { return m_loading; }
    std::optional<QString> errorMessage() const { return m_error; }
    const std::optional<QList<CanonicalBookPresentation>> &allBooks() const { return m_allBooks; }
    const std::optional<QList<CanonicalBookPresentation>> &filteredBooks() const { return m_filtered; }
    QString searchQuery() const { return m_query; }
    const QStringList &sections() const { return m_sections; }
    bool hasEraLabels() const { return m_hasEraLabels; }
    bool hasTypeLabels() const { return m_hasTypeLabels; }
    std::optional<QString> selectedSection() const { return m_section; }
    std::optional<QString> selectedEra() const { return m_era; }
    std::optional<QString> selectedTextType() const { return m_textType; }
    std::optional<QString> selectedDeathPeriod() const { return m_deathPeriod; }
    bool hasActiveFilters() const;
    // The catalogue is the Syafi'i one: no assistant, or one of its ids, key or field.
    bool isSyafiiCatalog() const;

    // The subtitle under the title, and the results line with its filter tag.
    QString subtitle() const;
    QString resultsText() const;
    QString filterTag() const;
    // Section chip labels in the interface language, told apart when two
    // sections share a label.
    QString sectionLabel(const QString &section) const;

    // Reads the catalogue (again); the query and filters stay.
    QCoro::Task<void> loadCatalog();
    // A filter chip's toggle: the option, or none when it already is.
    void toggleSection(const QString &section);
    void toggleEra(const QString &era);
    void toggleTextType(const QString &type);
    void toggleDeathPeriod(const QString &period);
    void clearSearch();
    void clearFilters();
    // Opens the book card of a shown book.
    void openBookDetail(int shownIndex);
    // Opens the filter sheet; completes when it closes.
    QCoro::Task<void> showFilterSheet();

    CatalogAppBar *appBar() const { return m_appBar; }
    ZQButton *clearFiltersAction() const { return m_clearAction; }
    ZQTextField *searchField() const { return m_search; }
    QTimer *debounce() { return &m_debounce; }
    CatalogPill *firstChip() const { return m_chipFace; }
    AppleInteractiveWrapper *firstChipControl() const { return m_chip; }
    ZQButton *filterButton() const { return m_filterButton; }
    ZQText *resultsLine() const { return m_results; }
    ZQText *filterTagView() const { return m_tag; }
    BookCardList *list() const { return m_list; }
    CatalogEmptyState *emptyState() const { return m_empty; }
    PullToRefresh *refresher() const { return m_refresher; }
    QWidget *currentBody() const;
    QWidget *skeleton() const { return m_skeleton; }
    QWidget *errorPanel() const { return m_errorPanel; }

    static void setDebounceMsForTests(int ms);

signals:
    // After every change of the shown books or of the state around them.
    void changed();

private:
    void onSearchChanged();
    void applyFilters();
    void refresh();

    std::optional<AgentModel> m_agent;
    QTimer m_debounce;
    quint64 m_generation = 0;

    std::optional<QList<CanonicalBookPresentation>> m_allBooks;
    std::optional<QList<CanonicalBookPresentation>> m_filtered;
    bool m_loading = true;
    std::optional<QString> m_error;
    std::optional<QString> m_section, m_era, m_textType, m_deathPeriod;
    QString m_query;
    QStringList m_sections;
    bool m_hasEraLabels = false;
    bool m_hasTypeLabels = false;

    CatalogAppBar *m_appBar = nullptr;
    ZQButton *m_clearAction = nullptr;
    ZQTextField *m_search = nullptr;
    CatalogPill *m_chipFace = nullptr;
    AppleInteractiveWrapper *m_chip = nullptr;
    ZQButton *m_filterButton = nullptr;
    QWidget *m_resultsRow = nullptr;
    ZQText *m_results = nullptr;
    ZQText *m_tag = nullptr;
    QStackedWidget *m_body = nullptr;
    QWidget *m_skeleton = nullptr;
    QWidget *m_errorPanel = nullptr;
    ZQText *m_errorText = nullptr;
    BookCardList *m_list = nullptr;
    CatalogEmptyState *m_empty = nullptr;
    AppleInteractiveWrapper *m_emptyClear = nullptr;
    PullToRefresh *m_refresher = nullptr;
};
