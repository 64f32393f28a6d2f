/*
 * Turns a canonical book into the data of a list card; the author and death texts come through
 * ArabicCatalog, and a count that BookFigures does not return adds no fact.
 */
#include "widgets/catalog/book_row_item.h"

#include "core/arabic_catalog.h"
#include "widgets/catalog/book_figures.h"

BookIdentityCard BookRowItem::card(const CanonicalBookPresentation &book)
{
    BookIdentityCard card;
    card.title = book.title();
    card.author = ArabicCatalog::authorName(book.author());
    card.deathLabel = ArabicCatalog::death(book.deathYearHijri());
    if (const auto volumes = BookFigures::volumesFact(book))
        card.facts << *volumes;
    if (const auto pages = BookFigures::pagesFact(book))
        card.facts << *pages;
    return card;
}
