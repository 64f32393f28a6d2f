/*
 * Finds the notebook address for an id in a table built in memory at first use. The rows are
 * written notebook by notebook, then turned round into a hash from each id to its notebook id.
 * getUrl() looks the id up there and joins the result with the host from BuildConfig, while keys()
 * lists the ids of the same hash.
 */
#include "services/canonical_notebook_catalog.h"

#include "core/build_config.h"

#include <QHash>
#include <QStringList>

namespace {

// The built-in notebooks with the ids that lead to each. The notebook ids are
// placeholders of this build, one per notebook; the maker's service hands out
// each account's real addresses.
struct Notebook {
    const char *uuid;
    // The list does not own its strings' array; that array lives as long as the local rows in
    // uuidByKey(). A Notebook must therefore not be copied out and kept.
    std::initializer_list<const char *> keys;
};

const QHash<QString, QString> &uuidByKey()
{
    // The lambda runs once, at the first call, and C++ lets only one thread run it while others
    // wait. Afterwards the table is only read.
    static const QHash<QString, QString> table = [] {
        // Similar ids can belong to different notebooks: "usul_qawaid" stands with the qawaid row
        // and not with "usul_istinbath", and "tarikh_thabaqat" stands with rijal and not with
        // "tarikh".
        const Notebook notebooks[] = {
            {"00000000-0000-4000-8000-000000000001", {"aqidah", "aqidah_kalam", "aqidah_ushuluddin", "ushuluddin"}},
            {"00000000-0000-4000-8000-000000000002", {"bahasa_arab", "lughah_balaghah", "lughah_mujam", "lughah_nahwu",
                                                      "lughah_sharaf", "nahwu-sharaf-muerib", "nahwu-sharaf-tashrif",
                                                      "nahwu_sharaf", "nahwu_sharaf_muerib", "nahwu_sharaf_tashrif"}},
            {"00000000-0000-4000-8000-000000000003", {"bibliografi", "bibliografi_faharis", "faharis"}},
            {"00000000-0000-4000-8000-000000000004", {"fatawa", "fatawa_dan_masail", "fatawa_masail"}},
            {"00000000-0000-4000-8000-000000000005", {"fikih-hanafi", "fiqh_hanafi", "fiqh_hanafi_muhaqqiq"}},
            {"00000000-0000-4000-8000-000000000006", {"fikih-hanbali", "fiqh_hambali", "fiqh_hanbali",
                                                      "fiqh_hanbali_muhaqqiq"}},
            {"00000000-0000-4000-8000-000000000007", {"fikih-maliki", "fiqh_maliki", "fiqh_maliki_muhaqqiq"}},
            {"00000000-0000-4000-8000-000000000008", {"fikih-muqaran", "fiqh_muqaran", "fiqh_muqaran_muhaqqiq"}},
            {"00000000-0000-4000-8000-000000000009", {"fikih-syafii", "fikih-syafii-muhaqqiq", "fiqh_syafii",
                                                      "fiqh_syafii_muhaqqiq"}},
            {"00000000-0000-4000-8000-000000000010", {"fikih-tahawwulat-bayan", "fiqh_vavezedaze_bayan"}},
            {"00000000-0000-4000-8000-000000000011", {"fikih-tahawwulat-habib", "fiqh_vavezedaze_habib"}},
            {"00000000-0000-4000-8000-000000000012", {"fikih-tahawwulat-khatib", "fiqh_vavezedaze_khatib"}},
            {"00000000-0000-4000-8000-000000000013", {"fikih-tahawwulat-muhaqqiq", "fiqh_vavezedaze",
                                                      "fiqh_vavezedaze_muhaqqiq"}},
            {"00000000-0000-4000-8000-000000000014", {"fikih-tahawwulat-mukhtabir", "fiqh_vavezedaze_mukhtabir"}},
            {"00000000-0000-4000-8000-000000000015", {"tasawwuf", "tasawwuf_adab", "tasawwuf_adzkar", "tasawwuf_ihya"}},
            {"00000000-0000-4000-8000-000000000016", {"hadits", "hadits-nabawi", "hadits_muhaqqiq"}},
            {"00000000-0000-4000-8000-000000000017", {"hadits_ilal", "hadits_takhrij", "musthalah", "musthalah_hadits"}},
            {"00000000-0000-4000-8000-000000000018", {"hadits_syarah", "syarah-hadits", "syarah_hadits"}},
            {"00000000-0000-4000-8000-000000000019", {"qawaid", "qawaid_fiqhiyyah", "usul_qawaid"}},
            {"00000000-0000-4000-8000-000000000020", {"qiraat", "tajwid", "tajwid_qiraat"}},
            {"00000000-0000-4000-8000-000000000021", {"rijal", "tarikh_thabaqat", "thabaqat", "thabaqat_rijal"}},
            {"00000000-0000-4000-8000-000000000022", {"sirah", "tarikh", "tarikh_khulafa"}},
            {"00000000-0000-4000-8000-000000000023", {"tafsir", "tafsir_ahkam", "tafsir_matsur", "tafsir_muhaqqiq",
                                                      "tafsir_ulumul_quran"}},
            {"00000000-0000-4000-8000-000000000024", {"ushul-fiqh", "ushul_fiqh", "ushul_muhaqqiq", "usul_istinbath",
                                                      "usul_maqashid"}},
        };
        QHash<QString, QString> t;
        // insert() replaces the value of a key already present, so an id written in two rows would
        // lead to the later one without any warning. Keep each id in one row.
        for (const Notebook &n : notebooks)
            for (const char *key : n.keys)
                t.insert(QString::fromLatin1(key), QString::fromLatin1(n.uuid));
        return t;
    }();
    return table;
}

} // namespace

std::optional<QString> CanonicalNotebookCatalog::getUrl(const QString &id)
{
    // Comparing this iterator with constEnd() below is valid only because uuidByKey() returns a
    // reference to one and the same table; returned by value, the two would belong to different
    // hashes.
    const auto it = uuidByKey().constFind(id);
    if (it == uuidByKey().constEnd())
        return std::nullopt;
    // For "tafsir" the last part is the notebook id ending in 23. The host is read at each call
    // and is not stored in the table.
    return QStringLiteral("https://") + BuildConfig::instance().notebookHost + QStringLiteral("/notebook/") + *it;
}

// QHash keeps no defined order, and it can differ between runs, so a caller that shows or compares
// the keys has to sort them.
QStringList CanonicalNotebookCatalog::keys() { return uuidByKey().keys(); }
