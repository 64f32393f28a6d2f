/*
 * Builds fixed bookmarks for tests and writes them into the fake preferences as the JSON the notes
 * service reads. Each sample function fills a BookmarkModel::Fields and turns it into a model;
 * fields it leaves alone keep their defaults. all() gathers the samples, generated() multiplies
 * them with new ids and times, and store() serialises a list under the service's own key. Nothing
 * is cached, so a test can change its copy without touching another's.
 */
#include "sample_notes.h"

#include "fake_preferences_store.h"
#include "services/bookmark_service.h"

#include <nlohmann/json.hpp>

namespace {
// The text must be a valid ISO date and time: the parse result is dereferenced without a check.
zq::DateTime at(const char *iso) { return *zq::DateTime::parse(QString::fromLatin1(iso)); }

BookmarkModel make(BookmarkModel::Fields f) { return BookmarkModel(std::move(f)); }
} // namespace

namespace SampleNotes {

// The fullest of the AI answers: the only sample with citations, and it has an Arabic excerpt and
// a book reference too.
BookmarkModel fiqhAnswer()
{
    BookmarkModel::Fields f;
    f.id = QStringLiteral("ans_1765872000000");
    f.title = QStringLiteral("Air yang sah untuk bersuci");
    f.agentId = QStringLiteral("fiqh_syafii");
    f.agentTitle = QStringLiteral("AI Fikih Syafi'i");
    f.fieldName = QStringLiteral("Fikih");
    f.fieldId = QStringLiteral("fiqh");
    f.arabicExcerpt = QStringLiteral("المياه التي يجوز التطهير بها سبع مياه");
    // Markdown with a heading, bold and italic text, a list, a quotation and a paragraph in
    // Arabic, so one note covers both writing directions. The markers [1] and [2] must stay in
    // step with the citation numbers below.
    f.fullAnswer = QStringLiteral(
        "## Air yang sah untuk bersuci\n\n"
        "Menurut **Matan Abi Syuja'** (Al-Ghayah wat-Taqrib), air yang boleh dipakai untuk bersuci ada tujuh "
        "macam [1]:\n\n"
        "المياه التي يجوز التطهير بها سبع مياه: ماء السماء، وماء البحر، وماء النهر، وماء البئر، وماء العين، "
        "وماء الثلج، وماء البرد.\n\n"
        "- Air hujan, air laut dan air sungai\n- Air sumur dan air mata air\n- Air salju dan air hujan es\n\n"
        "> Penjelasannya dapat ditelusuri dalam *Fathul Qarib* karya Ibnu Qasim Al-Ghazzi [2].");
    f.bookReference = QStringLiteral("Matan Abi Syuja', Kitab ath-Thaharah");
    f.createdAt = at("2026-12-14T09:30:00");
    f.documentKind = BookmarkDocumentKind::aiAnswer;
    // The second argument is the number the text refers to: 1 belongs to the marker after "macam",
    // 2 to the one that closes the quotation.
    f.citations = {AnswerCitation(QStringLiteral("src-1"), 1, QStringLiteral("متن أبي شجاع، كتاب الطهارة")),
                   AnswerCitation(QStringLiteral("src-2"), 2, QStringLiteral("Fathul Qarib al-Mujib, bab air"))};
    return make(f);
}

// A note written by the user, marked by the agent id "catatan_mandiri", the field id "general" and
// the personalNote kind. The other two personal notes use the same three values, so change them
// together.
BookmarkModel personalNote()
{
    BookmarkModel::Fields f;
    f.id = QStringLiteral("note_1765958400000");
    f.title = QStringLiteral("Syarat sah salat dalam Safinatun Najah");
    f.agentId = QStringLiteral("catatan_mandiri");
    f.agentTitle = QStringLiteral("Catatan Pribadi");
    f.fieldName = QStringLiteral("Catatan Pribadi");
    f.fieldId = QStringLiteral("general");
    // The text announces eight conditions ("delapan") and the list has eight items; keep the two
    // equal when editing.
    f.fullAnswer = QStringLiteral(
        "Ringkasan saya dari *Safinatun Najah* karya Syekh Salim bin Sumair al-Hadhrami (w. 1271 H): syarat sah "
        "salat ada delapan.\n\n"
        "- Suci dari hadas kecil dan besar\n"
        "- Suci dari najis pada badan, pakaian dan tempat\n"
        "- Menutup aurat\n"
        "- Menghadap kiblat\n"
        "- Masuk waktu salat\n"
        "- Mengetahui kefarduannya\n"
        "- Tidak meyakini satu fardu di antara fardu-fardunya sebagai sunah\n"
        "- Menjauhi hal-hal yang membatalkan\n\n"
        "Perlu dibandingkan lagi dengan penjelasan di *Kasyifatus Saja* karya Syekh Nawawi al-Bantani.");
    f.createdAt = at("2026-12-15T20:10:00");
    // The only sample with an edit time, which is later than its creation time. generated() clears
    // it in its copies.
    f.updatedAt = at("2026-12-16T07:45:00");
    f.documentKind = BookmarkDocumentKind::personalNote;
    // Personal notes say outright that verification does not apply; the AI answers leave this
    // field at its default.
    f.verificationStatus = BookmarkVerificationStatus::notApplicable;
    return make(f);
}

// Title and body are Arabic while the agent and field labels stay Indonesian, so a view showing
// this note has to mix right-to-left and left-to-right text.
BookmarkModel arabicNote()
{
    BookmarkModel::Fields f;
    f.id = QStringLiteral("note_1765785600000");
    f.title = QStringLiteral("أقسام المياه عند أبي شجاع");
    f.agentId = QStringLiteral("catatan_mandiri");
    f.agentTitle = QStringLiteral("Catatan Pribadi");
    f.fieldName = QStringLiteral("Catatan Pribadi");
    f.fieldId = QStringLiteral("general");
    f.fullAnswer = QStringLiteral(
        "قسّم أبو شجاع المياه في متنه أربعة أقسام:\n\n"
        "- طاهر مطهر غير مكروه، وهو الماء المطلق\n"
        "- طاهر مطهر مكروه، وهو الماء المشمَّس\n"
        "- طاهر غير مطهر، وهو الماء المستعمل والمتغير بما خالطه من الطاهرات\n"
        "- ماء نجس\n\n"
        "راجِع شرح ابن قاسم الغزي في فتح القريب.");
    f.createdAt = at("2026-12-13T16:00:00");
    f.documentKind = BookmarkDocumentKind::personalNote;
    f.verificationStatus = BookmarkVerificationStatus::notApplicable;
    return make(f);
}

// The only sample of the bookReference kind, the only one marked verified and the only one with an
// author.
BookmarkModel bookCard()
{
    BookmarkModel::Fields f;
    f.id = QStringLiteral("book_47");
    f.title = QStringLiteral("فتح القريب المجيب في شرح ألفاظ التقريب");
    f.agentId = QStringLiteral("fiqh_syafii");
    f.agentTitle = QStringLiteral("Fikih Syafi'i");
    f.fieldName = QStringLiteral("Fikih");
    f.fieldId = QStringLiteral("fiqh");
    // Title, excerpt and book reference hold the same string, and the body opens with it again, so
    // a search for the book's name matches this one note in several fields.
    f.arabicExcerpt = QStringLiteral("فتح القريب المجيب في شرح ألفاظ التقريب");
    f.fullAnswer = QStringLiteral("فتح القريب المجيب في شرح ألفاظ التقريب\n\nمحمد بن قاسم الغزي (ت 918 هـ)");
    f.bookReference = QStringLiteral("فتح القريب المجيب في شرح ألفاظ التقريب");
    f.author = QStringLiteral("شمس الدين أبو عبد الله محمد بن قاسم الغزي");
    f.createdAt = at("2026-12-12T11:20:00");
    f.documentKind = BookmarkDocumentKind::bookReference;
    f.verificationStatus = BookmarkVerificationStatus::verified;
    return make(f);
}

// An AI answer without citations, excerpt or book reference, for the case where those optional
// parts are absent. Agent id and field id happen to be equal here.
BookmarkModel tafsirAnswer()
{
    BookmarkModel::Fields f;
    f.id = QStringLiteral("ans_1765612800000");
    f.title = QStringLiteral("Penulisan Tafsir al-Jalalain");
    f.agentId = QStringLiteral("tafsir");
    f.agentTitle = QStringLiteral("AI Tafsir");
    f.fieldName = QStringLiteral("Tafsir");
    f.fieldId = QStringLiteral("tafsir");
    f.fullAnswer = QStringLiteral(
        "## Siapa yang menulis Tafsir al-Jalalain?\n\n"
        "Tafsir ini ditulis oleh dua ulama yang sama-sama bergelar Jalaluddin. **Jalaluddin al-Mahalli** "
        "(w. 864 H) menafsirkan dari Surah al-Kahfi sampai akhir mushaf, lalu al-Fatihah, dan wafat sebelum "
        "menyelesaikannya.\n\n"
        "Muridnya, **Jalaluddin as-Suyuthi** (w. 911 H), melengkapinya dari Surah al-Baqarah sampai akhir Surah "
        "al-Isra' dengan metode yang sama: ringkas, mengikuti susunan ayat, dan menjelaskan makna kata.");
    f.createdAt = at("2026-12-11T08:05:00");
    f.documentKind = BookmarkDocumentKind::aiAnswer;
    return make(f);
}

// Like the tafsir answer it has no citations or excerpt, but its agent id "musthalah_hadits"
// differs from its field id "hadith", so code that confuses the two shows up.
BookmarkModel hadithAnswer()
{
    BookmarkModel::Fields f;
    f.id = QStringLiteral("ans_1765526400000");
    f.title = QStringLiteral("Pembagian hadis menurut Ibnu Shalah");
    f.agentId = QStringLiteral("musthalah_hadits");
    f.agentTitle = QStringLiteral("AI Ilmu Hadits");
    f.fieldName = QStringLiteral("Hadis");
    f.fieldId = QStringLiteral("hadith");
    f.fullAnswer = QStringLiteral(
        "## Pembagian hadis dalam Muqaddimah Ibnu Shalah\n\n"
        "Dalam *Ma'rifat Anwa' 'Ilm al-Hadits* (dikenal sebagai *Muqaddimah Ibnu Shalah*), Abu 'Amr Ibnu "
        "ash-Shalah (w. 643 H) membuka pembahasannya dengan membagi hadis menjadi tiga: **sahih**, **hasan** "
        "dan **daif**.\n\n"
        "Hadis sahih ia definisikan sebagai hadis musnad yang sanadnya bersambung, dinukil oleh perawi yang "
        "adil dan dhabit dari perawi yang sama sampai akhir sanad, tanpa syadz dan tanpa 'illah.");
    f.createdAt = at("2026-12-10T19:40:00");
    f.documentKind = BookmarkDocumentKind::aiAnswer;
    return make(f);
}

// The oldest sample, so it closes all(). Only its title and body are English; the labels are those
// of the other personal notes.
BookmarkModel englishNote()
{
    BookmarkModel::Fields f;
    f.id = QStringLiteral("note_1765440000000");
    f.title = QStringLiteral("Reading plan: al-Nawawi's Forty Hadith");
    f.agentId = QStringLiteral("catatan_mandiri");
    f.agentTitle = QStringLiteral("Catatan Pribadi");
    f.fieldName = QStringLiteral("Catatan Pribadi");
    f.fieldId = QStringLiteral("general");
    f.fullAnswer = QStringLiteral(
        "Read two hadith of *al-Arba'in al-Nawawiyya* (Imam al-Nawawi, d. 676 AH) every week, each with the "
        "commentary of Ibn Daqiq al-'Id (d. 702 AH).\n\n"
        "Ask the teacher on Thursday why the collection holds 42 hadith although it is called the Forty.");
    f.createdAt = at("2026-12-09T21:15:00");
    f.documentKind = BookmarkDocumentKind::personalNote;
    f.verificationStatus = BookmarkVerificationStatus::notApplicable;
    return make(f);
}

// Ordered by createdAt from 15 December down to 9 December, one note a day. The order is written
// by hand, so a new sample must be put in at its own date.
QList<BookmarkModel> all()
{
    return {personalNote(), fiqhAnswer(), arabicNote(), bookCard(), tafsirAnswer(), hadithAnswer(), englishNote()};
}

// Each copy is moved back by its index in minutes. With seven samples, i = 9 takes index 2, the
// Arabic note, as "note_gen_9" created at 15:51 instead of 16:00. The result is not sorted by
// time: i = 7 starts again with the newest sample, after the oldest one at i = 6.
QList<BookmarkModel> generated(int count)
{
    const QList<BookmarkModel> samples = all();
    QList<BookmarkModel> notes;
    notes.reserve(count);
    for (int i = 0; i < count; ++i) {
        BookmarkModel::Fields f = samples.at(i % samples.size()).fields();
        f.id = QStringLiteral("note_gen_%1").arg(i);
        // The step is one minute in microseconds. The product needs 64 bits: from i = 36 on it no
        // longer fits a 32-bit int.
        f.createdAt = f.createdAt.addMicroseconds(-qint64(i) * 60'000'000);
        // Otherwise every copy of the personal note would carry the same edit time, unrelated to
        // its new creation time.
        f.updatedAt.reset();
        notes << BookmarkModel(f);
    }
    return notes;
}

// Replaces whatever the key held. The key comes from BookmarkService::keyFor(), so the list lands
// where the service looks for that user.
void store(FakePreferencesStore &preferences, const QList<BookmarkModel> &notes, const std::optional<QString> &userId)
{
    // Starting from an explicit array makes an empty list come out as "[]"; a default JSON value
    // would be written as "null".
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const BookmarkModel &note : notes)
        list.push_back(note.toJson());
    preferences.values.insert(BookmarkService::keyFor(userId), QString::fromStdString(list.dump()));
}

void storeDamaged(FakePreferencesStore &preferences)
{
    // The JSON breaks off after the colon, before a value and the closing brackets, so no parser
    // can accept it.
    preferences.values.insert(BookmarkService::keyFor(std::nullopt), QStringLiteral("[{\"id\": \"note_1\", \"title\": "));
}

} // namespace SampleNotes
