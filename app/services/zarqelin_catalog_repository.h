#pragma once

#include "models/ai_library_metadata.h"
#include "models/zarqelin_book.h"
#include "services/shared_load_cache.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <span>

// The library figures of every module and the book lists of the research
// library, read from the shipped data files. The figures are loaded once,
// with every caller during the load waiting on that one load; each catalogue
// file is read once. A failed load is forgotten, so the next call tries again.
class ZarqelinCatalogRepository {
public:
    using Books = QList<ZarqelinBook>;

    static constexpr const char *kMetadataAsset = "assets/data/metadata_training_seluruh_ai.json";

    struct KeyTarget {
        const char *key;
        const char *target;
    };
    // Module key to catalogue file; the order decides the prefix rule.
    static std::span<const KeyTarget> moduleCatalogAssets();
    // A module key to the row whose file it uses.
    static std::span<const KeyTarget> moduleAliases();
    // A module key to the figures entry that stands for it.
    static std::span<const KeyTarget> metadataAliases();

    static ZarqelinCatalogRepository &instance();

    // The figures of every module, keyed as in the file and in its order.
    QCoro::Task<AiLibraryMetadataMap> loadAllMetadata();
    // The figures of one module, found by its key, its normalised key, a
    // module id that contains it, a key it contains, or an alias; none when
    // nothing fits. Fails when the figures cannot be loaded.
    QCoro::Task<std::optional<AiLibraryMetadata>> getMetadataForModule(QString moduleKey);
    // The entry of key, else of its alias, else none.
    static std::optional<AiLibraryMetadata> exactMetadata(const AiLibraryMetadataMap &map, const QString &key);

    // The books of a module's catalogue. A key no table resolves fails with
    // InvalidArgumentError "moduleKey" / "No catalog registered".
    QCoro::Task<Books> loadBooksForModule(QString moduleKey);
    // The book a research-library note was saved from: the first book, in
    // the order of the catalogue files, with that number and title (the
    // author decides between books that share both); none when no readable
    // catalogue holds it. A file that cannot be read is passed over.
    QCoro::Task<std::optional<ZarqelinBook>> findBook(qint64 id, QString title, std::optional<QString> author);
    // The catalogue file of a module key, or none.
    static std::optional<QString> catalogAssetForModule(const QString &moduleKey);
    // "-" as "_", lower case; never trimmed.
    static QString normalizeKey(const QString &key);

    // What the repository holds now.
    std::optional<AiLibraryMetadataMap> metadata() const;
    bool isLoadingMetadata() const;
    std::optional<Books> cachedBooks(const QString &assetPath) const;

    // Back to nothing loaded; loads still running store nothing.
    static void resetForTests();

private:
    ZarqelinCatalogRepository() = default;

    SharedLoadCache<AiLibraryMetadataMap> m_metadata; // one entry: the figures file
    SharedLoadCache<Books> m_books;
};
