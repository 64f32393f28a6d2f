/*
 * Looks up interface texts by scanning a constant table row by row. text() and has() share
 * findRow(), so has() is true for exactly the keys that text() accepts. The column is the position
 * of the current language in Loc::languages(), so the order of that list has to match the order of
 * the texts in a row.
 */
#include "core/native_copy.h"

#include "core/loc.h"

#include <array>
#include <stdexcept>

namespace {
// Keys are read as Latin-1 and texts as UTF-8. A row with fewer than three texts still compiles:
// the rest become null pointers, which show as an empty text.
struct Row {
    const char *key;
    std::array<const char *, 3> texts; // Indonesian, English, Arabic
};

// clang-format off
constexpr Row kRows[] = {
    {"field_fiqh_vavezedaze", {"Fikih Vavezedaze", "Fiqh Vavezedaze", "فقه التحولات"}},
    {"field_fiqh", {"Fikih & Fatwa", "Fiqh & Fatwa", "الفقه والفتوى"}},
    {"field_hadith", {"Hadis & Ulumul Hadis", "Hadith & Hadith Sciences", "الحديث وعلومه"}},
    {"field_tafsir", {"Tafsir & Qiraat", "Tafsir & Quranic Readings", "التفسير والقراءات"}},
    {"field_aqidah", {"Akidah & Ushuluddin", "Creed & Theology", "العقيدة وأصول الدين"}},
    {"field_usul", {"Usul Fikih & Kaidah", "Legal Theory & Maxims", "أصول الفقه والقواعد"}},
    {"field_lughah", {"Bahasa & Sastra Arab", "Arabic Language & Literature", "اللغة العربية وآدابها"}},
    {"field_tarikh", {"Sejarah, Sirah & Rijal", "History, Sirah & Biography", "التاريخ والسيرة والتراجم"}},
    {"field_tasawwuf", {"Tasawuf & Akhlak", "Spirituality & Ethics", "التصوف والأخلاق"}},
    {"field_bibliografi", {"Bibliografi & Faharis", "Bibliography & Indexes", "الببليوغرافيا والفهارس"}},
    {"loading", {"Memuat…", "Loading…", "جارٍ التحميل…"}},
    {"slow", {"Masih memuat. Anda dapat kembali dan mencoba lagi.", "Still loading. You can go back and try again.", "لا يزال التحميل جاريًا. يمكنك الرجوع والمحاولة مجددًا."}},
    {"back", {"Kembali", "Back", "رجوع"}},
    {"saveFailed", {"Belum dapat menyimpan. Coba lagi.", "Couldn’t save. Try again.", "تعذّر الحفظ. حاول مجددًا."}},
    {"arabicQuote", {"Kutipan Arab", "Arabic quotation", "اقتباس عربي"}},
    {"notesEmpty", {"Belum ada catatan", "No notes yet", "لا توجد ملاحظات بعد"}},
    {"noNotesResults", {"Tidak ada catatan yang cocok.", "No matching notes.", "لا توجد ملاحظات مطابقة."}},
    {"notesHint", {"Simpan rujukan atau tulis catatan pertama Anda.", "Save a reference or write your first note.", "احفظ مرجعًا أو اكتب ملاحظتك الأولى."}},
    {"searchHint", {"Coba judul atau nama pengarang lain.", "Try another title or author.", "جرّب عنوانًا أو اسم مؤلف آخر."}},
    {"write", {"Tulis catatan", "Write a note", "كتابة ملاحظة"}},
    {"resetSearch", {"Hapus filter", "Clear filters", "مسح عوامل التصفية"}},
};
// clang-format on

const Row *findRow(const QString &key)
{
    // The comparison is case-sensitive and the first match wins. A key entered twice would hide
    // its second row from text(), though keys() would list it twice.
    for (const Row &row : kRows)
        if (key == QLatin1String(row.key))
            return &row;
    return nullptr;
}
} // namespace

QString NativeCopy::text(const QString &key)
{
    const Row *row = findRow(key);
    if (!row)
        throw std::invalid_argument("Invalid argument (key): unknown native copy key \"" + key.toStdString() + '"');
    // For "back", index 0 gives "Kembali" and index 1 gives "Back".
    const int index = int(Loc::languages().indexOf(Loc::language()));
    return QString::fromUtf8(row->texts[size_t(index)]);
}

bool NativeCopy::has(const QString &key) { return findRow(key) != nullptr; }

QStringList NativeCopy::keys()
{
    QStringList out;
    for (const Row &row : kRows)
        out << QString::fromLatin1(row.key);
    return out;
}
