#include "services/zarqelin_catalog_repository.h"

#include "core/asset_bundle.h"
#include "core/data_errors.h"
#include "models/catalog_json.h"
#include "services/canonical_library_service.h"
#include "services/catalog_assets.h"

namespace {

using KeyTarget = ZarqelinCatalogRepository::KeyTarget;

using namespace catalog_assets;

constexpr KeyTarget kModuleAssets[] = {
    {"fiqh_syafii", k01},
    {"fiqh_syafii_muhaqqiq", k01},
    {"hadits", k02},
    {"hadits_nabawi", k02},
    {"hadits_muhaqqiq", k02},
    {"ushul_fiqh", k03},
    {"ushul_muhaqqiq", k03},
    {"bahasa_arab", k04},
    {"lughah_balaghah", k04},
    {"nahwu_sharaf", k04},
    {"nahwu_sharaf_muerib", k04},
    {"nahwu_sharaf_tashrif", k04},
    {"tafsir", k05},
    {"tafsir_muhaqqiq", k05},
    {"tafsir_ulumul_quran", k05},
    {"fiqh_vavezedaze", k06},
    {"fiqh_vavezedaze_muhaqqiq", k06},
    {"fiqh_vavezedaze_bayan", k06},
    {"fiqh_vavezedaze_mukhtabir", k06},
    {"fiqh_vavezedaze_habib", k06},
    {"fiqh_vavezedaze_khatib", k06},
    {"tarikh", k07},
    {"tarikh_sirah", k07},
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
    {"tasawwuf", k14},
    {"tajwid_qiraat", k15},
    {"qawaid_fiqhiyyah", k03},
    {"musthalah_hadits", k17},
    {"aqidah", k18},
    {"thabaqat_tarajim", k19},
    {"thabaqat_rijal", k19},
    {"adab_balaghah", k04},
    {"bibliografi_faharis", k26},
};

constexpr KeyTarget kModuleAliases[] = {
    {"fikih_vavezedaze", "fiqh_vavezedaze"},
    {"fiqh_hambali", "fiqh_hanbali"},
    {"usul_fiqh", "ushul_fiqh"},
    {"usul_qawaid", "ushul_fiqh"},
    {"usul_maqashid", "ushul_fiqh"},
    {"usul_istinbath", "ushul_fiqh"},
    {"tafsir_ahkam", "tafsir"},
    {"tafsir_matsur", "tafsir"},
    {"hadis", "hadits"},
    {"hadits_takhrij", "hadits"},
    {"hadits_syarah", "hadits"},
    {"hadits_ilal", "hadits"},
    {"akidah", "aqidah"},
    {"aqidah_kalam", "aqidah"},
    {"aqidah_ushuluddin", "aqidah"},
    {"sirah", "tarikh"},
    {"tarikh_khulafa", "tarikh"},
    {"tarikh_thabaqat", "tarikh"},
    {"tasawwuf_ihya", "tasawwuf"},
    {"tasawwuf_adab", "tasawwuf"},
    {"tasawuf", "tasawwuf"},
};

constexpr KeyTarget kMetadataAliases[] = {
    {"nahwu_sharaf", "bahasa_arab"},
    {"tarikh", "tarikh_sirah"},
    {"thabaqat_rijal", "thabaqat_tarajim"},
};

const char *targetOf(std::span<const KeyTarget> table, const QString &key)
{
    for (const KeyTarget &row : table) {
        if (key == QLatin1String(row.key))
            return row.target;
    }
    return nullptr;
}

AiLibraryMetadataMap decodeMetadata(const QByteArray &text)
{
    const catalog_json::Json root = catalog_json::decode(text);
    const auto isObject = [](const catalog_json::Json &value) { return value.is_object(); };
    if (!root.is_object() || !std::all_of(root.begin(), root.end(), isObject))
        throw FormatError(QStringLiteral("Invalid library metadata"));
    AiLibraryMetadataMap map;
    for (const auto &[key, value] : root.items())
        map.insert(QString::fromStdString(key), AiLibraryMetadata::fromJson(value));
    return map;
}

} // namespace

std::span<const KeyTarget> ZarqelinCatalogRepository::moduleCatalogAssets() { return kModuleAssets; }
std::span<const KeyTarget> ZarqelinCatalogRepository::moduleAliases() { return kModuleAliases; }
std::span<const KeyTarget> ZarqelinCatalogRepository::metadataAliases() { return kMetadataAliases; }

ZarqelinCatalogRepository &ZarqelinCatalogRepository::instance()
{
    static ZarqelinCatalogRepository repository;
    return repository;
}

