// The research library's files as shipped in the bundle: a module's book
// list and the library-figures file, both read by the catalogue repository
// (the input stands for both), then shown, cited and copied by the library's
// book card.
//
// Properties: a file the repository cannot read fails its load with the
// decoder's or the format's error and is read again next time; a readable
// file's books and figures come back the same from the cache; every text of a
// book is made without fault.

#include "core/asset_bundle.h"
#include "core/data_errors.h"
#include "fuzz_support.h"
#include "services/zarqelin_catalog_repository.h"
#include "widgets/catalog/library_book_texts.h"

#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::ensureApplication(Fuzz::AppKind::core);
    Fuzz::Services services([] {
        ZarqelinCatalogRepository::resetForTests();
        AssetBundle::resetForTests();
    });
    const QByteArray file = Fuzz::bytes(data, size);
    QHash<QString, int> reads;
    AssetBundle::setReaderForTests([&](QString path) -> QCoro::Task<QByteArray> {
        ++reads[path];
        return [](QByteArray bytes) -> QCoro::Task<QByteArray> { co_return bytes; }(file);
    });
    ZarqelinCatalogRepository &repository = ZarqelinCatalogRepository::instance();
    const QString module = QStringLiteral("fiqh_syafii");

    std::optional<ZarqelinCatalogRepository::Books> books;
    try {
        books = Fuzz::finish(repository.loadBooksForModule(module));
    } catch (const nlohmann::ordered_json::exception &) {
    } catch (const FormatError &) {
    }
    const QString path = ZarqelinCatalogRepository::catalogAssetForModule(module).value_or(QString());
    if (books) {
        FUZZ_CHECK(Fuzz::finish(repository.loadBooksForModule(module)) == *books, QString());
        FUZZ_CHECK(reads.value(path) == 1, QString::number(reads.value(path)));
        int index = 0;
        for (const ZarqelinBook &book : *books) {
            LibraryBookTexts::deathLabel(book);
            LibraryBookTexts::citation(book);
            LibraryBookTexts::clipboardText(book);
            LibraryBookTexts::card(book, ++index);
            book.needsMetadataReview();
            book.localizedSection();
        }
    } else {
        FUZZ_CHECK(!repository.cachedBooks(path), QString());
    }

    std::optional<AiLibraryMetadataMap> figures;
    try {
        figures = Fuzz::finish(repository.loadAllMetadata());
    } catch (const nlohmann::ordered_json::exception &) {
    } catch (const FormatError &) {
    }
    const QString metadata = QString::fromLatin1(ZarqelinCatalogRepository::kMetadataAsset);
    if (figures) {
        FUZZ_CHECK(repository.metadata().has_value(), QString());
        Fuzz::finish(repository.getMetadataForModule(module));
        Fuzz::finish(repository.getMetadataForModule(QStringLiteral("hadits-nabawi")));
        FUZZ_CHECK(reads.value(metadata) == 1, QString::number(reads.value(metadata)));
    } else {
        FUZZ_CHECK(!repository.metadata().has_value(), QString());
        try {
            Fuzz::finish(repository.loadAllMetadata());
        } catch (...) {
        }
        FUZZ_CHECK(reads.value(metadata) == 2, QString::number(reads.value(metadata)));
    }
    return 0;
}
