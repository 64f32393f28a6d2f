#pragma once

#include "models/agent_model.h"
#include "models/bookmark_model.h"
#include "models/canonical_book_presentation.h"
#include "models/research_note.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <memory>
#include <optional>

class CatalogAppBar;
class ResearchNotesService;
class ZQButton;

namespace zq {
class DateTime;
}

// One book of the canonical catalogue as a book card: the title block, the
// counts, the classification and the edition, a copyable citation and a
// button that saves the book as a note of the user (or removes that note).
// Arabic and right to left in every interface language.
class BookDetailScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxContentWidth = 760;
    // How long one step of a save or a removal may take.
    static constexpr int kStepLimitMs = 10000;

    BookDetailScreen(CanonicalBookPresentation book, std::optional<AgentModel> agent, QWidget *parent = nullptr);
    ~BookDetailScreen() override;

    const CanonicalBookPresentation &book() const { return m_book; }
    const std::optional<AgentModel> &agent() const { return m_agent; }
    // "book_" followed by the book's id.
    QString noteId() const;
    bool isSaved() const { return m_saved; }
    bool isBusy() const { return m_busy; }

    // Copies the scholarly citation and says so.
    void copyCitation();
    // Saves the book as a note, or removes the note when it is saved; a
    // press while one runs does nothing.
    QCoro::Task<void> toggleSave();
    // Asks the notes whether the book is saved (run once when the screen is made).
    QCoro::Task<void> checkIfSaved();

    // The assistant a saved note is filed under: the screen's, else the
    // first built-in one of the Syafi'i catalogue.
    static AgentModel resolveTargetAgent(const std::optional<AgentModel> &agent);
    static ResearchNote researchNoteFor(const CanonicalBookPresentation &book, const AgentModel &target,
                                        const zq::DateTime &now);
    static BookmarkModel noteFor(const CanonicalBookPresentation &book, const AgentModel &target, const zq::DateTime &now);

    CatalogAppBar *appBar() const { return m_appBar; }
    ZQButton *copyButton() const { return m_copy; }
    ZQButton *saveButton() const { return m_save; }

signals:
    void savedChanged();

private:
    void showSaved();

    CanonicalBookPresentation m_book;
    std::optional<AgentModel> m_agent;
    std::unique_ptr<ResearchNotesService> m_notes;
    bool m_busy = false;
    bool m_saved = false;
    CatalogAppBar *m_appBar = nullptr;
    ZQButton *m_copy = nullptr;
    ZQButton *m_save = nullptr;
};