void ZarqelinCatalogRepository::resetForTests()
{
    ZarqelinCatalogRepository &r = instance();
    r.m_metadata.clear();
    r.m_books.clear();
}

QString ZarqelinCatalogRepository::normalizeKey(const QString &key)
{
    QString normalized = key;
    return normalized.replace(QLatin1Char('-'), QLatin1Char('_')).toLower();
}

QCoro::Task<AiLibraryMetadataMap> ZarqelinCatalogRepository::loadAllMetadata()
{
    const SharedLoadCache<AiLibraryMetadataMap>::Read read = []() -> QCoro::Task<AiLibraryMetadataMap> {
        co_return decodeMetadata(co_await AssetBundle::load(QString::fromLatin1(kMetadataAsset)));
    };
    const SharedLoadCache<AiLibraryMetadataMap>::Kept kept;
    co_return co_await m_metadata.load(QString::fromLatin1(kMetadataAsset), read, kept);
}

std::optional<AiLibraryMetadataMap> ZarqelinCatalogRepository::metadata() const
{
    return m_metadata.cached(QString::fromLatin1(kMetadataAsset));
}

bool ZarqelinCatalogRepository::isLoadingMetadata() const { return m_metadata.isLoading(QString::fromLatin1(kMetadataAsset)); }

std::optional<AiLibraryMetadata> ZarqelinCatalogRepository::exactMetadata(const AiLibraryMetadataMap &map,
                                                                        const QString &key)
{
    if (const AiLibraryMetadata *found = map.find(key))
        return *found;
    if (const char *alias = targetOf(kMetadataAliases, key))
        return map.value(QString::fromLatin1(alias));
    return std::nullopt;
}

QCoro::Task<std::optional<AiLibraryMetadata>> ZarqelinCatalogRepository::getMetadataForModule(QString moduleKey)
{
    const AiLibraryMetadataMap map = co_await loadAllMetadata();
    if (const AiLibraryMetadata *found = map.find(moduleKey))
        co_return AiLibraryMetadata(*found);
    const QString normalized = normalizeKey(moduleKey);
    for (const auto &[key, figures] : map.entries()) {
        if (key == normalized || figures.moduleId.toLower().contains(normalized) || normalized.contains(key))
            co_return AiLibraryMetadata(figures);
    }
    co_return exactMetadata(map, normalized);
}

std::optional<QString> ZarqelinCatalogRepository::catalogAssetForModule(const QString &moduleKey)
{
    const QString normalized = normalizeKey(moduleKey);
    if (const char *asset = targetOf(kModuleAssets, normalized))
        return QString::fromLatin1(asset);
    if (const char *target = targetOf(kModuleAliases, normalized)) {
        if (const char *asset = targetOf(kModuleAssets, QString::fromLatin1(target)))
            return QString::fromLatin1(asset);
    }
    for (const KeyTarget &row : kModuleAssets) {
        const QString key = QString::fromLatin1(row.key);
        if (normalized.startsWith(key) || key.startsWith(normalized))
            return QString::fromLatin1(row.target);
    }
    return std::nullopt;
}

std::optional<ZarqelinCatalogRepository::Books> ZarqelinCatalogRepository::cachedBooks(const QString &assetPath) const
{
    return m_books.cached(assetPath);
}

QCoro::Task<std::optional<ZarqelinBook>> ZarqelinCatalogRepository::findBook(qint64 id, QString title,
                                                                            std::optional<QString> author)
{
    QStringList seen;
    std::optional<ZarqelinBook> found;
    for (const KeyTarget &row : kModuleAssets) {
        const QString path = QString::fromLatin1(row.target);
        if (seen.contains(path))
            continue;
        seen << path;
        Books books;
        try {
            books = co_await loadBooksForModule(QString::fromLatin1(row.key));
        } catch (const std::exception &) {
            continue;
        }
        for (const ZarqelinBook &book : std::as_const(books)) {
            if (book.id != id || book.title != title)
                continue;
            if (!author || book.author == *author)
                co_return book;
            if (!found)
                found = book;
        }
    }
    co_return found;
}

QCoro::Task<ZarqelinCatalogRepository::Books> ZarqelinCatalogRepository::loadBooksForModule(QString moduleKey)
{
    const auto asset = catalogAssetForModule(moduleKey);
    if (!asset)
        throw InvalidArgumentError(QStringLiteral("moduleKey"), moduleKey, QStringLiteral("No catalog registered"));
    const QString path = *asset;
    const SharedLoadCache<Books>::Read read = [path]() -> QCoro::Task<Books> {
        co_return ZarqelinBook::decodeList(co_await AssetBundle::load(path));
    };
    const SharedLoadCache<Books>::Kept kept;
    co_return co_await m_books.load(path, read, kept);
}
