#pragma once

#include "models/research_note.h"
#include "services/scoped_json_list_store.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <stdexcept>

// The cloud app is not initialised, so its authentication cannot be asked
// who is signed in.
class CloudAppUnavailableError : public std::runtime_error {
public:
    CloudAppUnavailableError() : std::runtime_error("no-app: the cloud app is not initialised") {}
};

// The book card's research notes of the signed-in cloud account (or the
// shared list when none is signed in). Write-only; not synchronised. Any
// number of these may exist; they share the per-key lock of the list store.
class ResearchNotesService {
public:
    ResearchNotesService();

    // Puts the note at the front, dropping every note with its id.
    QCoro::Task<void> saveNote(ResearchNote note);
    // Drops every note with this id (the list is written back either way).
    QCoro::Task<void> deleteNote(QString id);

    // "zarqelin_<uid>_research_notes_v1" for the signed-in cloud account,
    // else "zarqelin_research_notes_v1". Throws CloudAppUnavailableError.
    static QString key();

    static constexpr const char *kSharedKey = "zarqelin_research_notes_v1";

private:
    ScopedJsonListStore<ResearchNote> m_store;
};
