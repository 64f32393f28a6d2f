#pragma once

#include "models/bookmark_model.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class NativeLoading;
class NoteCardList;
class RoundIconButton;
class NoteListModel;
class PullToRefresh;
class QHBoxLayout;
class QScrollArea;
class QStackedWidget;
class ZQButton;
class ZQText;
class ZQTextField;

// The current user's saved notes: search, category chips, a banner while
// notes wait for the cloud, and one card per note. A card opens the book card
// (book notes) or the note reader; the add button opens the note editor.
class BookmarkScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 1040;
    static constexpr int kTwoColumnWidth = 1000;
    static constexpr int kChipRowHeight = 48;

    explicit BookmarkScreen(QWidget *parent = nullptr);
    ~BookmarkScreen() override;

    bool loading() const { return m_loading; }
    bool syncing() const { return m_syncing; }
    bool searchOpen() const { return m_searchOpen; }
    QString selectedCategory() const { return m_category; }
    QString query() const { return m_query; }
    // "Semua" and the categories of the loaded notes (or the fixed list).
    QStringList categories() const;
    NoteListModel *model() const { return m_model; }
    NoteCardList *list() const { return m_list; }
    QWidget *pendingBanner() const { return m_banner; }
    QWidget *emptyView() const { return m_empty; }
    ZQTextField *searchField() const { return m_search; }
    PullToRefresh *refresher() const { return m_refresher; }

    // Reads the notes again and filters them.
    QCoro::Task<void> loadBookmarks();
    // Synchronises on request (the banner's button): one run at a time, then
    // a reload and a message.
    QCoro::Task<void> syncBookmarks();
    // A book note opens its book card (a research-library book's from its
    // module's catalogue); any other note, and a book note whose book no
    // catalogue holds, the reader.
    QCoro::Task<void> openBookmarkItem(BookmarkModel note);
    QCoro::Task<void> openNoteEditor();

    void selectCategory(const QString &category);
    void setQuery(const QString &query);
    void setSearchOpen(bool open);
    // Empties the query and selects "Semua".
    void resetSearch();

signals:
    // After every load, successful or not.
    void loaded();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Pushes the canonical card of a book note; false when no catalogue holds it.
    QCoro::Task<bool> openCatalogueBook(BookmarkModel note);
    void applyTexts();
    void applyFilter();
    void rebuildChips();
    void updateBanner();
    void updateContent();
    void restyle();

    NoteListModel *m_model = nullptr;
    QString m_category;
    // Worked out once per load: every note's discipline.
    QStringList m_categories;
    QString m_query;
    bool m_loading = true;
    bool m_searchOpen = false;
    bool m_syncing = false;
    quint64 m_loadGeneration = 0;

    ZQText *m_title = nullptr;
    RoundIconButton *m_add = nullptr;
    RoundIconButton *m_searchToggle = nullptr;
    ZQTextField *m_search = nullptr;
    ZQText *m_count = nullptr;
    QScrollArea *m_chipScroll = nullptr;
    QWidget *m_chipRow = nullptr;
    QHBoxLayout *m_chipLayout = nullptr;
    QStringList m_chipCategories;
    QWidget *m_banner = nullptr;
    ZQText *m_bannerText = nullptr;
    ZQButton *m_bannerButton = nullptr;
    QStackedWidget *m_stack = nullptr;
    NativeLoading *m_loadingView = nullptr;
    NoteCardList *m_list = nullptr;
    QWidget *m_empty = nullptr;
    ZQText *m_emptyTitle = nullptr;
    ZQText *m_emptyHint = nullptr;
    ZQButton *m_emptyButton = nullptr;
    PullToRefresh *m_refresher = nullptr;
};
