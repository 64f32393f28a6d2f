#include "widgets/notes/note_list_model.h"

#include "core/arabic_utils.h"
#include "widgets/notes/bookmark_cards.h"

NoteListModel::NoteListModel(QObject *parent) : QAbstractListModel(parent), m_category(BookmarkCards::allCategory()) {}

void NoteListModel::setNotes(QList<BookmarkModel> notes)
{
    m_notes = std::move(notes);
    m_entries.clear();
    m_entries.reserve(m_notes.size());
    for (const BookmarkModel &note : std::as_const(m_notes)) {
        // A query never holds a line feed, so joined texts match as one.
        const QString joined = note.title() + QLatin1Char('\n') + note.agentTitle() + QLatin1Char('\n')
            + note.bookReference() + QLatin1Char('\n') + note.arabicExcerpt() + QLatin1Char('\n') + note.fullAnswer();
        Entry entry;
        entry.normalized = ArabicUtils::normalize(joined);
        entry.lower = joined.toLower();
        m_entries.append(std::move(entry));
    }
    refilter();
}

void NoteListModel::setFilter(const QString &category, const QString &query)
{
    if (category == m_category && query == m_query)
        return;
    m_category = category;
    m_query = query;
    refilter();
}

bool NoteListModel::matchesQuery(const QString &normalizedHaystack, const QString &lowerHaystack,
                                 const QString &normalizedQuery, const QString &lowerQuery)
{
    if (lowerQuery.isEmpty())
        return true;
    return normalizedHaystack.contains(normalizedQuery) || lowerHaystack.contains(lowerQuery);
}

void NoteListModel::refilter()
{
    beginResetModel();
    m_shown.clear();
    const QString lowerQuery = m_query.trimmed().toLower();
    const QString normalizedQuery = ArabicUtils::normalize(lowerQuery);
    const bool all = m_category == BookmarkCards::allCategory();
    for (int i = 0; i < m_notes.size(); ++i) {
        if (!all && !BookmarkCards::inCategory(m_notes.at(i), m_category))
            continue;
        const Entry &e = m_entries.at(i);
        if (matchesQuery(e.normalized, e.lower, normalizedQuery, lowerQuery))
            m_shown.append(i);
    }
    endResetModel();
}

BookmarkModel NoteListModel::noteAt(int row) const
{
    if (row < 0 || row >= m_shown.size())
        return BookmarkModel();
    return m_notes.at(m_shown.at(row));
}

QStringList NoteListModel::shownIds() const
{
    QStringList ids;
    for (int i : m_shown)
        ids << m_notes.at(i).id();
    return ids;
}

int NoteListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_shown.size()); }

QVariant NoteListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_shown.size())
        return {};
    const int i = m_shown.at(index.row());
    const BookmarkModel &note = m_notes.at(i);
    const Entry &e = m_entries.at(i);
    switch (role) {
    case NoteRole:
        return QVariant::fromValue(note);
    case Qt::DisplayRole:
    case TitleRole:
        if (!e.titleReady) {
            e.title = BookmarkCards::displayTitle(note);
            e.titleReady = true;
        }
        return e.title;
    case SnippetRole:
        if (!e.snippetReady || e.snippetQuery != m_query) {
            e.snippet = BookmarkCards::snippet(note, m_query);
            e.snippetQuery = m_query;
            e.snippetReady = true;
        }
        return e.snippet;
    case KindRole:
        return BookmarkCards::kindLabel(note);
    case DateRole:
        return note.sortTime().toQDateTime();
    default:
        return {};
    }
}
