#pragma once

#include "models/bookmark_model.h"

#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVector>

// The saved notes behind the notes list, and the ones that pass the chosen
// category and query. Each note's searchable text is normalised once, so a
// keystroke costs one substring search per note (two for a note whose Arabic
// form differs), with the query's search tables made once; a query that only
// grew searches just the notes the shorter one found. The search texts are
// prepared on the worker pool after the notes arrive, so a long list does not
// take the window's turns while its cards come in; a search that comes sooner
// prepares the ones it needs itself. Card texts are worked out only for the
// rows a view asks for.
class NoteListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { NoteRole = Qt::UserRole + 1, TitleRole, SnippetRole, KindRole, DateRole };

    explicit NoteListModel(QObject *parent = nullptr);

    // All notes, in their order; the filter is applied again.
    void setNotes(QList<BookmarkModel> notes);
    const QList<BookmarkModel> &notes() const { return m_notes; }
    // Filters again when either changed.
    void setFilter(const QString &category, const QString &query);
    QString category() const { return m_category; }
    QString query() const { return m_query; }

    int shownCount() const { return int(m_shown.size()); }
    BookmarkModel noteAt(int row) const;
    // The ids of the shown notes, in order.
    QStringList shownIds() const;
    // True once every note's search text is prepared.
    bool searchTextsReady() const { return m_unkeyed == 0; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // True when the note's searchable texts hold the query under Arabic rules.
    static bool matchesQuery(const QString &normalizedHaystack, const QString &lowerHaystack,
                             const QString &normalizedQuery, const QString &lowerQuery);

signals:
    // Every note's search text is prepared.
    void searchTextsPrepared();

private:
    // What a query is searched in.
    struct SearchText {
        QString normalized; // title, assistant, reference, excerpt, text; normalised
        QString lower;      // the same texts in lower case; empty when equal to `normalized`
    };
    static SearchText searchTextOf(const BookmarkModel &note);
    struct Entry {
        SearchText key;
        bool keyed = false; // `key` is prepared
        mutable QString title;
        mutable bool titleReady = false;
        mutable QString snippet;
        mutable QString snippetQuery;
        mutable bool snippetReady = false;
    };
    // sameCategory: only the query changed since the last filtering.
    void refilter(bool sameCategory);
    void prepareKey(int i);
    // Prepares on the worker pool the search texts of the notes set in
    // `generation`, and takes those no search prepared meanwhile.
    QCoro::Task<void> prepareOnWorker(quint64 generation);

    QList<BookmarkModel> m_notes;
    QVector<Entry> m_entries;
    QVector<int> m_shown;
    qsizetype m_unkeyed = 0;
    // Counts setNotes calls: the worker's texts for older notes are dropped.
    quint64 m_generation = 0;
    QString m_category;
    QString m_query;
    // The query forms m_shown was filtered with.
    QString m_shownNormalized;
    QString m_shownLower;
};
