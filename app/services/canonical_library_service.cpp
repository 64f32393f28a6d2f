/*
 * Maps an assistant's keys to a catalogue file, loads and parses that file through a shared cache,
 * and filters the resulting cards in memory. loadCatalogForAgent() finds the path with
 * catalogAssetFor() and hands it to loadCatalogFromAsset(), the one place here that reads files.
 * The list of file 01 is also kept in m_syafiiCatalog, so loadSyafiiCatalog() can answer without
 * the cache once any route has loaded it. filterBooks() is static and touches none of this state.
 */
#include "services/canonical_library_service.h"

#include "core/arabic_utils.h"
#include "core/asset_bundle.h"
#include "services/catalog_assets.h"

namespace {

using namespace catalog_assets;

using KeyAsset = CanonicalLibraryService::KeyAsset;

// Twenty keys lead to eighteen files, because two files serve two keys each: k03 for
// canonical_ushul_fikih and canonical_qawaid_fiqhiyyah, k08 for canonical_fiqh_muqaran and
// canonical_fatawa_masail. Keys must stay Latin-1, as lookup() compares them as such.
constexpr KeyAsset kCanonicalKeys[] = {
    {"canonical_syafii", k01},          {"canonical_hadits", k02},
    {"canonical_ushul_fikih", k03},     {"canonical_bahasa_arab", k04},
    {"canonical_tafsir", k05},          {"canonical_vavezedaze", k06},
    {"canonical_tarikh", k07},          {"canonical_fiqh_muqaran", k08},
    {"canonical_fatawa_masail", k08},   {"canonical_syarah_hadits", k10},
    {"canonical_hanafi", k11},          {"canonical_maliki", k12},
    {"canonical_hanbali", k13},         {"canonical_tasawuf", k14},
    {"canonical_ulumul_quran", k15},    {"canonical_qawaid_fiqhiyyah", k03},
    {"canonical_musthalah_hadits", k17}, {"canonical_akidah", k18},
    {"canonical_thabaqat_tarajim", k19}, {"canonical_bibliografi", k26},
};

// Variants of one assistant share its file. No id here leads to k14, which catalogAssetFor()
// reaches only through canonical_tasawuf or the field id tasawwuf.
constexpr KeyAsset kAgentIds[] = {
    {"fiqh_syafii", k01},
    {"fiqh_syafii_muhaqqiq", k01},
    {"hadits", k02},
    {"hadits_muhaqqiq", k02},
    {"ushul_fiqh", k03},
    {"ushul_muhaqqiq", k03},
    {"qawaid_fiqhiyyah", k03},
    {"nahwu_sharaf", k04},
    {"nahwu_sharaf_muerib", k04},
    {"nahwu_sharaf_tashrif", k04},
    {"tafsir", k05},
    {"tafsir_muhaqqiq", k05},
    {"fiqh_vavezedaze", k06},
    {"fiqh_vavezedaze_muhaqqiq", k06},
    {"fiqh_vavezedaze_bayan", k06},
    {"fiqh_vavezedaze_mukhtabir", k06},
    {"fiqh_vavezedaze_habib", k06},
    {"fiqh_vavezedaze_khatib", k06},
    {"tarikh", k07},
    {"fiqh_muqaran", k08},
    {"fiqh_muqaran_muhaqqiq", k08},
    {"fatawa_masail", k08},
    {"syarah_hadits", k10},
    {"fiqh_hanafi", k11},
    {"fiqh_hanafi_muhaqqiq", k11},
    {"fiqh_maliki", k12},
    {"fiqh_maliki_muhaqqiq", k12},
    {"fiqh_hanbali", k13},
    {"fiqh_hanbali_muhaqqiq", k13},
    {"tajwid_qiraat", k15},
    {"musthalah_hadits", k17},
    {"aqidah", k18},
    {"thabaqat_rijal", k19},
    {"bibliografi_faharis", k26},
};

// The coarsest table, used last: the field "fiqh" always means k01, so an assistant of another
// school must be found by its key or id before the search gets here.
constexpr KeyAsset kFieldIds[] = {
    {"fiqh", k01},   {"hadith", k02},          {"usul", k03},   {"lughah", k04},   {"tafsir", k05},
    {"fiqh_vavezedaze", k06}, {"tarikh", k07}, {"tasawwuf", k14}, {"aqidah", k18}, {"bibliografi", k26},
};

// Scans from the top and returns the first row whose key is equal, with case counting. An empty
// key gives nothing, which lets the caller go on to its next table.
std::optional<QString> lookup(std::span<const KeyAsset> table, const QString &key)
{
    if (key.isEmpty())
        return std::nullopt;
    for (const KeyAsset &row : table) {
        if (key == QLatin1String(row.key))
            return QString::fromLatin1(row.asset);
    }
    return std::nullopt;
}

// The bands meet without overlap: year 300 falls in the first, 301 in the second, 1100 in the
// third and 1101 in the last. Of the four, only the last takes a card without a death year. A band
// text equal to none of the constants lets every card through.
bool inDeathBand(const CanonicalBookPresentation &card, const QString &band)
{
    const auto &year = card.deathYearHijri();
    if (band == QString::fromUtf16(CanonicalLibraryService::kBandSalaf))
        return year && *year <= 300;
    if (band == QString::fromUtf16(CanonicalLibraryService::kBandMutaqaddimin))
        return year && *year >= 301 && *year <= 600;
    if (band == QString::fromUtf16(CanonicalLibraryService::kBandMutaakhkhirin))
        return year && *year >= 601 && *year <= 1100;
    if (band == QString::fromUtf16(CanonicalLibraryService::kBandMuashir))
        return !year || *year > 1100;
    return true;
}

// An empty wanted text passes every card. Once a text is given, a card without a value fails, and
// the comparison is exact, with case counting.
bool equalsWhenGiven(const std::optional<QString> &value, const QString &wanted)
{
    return wanted.isEmpty() || (value && *value == wanted);
}

} // namespace

