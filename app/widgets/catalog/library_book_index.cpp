/*
 * Searches, filters and sorts a fixed list of books, and returns positions in that list, not
 * copies. The searchable texts are prepared once in a second list that runs parallel to the books,
 * so a query only has to prepare itself. One of the fields is the localized section, so
 * refreshLanguage must run after a language change or searches go on using the old names.
 */
#include "widgets/catalog/library_book_index.h"

#include "core/arabic_utils.h"

#include <algorithm>

LibraryBookIndex::LibraryBookIndex(QList<ZarqelinBook> books) : m_books(std::move(books)) { refreshLanguage(); }

LibraryBookIndex::Texts LibraryBookIndex::textsOf(const ZarqelinBook &b) const
{
    Texts t;
    // Each field is kept in two forms at the same position, which lets the search walk both lists
    // with one index.
    for (const QString &field : {b.title, b.shortName, b.author, b.editor, b.publisher, b.section, b.localizedSection()}) {
        t.normalized << ArabicUtils::normalize(field);
        t.lowered << field.toLower();
    }
    return t;
}

void LibraryBookIndex::refreshLanguage()
{
    m_texts.clear();
    m_texts.reserve(m_books.size());
    for (const ZarqelinBook &b : m_books)
        m_texts << textsOf(b);
}

qint64 LibraryBookIndex::volumeCount(const QString &volumes)
{
    bool ok = false;
    const qint64 n = volumes.trimmed().toLongLong(&ok);
    // Text that is not a plain whole number counts as 0: " 3 " gives 3, while "2+1" gives 0.
    return ok ? n : 0;
}

bool LibraryBookIndex::isSingleVolume(const QString &volumes)
{
    const QString t = volumes.trimmed();
    return t == QLatin1String("1") || t.toLower().contains(QLatin1String("jilid tunggal"));
}

bool LibraryBookIndex::isMultiVolume(const QString &volumes)
{
    const QString t = volumes.trimmed();
    // A plus or a dash marks several volumes even where no number can be read, so "2+1" and "1-4"
    // both pass. Empty text is neither single nor multiple.
    return volumeCount(t) > 1 || t.contains(QLatin1Char('+')) || t.contains(QLatin1Char('-'));
}

QList<int> LibraryBookIndex::shown(const QString &query, LibraryVolumeFilter filter, LibraryBookSort sort) const
{
    // Matched as ArabicUtils::matches does, against the prepared texts.
    const QString trimmed = query.trimmed();
    const QString normalizedQuery = ArabicUtils::normalize(trimmed);
    const QString loweredQuery = trimmed.toLower();
    QList<int> out;
    for (int i = 0; i < m_books.size(); ++i) {
        if (!trimmed.isEmpty()) {
            const Texts &t = m_texts.at(i);
            bool hit = false;
            // One field matching in either form is enough, and the loop stops at the first hit.
            for (qsizetype f = 0; f < t.normalized.size() && !hit; ++f)
                hit = t.normalized.at(f).contains(normalizedQuery) || t.lowered.at(f).contains(loweredQuery);
            if (!hit)
                continue;
        }
        const QString &volumes = m_books.at(i).volumes;
        if (filter == LibraryVolumeFilter::singleVolume && !isSingleVolume(volumes))
            continue;
        if (filter == LibraryVolumeFilter::multiVolume && !isMultiVolume(volumes))
            continue;
        out << i;
    }
    // The sort is stable, so books with equal keys keep their order in the list. Sorting by
    // volumes puts unreadable counts first, as 0: "3", "2+1", "1" becomes "2+1", "1", "3".
    std::stable_sort(out.begin(), out.end(), [this, sort](int a, int b) {
        const ZarqelinBook &x = m_books.at(a);
        const ZarqelinBook &y = m_books.at(b);
        switch (sort) {
        case LibraryBookSort::author:
            return QString::compare(x.author, y.author, Qt::CaseSensitive) < 0;
        case LibraryBookSort::volumes:
            return volumeCount(x.volumes) < volumeCount(y.volumes);
        case LibraryBookSort::title:
            break;
        }
        // Compares by character code, not by the rules of a language, so a capital Z comes before
        // a small a.
        return QString::compare(x.title, y.title, Qt::CaseSensitive) < 0;
    });
    return out;
}
