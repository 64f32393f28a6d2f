// A canonical catalogue file as shipped in the bundle (either of its forms:
// a card list or the entry form), read by the catalogue service, filtered by
// an Arabic search and shown, cited and copied by the book card.
//
// Properties: a file the service cannot read fails the load with the
// decoder's or the format's error, and the next load reads again; a readable
// file's cards come back the same from the cache; a search keeps cards in
// their order and an empty search keeps them all; every card text is made
// without fault.

#include "core/arabic_catalog.h"
#include "core/asset_bundle.h"
#include "core/data_errors.h"
#include "fuzz_support.h"
#include "services/canonical_library_service.h"
#include "widgets/catalog/book_card_texts.h"

#include <nlohmann/json.hpp>

namespace {

bool orderedSubset(const CanonicalLibraryService::Cards &part, const CanonicalLibraryService::Cards &all)
{
    qsizetype at = 0;
    for (const CanonicalBookPresentation &card : part) {
        while (at < all.size() && !(all.at(at) == card))
            ++at;
        if (at == all.size())
            return false;
        ++at;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::ensureApplication(Fuzz::AppKind::core);
    Fuzz::Services services([] {
        CanonicalLibraryService::resetForTests();
        AssetBundle::resetForTests();
    });
    const QByteArray file = Fuzz::bytes(data, size);
    int reads = 0;
    AssetBundle::setReaderForTests([&](QString) -> QCoro::Task<QByteArray> {
        ++reads;
        return [](QByteArray bytes) -> QCoro::Task<QByteArray> { co_return bytes; }(file);
    });
    const QString path = QString::fromLatin1(CanonicalLibraryService::kSyafiiAsset);
    CanonicalLibraryService &service = CanonicalLibraryService::instance();

    std::optional<CanonicalLibraryService::Cards> cards;
    try {
        cards = Fuzz::finish(service.loadCatalogFromAsset(path));
    } catch (const nlohmann::ordered_json::exception &) {
    } catch (const FormatError &) {
    }
    if (!cards) {
        FUZZ_CHECK(!service.cachedCatalog(path), QString());
        try {
            Fuzz::finish(service.loadCatalogFromAsset(path));
        } catch (...) {
        }
        FUZZ_CHECK(reads == 2, QString::number(reads));
        return 0;
    }
    FUZZ_CHECK(Fuzz::finish(service.loadCatalogFromAsset(path)) == *cards && reads == 1, QString());

    FUZZ_CHECK(CanonicalLibraryService::filterBooks(*cards, QString()) == *cards, QString());
    QString query = QStringLiteral("فقه");
    if (!cards->isEmpty() && cards->first().title().size() > 2)
        query = cards->first().title().mid(1, 3);
    const auto found = CanonicalLibraryService::filterBooks(*cards, query);
    FUZZ_CHECK(orderedSubset(found, *cards), query);
    const auto banded = CanonicalLibraryService::filterBooks(*cards, QString(),
                                                             QString::fromUtf16(CanonicalLibraryService::kBandSalaf));
    FUZZ_CHECK(orderedSubset(banded, *cards), QString());

    for (const CanonicalBookPresentation &card : *cards) {
        BookCardTexts::stats(card);
        BookCardTexts::classification(card);
        BookCardTexts::edition(card);
        BookCardTexts::noteSentence(card);
        FUZZ_CHECK(!BookCardTexts::citation(card).isNull(), card.id());
        ArabicCatalog::authorName(card.author());
        ArabicCatalog::death(card.deathYearHijri());
        ArabicCatalog::number(card.volumesText().value_or(QString()));
    }
    return 0;
}
