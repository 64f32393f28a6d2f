#pragma once

#include "models/zarqelin_book.h"
#include "widgets/catalog/book_facts_card.h"
#include "widgets/catalog/book_stat_strip.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

class BookmarkModel;
class CatalogAppBar;
class ZQButton;

namespace zq {
class DateTime;
}

// The research library's book card: the title block with the copy and save
// actions, the figure strip, the edition data and a note on where the data
// come from. Arabic and right to left in every interface language.
class ZarqelinBookDetailPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxContentWidth = 760;
    // How long a save may hold the button's answer.
    static constexpr int kSaveLimitMs = 10000;

    explicit ZarqelinBookDetailPage(ZarqelinBook book, QWidget *parent = nullptr);

    const ZarqelinBook &book() const { return m_book; }
    CatalogAppBar *appBar() const { return m_appBar; }
    ZQButton *copyButton() const { return m_copy; }
    ZQButton *saveButton() const { return m_save; }

    // Puts the citation on the clipboard and says so.
    void copyCitation();
    // Saves the book as a further note of the signed-in user; says so only
    // once the note is written. False when it was not.
    QCoro::Task<bool> saveAsNote();

    // The figure tiles and the edition rows of a book.
    static QList<BookStat> statsFor(const ZarqelinBook &book);
    static QList<BookFact> editionFacts(const ZarqelinBook &book);
    // The note a save writes at `now`.
    static BookmarkModel noteFor(const ZarqelinBook &book, const zq::DateTime &now);
    // The number of the book a note of this card was saved from, or none for
    // any other note.
    static std::optional<qint64> bookIdOfNote(const BookmarkModel &note);

private:
    ZarqelinBook m_book;
    CatalogAppBar *m_appBar = nullptr;
    ZQButton *m_copy = nullptr;
    ZQButton *m_save = nullptr;
};
