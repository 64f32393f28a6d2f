/*
 * Holds the built-in assistants as a literal table and turns them into AgentModel records, with
 * their display titles worked out on demand. defaultAgents() lists the rows, and make() copies
 * each one into a record, decoding its UTF-8 strings on the way. The records keep the source
 * texts, so title() and subtitleAcademic() ask Loc for the current language at each call.
 * forSubAgent() instead writes texts of the current language into a new record, which therefore
 * belongs to the language in force when it was made.
 */
#include "models/agent_model.h"

#include "core/loc.h"

namespace {

// Decodes UTF-8 because the table mixes Latin text with Arabic and emoji; a Latin-1 conversion
// would turn each of their bytes into a separate character.
QString s(const char *utf8) { return QString::fromUtf8(utf8); }

// Values go to SubAgentModel by position. All six are C strings, so two swapped arguments would
// still compile and only show up as text in the wrong place.
SubAgentModel sub(const char *id, const char *name, const char *nameArabic, const char *description,
                  const char *descriptionArabic, const char *icon)
{
    return SubAgentModel{s(id), s(name), s(nameArabic), s(description), s(descriptionArabic), s(icon)};
}

BookModel book(const char *title, const char *titleArabic) { return BookModel{s(title), s(titleArabic)}; }

// One table row, filled by position in defaultAgents(), so moving a member means changing every
// row, and neighbouring const char * members accept each other's values without an error. The
// pointers refer to string literals, which live as long as the program; a pointer into a temporary
// string would dangle by the time make() reads it.
struct Row {
    // A number of its own, not the list position: the values run from 1 to 13 and then 17 to 21,
    // so the row numbered 17 sits at index 13.
    int order;
    const char *id;
    const char *title;
    const char *titleArabic;
    // Rows may share a category and fieldId: those numbered 2 to 6 all carry "Fikih" and "fiqh".
    // Neither can identify an assistant; the id does.
    const char *category;
    const char *fieldId;
    const char *icon;
    // Cannot be derived from the id: nahwu_sharaf goes with canonical_bahasa_arab and aqidah with
    // canonical_akidah, so each row spells it out.
    const char *catalogKey;
    const char *description;
    const char *subtitle;
    // Three questions in each row except tasawwuf, which passes {} and so gets an empty list.
    QStringList questions;
    // nullopt, not an empty list, marks an assistant without sub-assistants; the rows from aqidah
    // on use it here and for the books.
    std::optional<QList<SubAgentModel>> subAgents;
    std::optional<QList<BookModel>> books;
};

AgentModel make(const Row &r)
{
    AgentModel a;
    a.agentId = s(r.id);
    a.storedTitle = s(r.title);
    a.titleArabic = s(r.titleArabic);
    a.description = s(r.description);
    a.icon = s(r.icon);
    a.category = s(r.category);
    // No row carries a status, so each built-in assistant starts as active; copyWith() can produce
    // a record with another one.
    a.status = QString::fromLatin1(AgentModel::kActive);
    a.order = r.order;
    a.storedSubtitleAcademic = s(r.subtitle);
    a.fieldId = s(r.fieldId);
    a.sampleQuestions = r.questions;
    a.subAgents = r.subAgents;
    a.referenceBooks = r.books;
    a.corpusKind = CorpusKind::discipline;
    // The target is an optional but s() returns a plain string, so it holds a value in every
    // record made here, even if a row's key were empty.
    a.catalogKey = s(r.catalogKey);
    return a;
}

// Builds the one-element list for assistants whose sole sub-assistant is Al-Muhaqqiq: the two
// names are fixed, the rest comes from the row. The id is passed whole because it does not always
// extend the assistant's id: ushul_fiqh uses "ushul_muhaqqiq". fiqh_vavezedaze has five
// sub-assistants and so spells out its own Al-Muhaqqiq through sub().
QList<SubAgentModel> muhaqqiq(const char *id, const char *description, const char *descriptionArabic,
                              const char *icon)
{
    return {sub(id, "Al-Muhaqqiq", "المحقق", description, descriptionArabic, icon)};
}

} // namespace

