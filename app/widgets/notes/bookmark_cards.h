#pragma once

#include "models/bookmark_model.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// What a saved-notes card shows and how the list groups and searches notes.
namespace BookmarkCards {

// "Semua": every category.
QString allCategory();
// The categories offered when no note names a discipline.
QStringList fixedCategories();

// The assistant title without a leading "AI " (any case), trimmed.
QString withoutAiPrefix(const QString &agentTitle);
// The note's discipline: its assistant, else a field that is not a notes
// field, else "Kitab" for a book reference, else "Catatan".
QString discipline(const BookmarkModel &note);
// "Semua" and the distinct disciplines in order of first appearance, or the
// fixed list when there is none.
QStringList categories(const QList<BookmarkModel> &notes);
// True when the note belongs under the category ("Semua" holds every note).
bool inCategory(const BookmarkModel &note, const QString &category);

// The card's kind line, translated.
QString kindLabel(const BookmarkModel &note);
// The card's and the reader's title: derived from the answer for an AI
// answer, else the stored title.
QString displayTitle(const BookmarkModel &note);
// The body a card's snippet is taken from.
QString snippetBody(const BookmarkModel &note);
// The card's one-line snippet for the query; empty when the note has no text.
QString snippet(const BookmarkModel &note, const QString &query);

// The first non-empty line without Markdown marks.
QString cleanSingleLine(const QString &text);
// The first line that holds the query (Arabic rules), else the first line.
QString snippetFor(const QString &text, const QString &query);
// A pattern that finds the query with any Arabic diacritics or tatweel
// between its characters; empty for a blank query.
QString searchPattern(const QString &query);
// Where the query occurs in text, as (start, length), ignoring case.
QList<QPair<int, int>> highlightRanges(const QString &text, const QString &query);

} // namespace BookmarkCards
