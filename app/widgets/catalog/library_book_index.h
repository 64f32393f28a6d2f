#pragma once

#include "models/zarqelin_book.h"

#include <QList>
#include <QString>
#include <QStringList>

// Sort orders and volume filters of the research library.
enum class LibraryBookSort { title, author, volumes };
enum class LibraryVolumeFilter { all, singleVolume, multiVolume };

// The research library's books with their search texts worked out once, so
// that filtering on every keystroke only compares prepared texts.
class LibraryBookIndex {
public:
    explicit LibraryBookIndex(QList<ZarqelinBook> books = {});

    const QList<ZarqelinBook> &books() const { return m_books; }
    // The section labels follow the interface language: call after it changes.
    void refreshLanguage();

    // Indexes of the books shown for a query (matched in the title, short
    // name, author, editor, publisher, section and section label), a volume
    // filter and a sort order.
    QList<int> shown(const QString &query, LibraryVolumeFilter filter, LibraryBookSort sort) const;

    // A volumes text of exactly one volume: "1", or "jilid tunggal" in any case.
    static bool isSingleVolume(const QString &volumes);
    // More than one volume: a whole number above 1, or a "+" or "-" anywhere
    // in the text (a range, "19+", also a "-" alone).
    static bool isMultiVolume(const QString &volumes);
    // The volumes text as a whole decimal number; 0 when it is not one.
    static qint64 volumeCount(const QString &volumes);

private:
    struct Texts {
        QStringList normalized;
        QStringList lowered;
    };
    Texts textsOf(const ZarqelinBook &book) const;

    QList<ZarqelinBook> m_books;
    QList<Texts> m_texts;
};