// Returns the list by value, so keep it in a variable before holding pointers or references to its
// records.
QList<AgentModel> AgentModel::defaultAgents()
{
    // Example: the fiqh_syafii row gives order 2, category "Fikih", field "fiqh" and catalog key
    // "canonical_syafii", then the description, subtitle, three questions, one sub-assistant from
    // muhaqqiq() and two books. The result keeps the sequence in which the rows stand; nothing
    // sorts by the order number, so a new row must be written at its proper place. Titles and
    // subtitles are later handed to Loc::text() exactly as written here, so rewording one also
    // changes what is looked up for translation.
    const QList<Row> rows = {
        {1, "fiqh_vavezedaze", "Fikih Vavezedaze", "فقه التحولات", "Fikih Vavezedaze", "fiqh_vavezedaze", "📜",
         "canonical_vavezedaze",
         "Khazanah ilmu kenabian seputar tanda-tanda akhir zaman untuk memahami realitas dan menjaga diri dari fitnah.",
         "Kitab Al-Fitan Nu'aim bin Hammad · Malahim & Asyrathus Sa'ah",
         {s("Apa saja tanda-tanda kecil hari kiamat yang disebutkan dalam Kitab Al-Fitan?"),
          s("Bagaimana sikap seorang muslim ketika fitnah merajalela menurut para ulama?"),
          s("Apa perbedaan antara fitan dan malahim dalam kajian akhir zaman?")},
         QList<SubAgentModel>{
             sub("fiqh_vavezedaze_muhaqqiq", "Al-Muhaqqiq", "المحقق", "Teks Matan & Ibarah",
                 "البحث والتحقيق وعزو النصوص إلى مصادرها", "📖"),
             sub("fiqh_vavezedaze_bayan", "Al-Bayan", "البيان", "Penyederhanaan Konsep",
                 "الشرح والبيان والتبسيط المنهجي", "💡"),
             sub("fiqh_vavezedaze_mukhtabir", "Al-Mukhtabir", "المختبر", "Uji Pemahaman & Nalar",
                 "تقييم الفهم واختبار النوازل المعاصرة", "🎓"),
             sub("fiqh_vavezedaze_habib", "Al-Habib", "الحبيب",
                 "Arsip Kajian & Ceramah Kitab Al-Fitan Nu'aim bin Hammad", "مستودع المحاضرات والتسجيلات الشفهية",
                 "🎙️"),
             sub("fiqh_vavezedaze_khatib", "Al-Khatib", "الخطيب", "Penyusun Materi Dakwah & Khutbah",
                 "إعداد الخطب والمواعظ وتوجيه النوازل الدعوية", "🕌"),
         },
         QList<BookModel>{book("Al-Marshad An-Nabawi", "المرصد النبوي"),
                          book("An-Nubdzah Ash-Shughra", "النبذة الصغرى")}},
        {2, "fiqh_syafii", "Fikih Syafi'i", "الفقه الشافعي", "Fikih", "fiqh", "📜", "canonical_syafii",
         "Cari penjelasan dan rujukan dalam kitab-kitab mazhab Syafi'i.", "Matan, syarah, dan hasyiyah",
         {s("Apa saja syarat sah shalat Jumat menurut mazhab Syafi'i?"),
          s("Apakah menyentuh kulit lawan jenis membatalkan wudu dalam mazhab Syafi'i?"),
          s("Berapa nisab zakat emas dan perak menurut mazhab Syafi'i?")},
         muhaqqiq("fiqh_syafii_muhaqqiq", "Membantu menemukan dalil, ibarah, dan rujukan dalam mazhab Syafi'i.",
                  "تحقيق المعتمد في المذهب الشافعي", "⚖️"),
         QList<BookModel>{book("Al-Umm", "الأم"), book("Al-Majmu' Syarah Al-Muhadzdzab", "المجموع شرح المهذب")}},
        {3, "fiqh_hanafi", "Fikih Hanafi", "الفقه الحنفي", "Fikih", "fiqh", "⚖️", "canonical_hanafi",
         "Telusuri fikih Hanafi dari Al-Mabsuth karya As-Sarakhsi hingga Hasyiyah Ibnu 'Abidin.",
         "Zhahir Ar-Riwayah · Syuruh & Fatawa",
         {s("Apakah darah yang mengalir dari luka membatalkan wudu menurut mazhab Hanafi?"),
          s("Siapa saja yang wajib mengeluarkan zakat fitrah menurut mazhab Hanafi?"),
          s("Bagaimana ketentuan akad salam dalam mazhab Hanafi?")},
         muhaqqiq("fiqh_hanafi_muhaqqiq", "Riset Zhahir Ar-Riwayah dan fatwa mazhab Hanafi.",
                  "تحقيق المعتمد في المذهب الحنفي", "⚖️"),
         QList<BookModel>{book("Al-Mabsuth", "المبسوط"), book("Hasyiyah Ibnu 'Abidin", "حاشية ابن عابدين")}},
        {4, "fiqh_maliki", "Fikih Maliki", "الفقه المالكي", "Fikih", "fiqh", "⚖️", "canonical_maliki",
         "Telusuri fikih Maliki dari Al-Muwaththa' Imam Malik hingga Mukhtashar Khalil dan syarah-syarahnya.",
         "Al-Muwaththa' · Mukhtashar Khalil & Syuruh",
         {s("Bagaimana kedudukan amal penduduk Madinah sebagai dalil dalam mazhab Maliki?"),
          s("Apa hukum membaca basmalah dalam shalat fardu menurut mazhab Maliki?"),
          s("Bagaimana hukum air liur anjing menurut mazhab Maliki?")},
         muhaqqiq("fiqh_maliki_muhaqqiq", "Riset Al-Mudawwanah, Mukhtashar Khalil, dan fatwa mazhab Maliki.",
                  "تحقيق المعتمد في المذهب المالكي", "⚖️"),
         QList<BookModel>{book("Al-Mudawwanah Al-Kubra", "المدونة الكبرى"), book("Mukhtashar Khalil", "مختصر خليل")}},
        {5, "fiqh_hanbali", "Fikih Hanbali", "الفقه الحنبلي", "Fikih", "fiqh", "⚖️", "canonical_hanbali",
         "Kaji fikih Hanbali melalui Al-Mughni karya Ibnu Qudamah dan Kasysyaf Al-Qina' karya Al-Buhuti.",
         "Al-Mughni · Zad Al-Mustaqni' & Syuruh",
         {s("Apa saja pembatal wudu menurut mazhab Hanbali?"),
          s("Apakah memakan daging unta membatalkan wudu menurut mazhab Hanbali?"),
          s("Bagaimana ketentuan wakaf dalam mazhab Hanbali?")},
         muhaqqiq("fiqh_hanbali_muhaqqiq", "Riset Al-Mughni Ibnu Qudamah dan pendapat mu'tamad mazhab Hanbali.",
                  "تحقيق المعتمد في المذهب الحنبلي", "⚖️"),
         QList<BookModel>{book("Al-Mughni", "المغني"),
                          book("Kasysyaf Al-Qina' 'an Matn Al-Iqna'", "كشاف القناع عن متن الإقناع")}},
        {6, "fiqh_muqaran", "Perbandingan Mazhab & Fatwa", "الفقه المقارن والفتاوى", "Fikih", "fiqh", "⚖️",
         "canonical_fiqh_muqaran",
         "Bandingkan pendapat empat mazhab beserta dalilnya melalui Bidayatul Mujtahid karya Ibnu Rusyd dan "
         "Al-Isyraf karya Ibnul Mundzir.",
         "Perbandingan Mazhab, Fatwa & Nawazil",
         {s("Bagaimana perbedaan empat mazhab tentang bacaan Al-Fatihah bagi makmum?"),
          s("Apa dalil masing-masing mazhab tentang qunut pada shalat subuh?"),
          s("Bagaimana pandangan para fukaha tentang jual beli secara kredit?")},
         muhaqqiq("fiqh_muqaran_muhaqqiq", "Komparasi dalil mazhab Arba'ah dan tarjih.",
                  "المقارنة بين المذاهب والترجيح بالدليل", "⚖️"),
         QList<BookModel>{book("Al-Isyraf 'ala Madzahib Al-'Ulama", "الإشراف على مذاهب العلماء"),
                          book("Al-Fiqh Al-Islami wa Adillatuh", "الفقه الإسلامي وأدلته")}},
        {7, "hadits", "Hadits", "الحديث الشريف", "Hadis", "hadith", "📖", "canonical_hadits",
         "Telusuri hadis, sanad, perawi, dan penjelasannya dalam kitab rujukan.", "Kutubus Sittah · Takhrij & Rijal",
         {s("Bagaimana derajat hadis tentang keutamaan menuntut ilmu?"),
          s("Dalam kitab apa saja hadis tentang niat diriwayatkan?"),
          s("Siapa saja perawi hadis tentang keutamaan shalat berjamaah?")},
         muhaqqiq("hadits_muhaqqiq", "Membantu takhrij hadis, penelitian rijalul hadis, dan derajat kesahihan sanad.",
                  "تخريج الحديث ودراسة الأسانيد والرجال", "🔍"),
         QList<BookModel>{book("Shahih Al-Bukhari", "صحيح البخاري"), book("Shahih Muslim", "صحيح مسلم")}},
        {8, "tafsir", "Tafsir", "التفسير وعلوم القرآن", "Tafsir", "tafsir", "🌟", "canonical_tafsir",
         "Telusuri makna ayat, sebab turunnya, hubungan antarayat, dan penjelasan para mufasir.",
         "Tafsir Ath-Thabari, Ibnu Katsir & Al-Qurthubi",
         {s("Apa sebab turunnya ayat tentang perpindahan arah kiblat?"),
          s("Bagaimana para mufasir menjelaskan makna Ayat Kursi?"),
          s("Apa makna kata ash-shamad dalam Surah Al-Ikhlas?")},
         muhaqqiq("tafsir_muhaqqiq", "Kompilasi penafsiran mufassirin salaf dan asbabun nuzul.",
                  "تحقيق الروايات وأسباب النزول", "🔍"),
         QList<BookModel>{book("Tafsir Ath-Thabari", "تفسير الطبري"), book("Tafsir Ibnu Katsir", "تفسير ابن كثير")}},
        {9, "ushul_fiqh", "Ushul & Kaidah Fikih", "أصول الفقه والقواعد الفقهية", "Usul Fikih", "usul", "📐",
         "canonical_ushul_fikih",
         "Kaji dalalatul alfaz, qiyas, dan metode istinbath melalui Al-Mustashfa, Al-Luma', dan Al-Burhan, beserta "
         "kaidah fikih dan Al-Asybah wan-Nazha'ir.",
         "Kaidah Istinbath & Qawa'id Fiqhiyyah",
         {s("Apa perbedaan lafaz 'am dan khash dalam ilmu usul fikih?"),
          s("Apa saja syarat qiyas menurut jumhur ulama?"),
          s("Apa makna kaidah al-yaqinu la yuzalu bisy-syakk dan bagaimana penerapannya?")},
         muhaqqiq("ushul_muhaqqiq", "Membantu penelusuran kaidah usuliyyah dan metode istinbath dalil.",
                  "تحقيق القواعد الأصولية والاستنباط", "📐"),
         QList<BookModel>{book("Matan Al-Waraqat", "متن الورقات"), book("Jam'ul Jawami'", "جمع الجوامع")}},
        {10, "nahwu_sharaf", "Bahasa Arab", "علوم العربية", "Bahasa Arab", "lughah", "🔤", "canonical_bahasa_arab",
         "Pelajari nahwu, sharaf, balaghah, dan makna kosakata dalam kamus Arab klasik.",
         "Alfiyyah Ibnu Malik · Syarah Ibnu 'Aqil",
         {s("Bagaimana kaidah inna dan saudara-saudaranya dalam ilmu nahwu?"),
          s("Apa wazan dan makna kata istighfar?"),
          s("Apa perbedaan isim ma'rifah dan isim nakirah?")},
         QList<SubAgentModel>{
             sub("nahwu_sharaf_muerib", "Al-Mu'rib", "المعرب",
                 "I'rab kalimat dan analisis nahwu berdasarkan Alfiyyah Ibnu Malik.", "إعراب الكلمات والتحليل النحوي",
                 "🔍"),
             sub("nahwu_sharaf_tashrif", "At-Tashrif", "المصرف",
                 "Perubahan wazan, derivasi kata, dan morfologi bahasa Arab.", "تحليل الأوزان والاشتقاق الصرفي", "🔄"),
         },
         QList<BookModel>{book("Alfiyyah Ibnu Malik", "ألفية ابن مالك"), book("Syarah Ibnu 'Aqil", "شرح ابن عقيل")}},
        {11, "aqidah", "Aqidah", "العقيدة والتوحيد", "Akidah", "aqidah", "🛡️", "canonical_akidah",
         "Pembahasan ushuluddin, tauhid sifat dua puluh, dan manhaj Ahlussunnah wal Jama'ah.",
         "Asy'ariyyah · Maturidiyyah · Dalil Aqli",
         {s("Apa saja sifat dua puluh yang wajib bagi Allah?"),
          s("Bagaimana pandangan Asy'ariyyah tentang kalam Allah?"),
          s("Apa perbedaan Asy'ariyyah dan Maturidiyyah tentang perbuatan manusia?")},
         std::nullopt, std::nullopt},
        {12, "tarikh", "Sejarah & Sirah", "السيرة والتاريخ", "Sejarah & Sirah", "tarikh", "📜", "canonical_tarikh",
         "Telusuri perjalanan hidup Nabi, Khulafaur Rasyidin, dan biografi ulama salaf.",
         "Sirah Ibnu Hisyam · Al-Bidayah wan-Nihayah Ibnu Katsir",
         {s("Bagaimana kronologi hijrah Nabi dari Makkah ke Madinah?"),
          s("Apa saja peristiwa penting pada masa kekhalifahan Umar bin Khattab?"),
          s("Apa latar belakang terjadinya Perang Badar?")},
         std::nullopt, std::nullopt},
        {13, "tasawwuf", "Tasawuf", "التصوف والأذكار", "Tasawwuf", "tasawwuf", "📖", "canonical_tasawuf",
         "Kajian adab, tazkiyatun nafs, dan wirid dalam kitab rujukan.", "Ihya Ulumiddin · Adab & Wirid", {},
         std::nullopt, std::nullopt},
        {17, "tajwid_qiraat", "Tajwid & Qira'at", "التجويد والقراءات", "Tafsir", "tafsir", "📖",
         "canonical_ulumul_quran", "Kaidah makhorijul huruf, shifat, tajwid, dan khazanah Qira'at Asyrah.",
         "Syarah Asy-Syathibiyyah & Qira'at Sab'ah",
         {s("Apa saja hukum bacaan nun mati dan tanwin?"),
          s("Apa perbedaan bacaan riwayat Hafsh dan riwayat Warsy?"),
          s("Di mana letak makhraj huruf dhad?")},
         std::nullopt, std::nullopt},
        {18, "musthalah_hadits", "Ilmu Hadits", "مصطلح الحديث", "Hadis", "hadith", "🔍",
         "canonical_musthalah_hadits",
         "Metodologi kritik sanad, derajat hadis (shahih, hasan, dha'if), dan ilmu Jarh wat Ta'dil.",
         "Muqaddimah Ibnu Ash-Shalah · Nukhbatul Fikar Ibnu Hajar",
         {s("Apa perbedaan hadis hasan li dzatihi dan hasan li ghairihi?"),
          s("Apa saja syarat hadis shahih menurut Ibnu Ash-Shalah?"),
          s("Bagaimana kaidah jarh dan ta'dil ketika keduanya bertentangan?")},
         std::nullopt, std::nullopt},
        {19, "syarah_hadits", "Syarah Hadits", "شروح الحديث النبوي", "Hadis", "hadith", "📚", "canonical_syarah_hadits",
         "Pahami kandungan hadis melalui Fathul Bari karya Ibnu Hajar dan Syarah Shahih Muslim karya An-Nawawi.",
         "Fathul Bari Ibnu Hajar · Syarah Shahih Muslim An-Nawawi",
         {s("Bagaimana Ibnu Hajar menjelaskan hadis tentang niat dalam Fathul Bari?"),
          s("Faedah apa saja yang diambil An-Nawawi dari hadis Jibril?"),
          s("Bagaimana para pensyarah memahami hadis tentang tujuh golongan yang mendapat naungan Allah?")},
         std::nullopt, std::nullopt},
        {20, "thabaqat_rijal", "Rijal & Biografi Ulama", "طبقات المحدثين ورجال الأسانيد", "Sejarah & Sirah", "tarikh",
         "🏛️", "canonical_thabaqat_tarajim", "Biografi perawi, silsilah sanad, dan thabaqat ulama hadis dan fikih.",
         "Tahdzibut Tahdzib, Siyar A'lam Nubala & Thabaqat",
         {s("Siapa saja guru utama Imam Al-Bukhari?"),
          s("Bagaimana penilaian para kritikus hadis terhadap Ibnu Lahi'ah?"),
          s("Pada thabaqat mana Imam Malik bin Anas digolongkan?")},
         std::nullopt, std::nullopt},
        {21, "bibliografi_faharis", "Bibliografi Kitab", "فهارس التراث والببليوغرافيا", "Bibliografi", "bibliografi",
         "📑", "canonical_bibliografi",
         "Katalog induk karya dan manuskrip, indeks topik, serta biografi pengarang khazanah Islam.",
         "Kasyfuzh Zhunun & Faharis",
         {s("Apa saja syarah yang pernah ditulis atas Shahih Al-Bukhari?"),
          s("Di perpustakaan mana saja manuskrip Ar-Risalah karya Imam Asy-Syafi'i tersimpan?"),
          s("Kitab apa saja yang ditulis Imam As-Suyuthi tentang ulumul Qur'an?")},
         std::nullopt, std::nullopt},
    };

    QList<AgentModel> agents;
    agents.reserve(rows.size());
    for (const Row &r : rows)
        agents.append(make(r));
    return agents;
}

