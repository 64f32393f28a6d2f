/*
 * Holds the fixed table of study fields and looks them up by id. The table is built on the first
 * call and then shared by reference, and the lookup scans that same table and returns a copy of
 * the match. Nothing here changes a field after it is built.
 */
#include "models/field_model.h"

const std::vector<FieldModel> &FieldModel::builtIn()
{
    // Rows are filled by position: id, name, description, icon, agent count, agent ids. The count
    // is written by hand next to the ids, so adding an agent means changing both; "fiqh" says 5
    // and lists five ids. Row order is display order, so moving a row moves it for the user. Field
    // ids and agent ids are separate sets that partly share spellings: the field "hadith" lists
    // the agent "hadits", whereas "tafsir" names both a field and an agent.
    static const std::vector<FieldModel> fields = {
        {QStringLiteral("fiqh_vavezedaze"), QStringLiteral("Fikih Vavezedaze"),
         QStringLiteral("Ilmu kenabian tentang fitan, malahim, dan asyrathus sa'ah untuk memahami realitas dan "
                        "menjaga diri dari fitnah, berpijak pada Kitab Al-Fitan karya Nu'aim bin Hammad Al-Marwazi "
                        "(w. 228 H)."),
         QStringLiteral("hourglass_bottom_rounded"), 1, {QStringLiteral("fiqh_vavezedaze")}},
        {QStringLiteral("fiqh"), QStringLiteral("Fikih & Fatwa"),
         QStringLiteral("Hukum ibadah dan muamalah, fatwa masa kini, dan perbandingan mazhab."),
         QStringLiteral("balance_rounded"), 5,
         {QStringLiteral("fiqh_syafii"), QStringLiteral("fiqh_hanafi"), QStringLiteral("fiqh_maliki"),
          QStringLiteral("fiqh_hanbali"), QStringLiteral("fiqh_muqaran")}},
        {QStringLiteral("hadith"), QStringLiteral("Hadis & Ulumul Hadis"),
         QStringLiteral("Hadis, ilmu hadis, biografi perawi, dan syarah Kutubus Sittah."),
         QStringLiteral("auto_stories_rounded"), 3,
         {QStringLiteral("hadits"), QStringLiteral("syarah_hadits"), QStringLiteral("musthalah_hadits")}},
        {QStringLiteral("tafsir"), QStringLiteral("Tafsir & Qiraat"),
         QStringLiteral("Tafsir, asbabun nuzul, tajwid, dan qira'at Al-Qur'an."), QStringLiteral("menu_book_rounded"), 2,
         {QStringLiteral("tafsir"), QStringLiteral("tajwid_qiraat")}},
        {QStringLiteral("aqidah"), QStringLiteral("Akidah & Ushuluddin"),
         QStringLiteral("Akidah Asy'ariyyah dan Maturidiyyah, ilmu kalam, dan dalilnya."), QStringLiteral("shield_outlined"),
         1, {QStringLiteral("aqidah")}},
        {QStringLiteral("usul"), QStringLiteral("Usul Fikih & Kaidah"),
         QStringLiteral("Cara menggali hukum dari dalil, maqashid syariah, dan kaidah fikih."),
         QStringLiteral("architecture_rounded"), 1, {QStringLiteral("ushul_fiqh")}},
        {QStringLiteral("lughah"), QStringLiteral("Bahasa & Sastra Arab"),
         QStringLiteral("Nahwu, sharaf, balaghah, dan kamus bahasa Arab klasik."), QStringLiteral("translate_rounded"), 1,
         {QStringLiteral("nahwu_sharaf")}},
        {QStringLiteral("tarikh"), QStringLiteral("Sejarah, Sirah & Rijal"),
         QStringLiteral("Sirah Nabi, khulafaur rasyidin, riwayat hidup ulama, dan sejarah Islam."),
         QStringLiteral("history_edu_rounded"), 2, {QStringLiteral("tarikh"), QStringLiteral("thabaqat_rijal")}},
        {QStringLiteral("tasawwuf"), QStringLiteral("Tasawuf & Akhlak"),
         QStringLiteral("Penyucian jiwa, adab, dan hikmah para ulama terdahulu."), QStringLiteral("spa_rounded"), 1,
         {QStringLiteral("tasawwuf")}},
        {QStringLiteral("bibliografi"), QStringLiteral("Bibliografi & Faharis"),
         QStringLiteral("Indeks ensiklopedis, biografi naskah, dan katalog rujukan khazanah Islam."),
         QStringLiteral("collections_bookmark_rounded"), 1, {QStringLiteral("bibliografi_faharis")}},
    };
    // The reference stays valid for the rest of the program, because the table is a function-local
    // static.
    return fields;
}

// Compares ids exactly, case included, and looks at field ids only: "hadith" is found, but
// "hadits" gives none because it is an agent id. The caller gets its own copy, so changing it
// leaves the shared table as it was.
std::optional<FieldModel> FieldModel::byId(const QString &id)
{
    for (const FieldModel &f : builtIn())
        if (f.id == id)
            return f;
    // An unknown or empty id ends here, so callers must handle the empty optional.
    return std::nullopt;
}
