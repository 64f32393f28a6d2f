#pragma once

#include "models/bookmark_model.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class RoundIconButton;
class QScrollArea;
class QVBoxLayout;
class ScholarlyAnswer;
class ZQText;

// One saved note in full for reading, with copy, edit and delete. Pushed as a
// page; it is popped with true after the note was deleted.
class NoteReaderScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 680;

    explicit NoteReaderScreen(BookmarkModel note, QWidget *parent = nullptr);

    const BookmarkModel &item() const { return m_item; }

    // The kind line: "Rujukan kitab", "Catatan", or the assistant or field
    // name as stored.
    static QString kindLabel(const BookmarkModel &note);
    // The title shown: derived from the answer for an AI answer.
    static QString title(const BookmarkModel &note);
    // The assistant line, or empty when the title already names it.
    static QString assistantLine(const BookmarkModel &note);
    // The Markdown shown as body.
    static QString body(const BookmarkModel &note);

    void copy();
    QCoro::Task<void> edit();
    QCoro::Task<void> remove();

    ZQText *titleView() const { return m_titleView; }
    ZQText *assistantView() const { return m_assistant; }
    ScholarlyAnswer *bodyView() const { return m_body; }
    QList<ZQText *> citationViews() const { return m_citations; }
    RoundIconButton *menuButton() const { return m_menu; }

private:
    void build();
    void applyTexts();
    QCoro::Task<void> openMenu();

    BookmarkModel m_item;
    RoundIconButton *m_back = nullptr;
    RoundIconButton *m_copy = nullptr;
    RoundIconButton *m_menu = nullptr;
    ZQText *m_pageTitle = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_content = nullptr;
    ZQText *m_kind = nullptr;
    ZQText *m_titleView = nullptr;
    ZQText *m_assistant = nullptr;
    ScholarlyAnswer *m_body = nullptr;
    QList<ZQText *> m_citations;
};
