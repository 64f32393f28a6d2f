#pragma once

#include "models/ai_library_metadata.h"
#include "widgets/catalog/library_book_index.h"

#include <QCoro/QCoroTask>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <optional>

class BookCardList;
class CatalogAppBar;
class RoundIconButton;
class QStackedWidget;
class ZQButton;
class ZQPopupMenu;
class ZQChip;
class ZQText;
class ZQTextField;

// The research library of one assistant module: the module's books as a
// searchable, filterable and sortable list (compact reading rows, or a card
// grid on wide windows) that opens a book card. Arabic and right to left in
// every interface language; only the section labels it searches follow the
// interface language.
class ZarqelinBookLibraryPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxContentWidth = 1160;
    static constexpr int kGridGap = 16;
    static constexpr int kGridCellHeight = 176;

    ZarqelinBookLibraryPage(QList<ZarqelinBook> books, QString title, std::optional<AiLibraryMetadata> metadata,
                            QWidget *parent = nullptr);

    // The bar's title: the module's Arabic name, else the given title when it
    // holds an Arabic letter, else "فهرس الكتب".
    static QString resolveTitle(const QString &title, const std::optional<AiLibraryMetadata> &metadata);
    // Side margin for a page width: centres at most 1160, at least 24 (16 below 600).
    static int sideMargin(int pageWidth);
    // Columns of the card grid for a content width: 3 from 1100, 2 from 720, else 1.
    static int gridColumns(int contentWidth);
    // Large text: the text scale turns 16 px into more than 24 px (above 1.5).
    static bool largeText(double textScale) { return textScale > 1.5; }
    // The count line for what is shown.
    static QString countText(int shown, int total, bool narrowed);

    const QList<ZarqelinBook> &books() const { return m_index.books(); }
    // Indexes (into books()) of the books shown, in order.
    const QList<int> &shownBooks() const { return m_shown; }
    QString query() const { return m_query; }
    LibraryVolumeFilter volumeFilter() const { return m_filter; }
    LibraryBookSort sort() const { return m_sort; }
    bool compact() const { return m_compact; }
    bool opening() const { return m_opening; }

    void setVolumeFilter(LibraryVolumeFilter filter);
    void setSort(LibraryBookSort sort);
    void setCompact(bool compact);
    // Opens the card of a shown book; a tap while a card opens does nothing.
    QCoro::Task<void> openBook(int shownIndex);

    CatalogAppBar *appBar() const { return m_appBar; }
    ZQTextField *searchField() const { return m_search; }
    BookCardList *list() const { return m_list; }
    ZQText *countLabel() const { return m_count; }
    ZQButton *sortButton() const { return m_sortButton; }
    RoundIconButton *cardViewButton() const { return m_cardView; }
    RoundIconButton *compactViewButton() const { return m_compactView; }
    QList<ZQChip *> filterChips() const { return m_chips; }
    bool showsEmptyState() const;

    static QString sortLabel(LibraryBookSort sort);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void applyLayout();
    void openSortMenu();
    QCoro::Task<void> chooseSort(QPointer<ZQPopupMenu> menu);

    LibraryBookIndex m_index;
    QString m_title;
    std::optional<AiLibraryMetadata> m_metadata;
    QList<int> m_shown;
    QString m_query;
    LibraryVolumeFilter m_filter = LibraryVolumeFilter::all;
    LibraryBookSort m_sort = LibraryBookSort::title;
    bool m_compact = true;
    bool m_opening = false;

    CatalogAppBar *m_appBar = nullptr;
    QWidget *m_header = nullptr;
    ZQTextField *m_search = nullptr;
    QList<ZQChip *> m_chips;
    ZQText *m_count = nullptr;
    ZQButton *m_sortButton = nullptr;
    RoundIconButton *m_cardView = nullptr;
    RoundIconButton *m_compactView = nullptr;
    QStackedWidget *m_body = nullptr;
    BookCardList *m_list = nullptr;
    QWidget *m_empty = nullptr;
};
