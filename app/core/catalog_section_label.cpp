/*
 * Turns a section name as a catalogue writes it into a short label in the interface language. One
 * fixed table pairs an Arabic prefix with its three labels; the lookup trims the section, walks
 * the table from the top and stops at the first prefix that fits. A section that no row knows
 * passes through trimmed, so a new one still shows up under its own name.
 */
#include "core/catalog_section_label.h"

#include "core/loc.h"

const std::array<CatalogSectionLabel::Row, 26> &CatalogSectionLabel::rows()
{
    // Built on the first call and shared afterwards. A prefix that itself begins a longer prefix
    // has to stand below it, or the longer row is never reached. The size is fixed: when adding a
    // row, raise 26 here and in the header, since a row left unfilled would hold null pointers.
    static const std::array<Row, 26> table = {{
        {u"كتب السنة", u"Kitab Hadis", u"Hadith collections", u"كتب السنة"},
        {u"الأدب والنثر", u"Sastra dan prosa", u"Literature and prose", u"الأدب والنثر"},
        {u"التصوف", u"Tasawuf dan adab", u"Spirituality and ethics", u"التصوف والآداب"},
        {u"أصول الفقه", u"Usul Fikih", u"Legal theory", u"أصول الفقه"},
        {u"علوم اللغة العربية", u"Bahasa Arab", u"Arabic language", u"علوم اللغة العربية"},
        {u"المسائل الفقهية", u"Masalah fikih", u"Legal questions", u"المسائل الفقهية"},
        {u"التاريخ", u"Sejarah Islam", u"Islamic history", u"التاريخ الإسلامي"},
        {u"العقيدة", u"Akidah", u"Theology", u"العقيدة"},
        {u"السيرة النبوية", u"Sirah Nabawiyah", u"Prophetic biography", u"السيرة النبوية"},
        {u"التجويد", u"Tajwid dan qiraat", u"Recitation and readings", u"التجويد والقراءات"},
        {u"التخريج", u"Takhrij Hadis", u"Hadith sourcing", u"تخريج الحديث"},
        // A prefix: it stands for every section that begins "الفقه الحنبلي".
        {u"الفقه الحنب", u"Fikih Hanbali", u"Hanbali jurisprudence", u"الفقه الحنبلي"},
        {u"الفقه الشافعي", u"Fikih Syafi'i", u"Shafi'i jurisprudence", u"الفقه الشافعي"},
        {u"الفقه الحنفي", u"Fikih Hanafi", u"Hanafi jurisprudence", u"الفقه الحنفي"},
        {u"الفقه المالكي", u"Fikih Maliki", u"Maliki jurisprudence", u"الفقه المالكي"},
        {u"فهارس الكتب", u"Bibliografi", u"Bibliography", u"فهارس الكتب"},
        {u"العلل والسؤالات", u"Ilal Hadis", u"Hadith criticism", u"العلل والسؤالات"},
        {u"الفقه العام", u"Fikih Umum", u"General jurisprudence", u"الفقه العام"},
        {u"فقه التحولات", u"Fikih Vavezedaze", u"Zore ze-Rezedazoro", u"فقه التحولات"},
        {u"علوم البلاغة", u"Balaghah", u"Rhetoric", u"علوم البلاغة"},
        {u"القواعد الفقهية", u"Kaidah Fikih", u"Legal maxims", u"القواعد الفقهية"},
        {u"التفسير وعلوم القرآن", u"Tafsir dan Ulumul Quran", u"Qur’anic exegesis", u"التفسير وعلوم القرآن"},
        {u"الفتاوى", u"Fatwa", u"Legal opinions", u"الفتاوى"},
        {u"دواوين الشعر", u"Diwan Syair", u"Poetry collections", u"دواوين الشعر"},
        {u"علم العروض", u"Ilmu Arud", u"Prosody", u"علم العروض"},
        {u"الحديث والفتاوى", u"Hadis dan fatwa", u"Hadith and legal opinions", u"الحديث والفتاوى"},
    }};
    return table;
}

QString CatalogSectionLabel::of(const QString &section)
{
    // Trimming comes first because a leading blank would defeat the prefix test below, and " - "
    // has to count as "-".
    const QString trimmed = section.trimmed();
    if (trimmed.isEmpty() || trimmed == QLatin1String("-"))
        return Loc::tr(QStringLiteral("unknownMetadata"));
    const QString language = Loc::language();
    for (const Row &row : rows()) {
        if (!trimmed.startsWith(QString::fromUtf16(row.prefix)))
            continue;
        if (language == QLatin1String("en"))
            return QString::fromUtf16(row.en);
        if (language == QLatin1String("ar"))
            return QString::fromUtf16(row.ar);
        // Indonesian is the fallback: a language other than "en" or "ar" ends here too.
        return QString::fromUtf16(row.id);
    }
    return trimmed;
}
