#pragma once

#include "models/canonical_book_presentation.h"
#include "services/shared_load_cache.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>

#include <span>
#include <memory>
#include <optional>

// The one reader of the canonical catalogue files shipped in assets/data.
// Each file is read once for the life of the process (callers during a read
// share it); a failed read is forgotten, so the next call reads again.
// The lists handed out are shared: treat them as read-only.
class CanonicalLibraryService {
public:
    using Cards = QList<CanonicalBookPresentation>;

    static constexpr const char *kSyafiiAsset = "assets/data/01_KATALOG_FIKIH_SYAFII.json";

    // The death-period bands of the catalogue filter.
    static constexpr const char16_t *kBandSalaf = u"Salaf (≤ 300 H)";
    static constexpr const char16_t *kBandMutaqaddimin = u"Mutaqaddimin (301-600 H)";
    static constexpr const char16_t *kBandMutaakhkhirin = u"Muta'akhkhirin (601-1100 H)";
    static constexpr const char16_t *kBandMuashir = u"Mu'ashir (> 1100 H)";

    struct KeyAsset {
        const char *key;
        const char *asset;
    };
    // Assistant catalogue key, assistant id and field id to catalogue file.
    static std::span<const KeyAsset> canonicalKeyAssets();
    static std::span<const KeyAsset> agentCatalogAssets();
    static std::span<const KeyAsset> fieldCatalogAssets();
    // The eighteen catalogue files, in file-number order.
    static std::span<const char *const> catalogAssets();

    static CanonicalLibraryService &instance();

    // The Syafi'i catalogue (file 01).
    QCoro::Task<Cards> loadSyafiiCatalog();
    // The cards of one catalogue file; fails with the read or decode error.
    QCoro::Task<Cards> loadCatalogFromAsset(QString assetPath);
    // The catalogue of an assistant, chosen by its catalogue key, else its id,
    // else its field id; an empty list when none names a file.
    QCoro::Task<Cards> loadCatalogForAgent(QString catalogKey, QString agentId, QString fieldId);
    // The file loadCatalogForAgent reads, or none.
    static std::optional<QString> catalogAssetFor(const QString &catalogKey, const QString &agentId,
                                                  const QString &fieldId);

    // The cards that pass every given filter (an empty filter counts as not
    // given) and whose texts match the query under Arabic search rules; in
    // their order.
    static Cards filterBooks(const Cards &books, const QString &query, const QString &deathPeriod = {},
                             const QString &era = {}, const QString &section = {}, const QString &textType = {});

    // What the service holds: the cached list of a path, the Syafi'i list.
    std::optional<Cards> cachedCatalog(const QString &assetPath) const;
    const std::optional<Cards> &syafiiCatalog() const { return m_syafiiCatalog; }

    // Back to an empty cache; loads still running store nothing.
    static void resetForTests();

private:
    CanonicalLibraryService() = default;

    SharedLoadCache<Cards> m_catalogs;
    std::optional<Cards> m_syafiiCatalog;
};