std::span<const KeyAsset> CanonicalLibraryService::canonicalKeyAssets() { return kCanonicalKeys; }
std::span<const KeyAsset> CanonicalLibraryService::agentCatalogAssets() { return kAgentIds; }
std::span<const KeyAsset> CanonicalLibraryService::fieldCatalogAssets() { return kFieldIds; }
std::span<const char *const> CanonicalLibraryService::catalogAssets() { return catalog_assets::all; }

CanonicalLibraryService &CanonicalLibraryService::instance()
{
    static CanonicalLibraryService service;
    return service;
}

void CanonicalLibraryService::resetForTests()
{
    CanonicalLibraryService &s = instance();
    // Both copies have to go: with only the cache emptied, loadSyafiiCatalog() would still answer
    // from m_syafiiCatalog.
    s.m_catalogs.clear();
    s.m_syafiiCatalog.reset();
}

std::optional<CanonicalLibraryService::Cards> CanonicalLibraryService::cachedCatalog(const QString &assetPath) const
{
    return m_catalogs.cached(assetPath);
}

QCoro::Task<CanonicalLibraryService::Cards> CanonicalLibraryService::loadSyafiiCatalog()
{
    if (m_syafiiCatalog)
        co_return Cards(*m_syafiiCatalog); // a copy: co_return moves lvalues
    co_return co_await loadCatalogFromAsset(QString::fromLatin1(kSyafiiAsset));
}

QCoro::Task<CanonicalLibraryService::Cards> CanonicalLibraryService::loadCatalogFromAsset(QString assetPath)
{
    // Parsing is part of the read, so the cache receives finished cards rather than file contents,
    // and a parse error fails the load just as a read error does.
    const SharedLoadCache<Cards>::Read read = [assetPath]() -> QCoro::Task<Cards> {
        co_return parseDuruzuriCatalog(co_await AssetBundle::load(assetPath));
    };
    // The test on the file name fills the second copy whichever caller asked for the file, for
    // example loadCatalogForAgent() with the id "fiqh_syafii". Other files leave m_syafiiCatalog
    // as it is.
    const SharedLoadCache<Cards>::Kept kept = [this, assetPath](const Cards &cards) {
        if (assetPath.contains(QLatin1String("01_KATALOG_FIKIH_SYAFII")))
            m_syafiiCatalog = cards;
    };
    co_return co_await m_catalogs.load(assetPath, read, kept);
}

std::optional<QString> CanonicalLibraryService::catalogAssetFor(const QString &catalogKey, const QString &agentId,
                                                                const QString &fieldId)
{
    // The order of the lookups is the priority. With an empty catalogKey, agentId "tafsir" and
    // fieldId "fiqh", the first finds nothing, the second gives k05 and the field is not
    // consulted. A key that is given but unknown falls through in the same way.
    if (auto asset = lookup(kCanonicalKeys, catalogKey))
        return asset;
    if (auto asset = lookup(kAgentIds, agentId))
        return asset;
    return lookup(kFieldIds, fieldId);
}

QCoro::Task<CanonicalLibraryService::Cards> CanonicalLibraryService::loadCatalogForAgent(QString catalogKey,
                                                                                         QString agentId,
                                                                                         QString fieldId)
{
    const auto asset = catalogAssetFor(catalogKey, agentId, fieldId);
    if (!asset)
        co_return Cards();
    co_return co_await loadCatalogFromAsset(*asset);
}

CanonicalLibraryService::Cards CanonicalLibraryService::filterBooks(const Cards &books, const QString &query,
                                                                    const QString &deathPeriod, const QString &era,
                                                                    const QString &section, const QString &textType)
{
    // The query's two search forms are worked out once; each card carries its own.
    const QString trimmed = query.trimmed();
    // The query is searched as one piece, not word by word: in the lowered form, "fath bari" does
    // not match "fath al-bari". Each form is compared only with the card texts prepared in the
    // same form.
    const QString normalizedQuery = ArabicUtils::normalize(trimmed);
    const QString loweredQuery = trimmed.toLower();
    const auto matchesQuery = [&](const CanonicalBookPresentation &card) {
        if (trimmed.isEmpty())
            return true;
        const QStringList &normalized = card.normalizedSearchTexts();
        const QStringList &lowered = card.loweredSearchTexts();
        // One index walks both lists, so a card's lowered texts must be at least as many as its
        // normalized ones. A hit in either form of one text is enough.
        for (qsizetype i = 0; i < normalized.size(); ++i) {
            if (normalized.at(i).contains(normalizedQuery) || lowered.at(i).contains(loweredQuery))
                return true;
        }
        return false;
    };

    Cards kept;
    for (const CanonicalBookPresentation &card : books) {
        // The short label comparisons stand first and the text search last, so the search runs
        // only for cards that already passed every other filter.
        if (equalsWhenGiven(card.eraLabel(), era) && equalsWhenGiven(card.textTypeLabel(), textType)
            && equalsWhenGiven(card.section(), section) && (deathPeriod.isEmpty() || inDeathBand(card, deathPeriod))
            && matchesQuery(card))
            kept.append(card);
    }
    return kept;
}
