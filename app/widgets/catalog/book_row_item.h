#pragma once

#include "models/canonical_book_presentation.h"
#include "widgets/catalog/book_identity_card.h"

// A canonical catalogue book as a list card: the title, the author without
// its death note, the death year and the volume and page counts; no index.
namespace BookRowItem {
BookIdentityCard card(const CanonicalBookPresentation &book);
}