// Picks the text first and then decides on the prefix, so the rule applies to the title as shown,
// not as stored. If Loc::text() leaves "Hadits" unchanged, the result is "AI Hadits"; a base of
// "Semua AI" comes back as it is, since its lower-case form contains "semua ai".
QString AgentModel::title() const
{
    // The whole && expression is the condition: an empty Arabic title falls back to the translated
    // stored title even in the Arabic interface.
    const QString base = Loc::isArabic() && !titleArabic.isEmpty() ? titleArabic : Loc::text(storedTitle);
    const QString lower = base.toLower();
    // The first test is case-sensitive and needs the trailing space, so "ai Hadits" would still
    // get a prefix; the other two ignore case and match anywhere in the text.
    if (base.startsWith(QLatin1String("AI ")) || lower.contains(QLatin1String("semua ai"))
        || lower.contains(QLatin1String("all ai")))
        return base;
    return QStringLiteral("AI ") + base;
}

// Translated at each call, so a record made earlier follows a language change.
QString AgentModel::subtitleAcademic() const { return Loc::text(storedSubtitleAcademic); }

// Starts from a full copy, so a member added to AgentModel later is carried over without a change
// here. An unset optional keeps the old value, whereas a set but empty string replaces it.
AgentModel AgentModel::copyWith(const Changes &changes) const
{
    AgentModel copy = *this;
    if (changes.status)
        copy.status = *changes.status;
    // Replaces the stored title, not the displayed one: in the Arabic interface title() goes on
    // showing a non-empty titleArabic unless that is changed as well.
    if (changes.title)
        copy.storedTitle = *changes.title;
    if (changes.titleArabic)
        copy.titleArabic = *changes.titleArabic;
    return copy;
}

