#include "widgets/notes/note_list_model.h"

#include "base/detached.h"
#include "core/arabic_utils.h"
#include "base/worker_task.h"
#include "services/telemetry_service.h"
#include "widgets/notes/bookmark_cards.h"

#include <QDebug>
#include <QPointer>
#include <QStringMatcher>

namespace {

// Ten thousand notes take a few hundred milliseconds on a busy machine.
constexpr int kPrepareLimitMs = 60 * 1000;

// One query searched in many notes: its search table is made once; a single
// letter is looked for with the vectorised character search.
class NoteQueryFinder {
public:
    explicit NoteQueryFinder(const QString &query) : m_query(query), m_matcher(query) {}
    bool foundIn(const QString &text) const
    {
        if (m_query.size() == 1)
            return text.indexOf(m_query.front()) >= 0;
        return m_matcher.indexIn(text) >= 0;
    }

private:
    QString m_query;
    QStringMatcher m_matcher;
};

} // namespace

NoteListModel::NoteListModel(QObject *parent) : QAbstractListModel(parent), m_category(BookmarkCards::allCategory())
{
}

void NoteListModel::setNotes(QList<BookmarkModel> notes)
{
    m_notes = std::move(notes);
    m_entries.clear();
    m_entries.resize(m_notes.size());
    m_unkeyed = m_notes.size();
    const quint64 generation = ++m_generation;
    m_shownNormalized.clear();
    m_shownLower.clear();
    refilter(false);
    if (searchTextsReady())
        emit searchTextsPrepared();
    else
        zq::runDetached(prepareOnWorker(generation));
}

NoteListModel::SearchText NoteListModel::searchTextOf(const BookmarkModel &note)
{
    // A query never holds a line feed, so joined texts match as one.
    const QString joined = note.title() + QLatin1Char('\n') + note.agentTitle() + QLatin1Char('\n')
        + note.bookReference() + QLatin1Char('\n') + note.arabicExcerpt() + QLatin1Char('\n') + note.fullAnswer();
    SearchText text{ArabicUtils::normalize(joined), joined.toLower()};
    // Text without Arabic to fold is searched once.
    if (text.lower == text.normalized)
        text.lower.clear();
    return text;
}

void NoteListModel::prepareKey(int i)
{
    Entry &entry = m_entries[i];
    if (entry.keyed)
        return;
    entry.key = searchTextOf(m_notes.at(i));
    entry.keyed = true;
    --m_unkeyed;
}

QCoro::Task<void> NoteListModel::prepareOnWorker(quint64 generation)
{
    QPointer<NoteListModel> self(this);
    // The worker reads its own share of the notes, which nobody changes.
    std::function<QList<SearchText>()> work = [notes = m_notes] {
        QList<SearchText> texts;
        texts.reserve(notes.size());
        for (const BookmarkModel &note : notes)
            texts.append(searchTextOf(note));
        return texts;
    };
    QList<SearchText> texts;
    try {
        QList<SearchText> prepared = co_await zq::onWorker(std::move(work), kPrepareLimitMs);
        texts = std::move(prepared);
    } catch (const OwnerGoneError &) {
        co_return; // quitting
    } catch (const std::exception &error) {
        // Searches go on preparing the texts they need.
        qWarning() << "[NoteListModel] search texts not prepared:" << error.what();
        co_return;
    }
    if (!self || generation != m_generation) {
        zq::releaseOnWorker(std::move(texts));
        co_return;
    }
    for (qsizetype i = 0; i < m_entries.size() && i < texts.size(); ++i) {
        Entry &entry = m_entries[i];
        if (entry.keyed)
            continue;
        entry.key = std::move(texts[i]);
        entry.keyed = true;
        --m_unkeyed;
    }
    // What searches prepared sooner is let go of off this thread too.
    zq::releaseOnWorker(std::move(texts));
    emit searchTextsPrepared();
}

void NoteListModel::setFilter(const QString &category, const QString &query)
{
    if (category == m_category && query == m_query)
        return;
    const bool sameCategory = category == m_category;
    m_category = category;
    m_query = query;
    refilter(sameCategory);
}

bool NoteListModel::matchesQuery(const QString &normalizedHaystack, const QString &lowerHaystack,
                                 const QString &normalizedQuery, const QString &lowerQuery)
{
    if (lowerQuery.isEmpty())
        return true;
    return normalizedHaystack.contains(normalizedQuery) || lowerHaystack.contains(lowerQuery);
}

void NoteListModel::refilter(bool sameCategory)
{
    beginResetModel();
    const QString lowerQuery = m_query.trimmed().toLower();
    const QString normalizedQuery = ArabicUtils::normalize(lowerQuery);
    // Every note the longer query finds holds the shorter one in the same
    // form, so only the notes shown now need searching again.
    const bool narrowing = sameCategory && normalizedQuery.contains(m_shownNormalized)
        && lowerQuery.contains(m_shownLower);
    QVector<int> candidates;
    if (narrowing) {
        candidates = std::move(m_shown);
    } else {
        const bool all = m_category == BookmarkCards::allCategory();
        candidates.reserve(m_notes.size());
        for (int i = 0; i < m_notes.size(); ++i)
            if (all || BookmarkCards::inCategory(m_notes.at(i), m_category))
                candidates.append(i);
    }
    m_shown.clear();
    m_shownNormalized = normalizedQuery;
    m_shownLower = lowerQuery;
    if (lowerQuery.isEmpty()) {
        m_shown = std::move(candidates);
    } else {
        const NoteQueryFinder normalizedFinder(normalizedQuery);
        const NoteQueryFinder lowerFinder(lowerQuery);
        // A note stored once is searched once when the query has one form too.
        const bool oneQueryForm = normalizedQuery == lowerQuery;
        m_shown.reserve(candidates.size());
        for (int i : std::as_const(candidates)) {
            prepareKey(i); // a search before the worker's texts came back
            const SearchText &e = m_entries.at(i).key;
            if (normalizedFinder.foundIn(e.normalized))
                m_shown.append(i);
            else if (e.lower.isEmpty() ? !oneQueryForm && lowerFinder.foundIn(e.normalized) : lowerFinder.foundIn(e.lower))
                m_shown.append(i);
        }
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