// Copies the parent and overwrites only what differs, so category, fieldId, order, sample
// questions, books, corpus kind and catalog key remain the parent's. Use agentId, not catalogKey,
// to tell the two records apart.
AgentModel AgentModel::forSubAgent(const SubAgentModel &sub) const
{
    AgentModel a = *this;
    a.agentId = sub.id;
    // title() runs on this object, so changes already made to the copy cannot affect it. It brings
    // the "AI " prefix along: with texts that Loc::text() leaves unchanged, fiqh_syafii and its
    // sub-assistant give "AI Fikih Syafi'i: Al-Muhaqqiq", and title() on the new record adds no
    // second prefix.
    a.storedTitle = title() + QStringLiteral(": ") + (Loc::isArabic() ? sub.nameArabic : Loc::text(sub.storedName));
    a.titleArabic = sub.nameArabic;
    // A plain string with no translating accessor on AgentModel, so it stays as it is set here;
    // build the record again after a language change.
    a.description = sub.description();
    a.storedSubtitleAcademic = sub.description();
    a.icon = sub.icon;
    // Set even when the parent has another status, such as "coming_soon".
    a.status = QString::fromLatin1(kActive);
    // The new record offers no further level. Only the copy lets go of the list, so `sub` stays
    // valid even when it refers to an element of this agent's own list.
    a.subAgents = std::nullopt;
    return a;
}
