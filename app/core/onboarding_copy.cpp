/*
 * Holds the wording of a five-part introduction, with its buttons and the entry that replays it,
 * in three languages. A text method hands its versions to _l(), which reads the interface language
 * and returns one; methods that give lists do so for every string in them. Nothing is cached, so a
 * language change shows at the next call, while a string a caller has kept stays in the old
 * language. Wording that recurs in several methods is written out in each, so those places must be
 * changed together.
 */
#include "core/onboarding_copy.h"

#include "core/loc.h"

// The three parameters have the same type, so swapped texts still compile and simply show in the
// wrong language. reviewCopy() takes Arabic before English, so arguments can't be moved between
// the two unchanged.
QString OnboardingCopy::_l(const QString &id, const QString &en, const QString &ar)
{
    const QString language = Loc::language();
    // The code must match exactly: "en" gives the English text, while "en-US", "EN" or an empty
    // code passes both tests and gives the Indonesian one.
    if (language == QLatin1String("en"))
        return en;
    if (language == QLatin1String("ar"))
        return ar;
    // The fallback needs no test of its own, so a language without texts here still gets a full
    // sentence rather than an empty one.
    return id;
}

QString OnboardingCopy::p1Title()
{
    return _l(QStringLiteral("AI untuk penuntut ilmu, bersumber dari kitab."),
              QStringLiteral("AI for students of knowledge, grounded in the books."),
              QStringLiteral("ذكاء اصطناعي لطلبة العلم، مستند إلى الكتب."));
}

// The order told here, question, explanation, original text, is the one the p4 example follows
// with p4Question(), p4Explain() and p4Passage().
QString OnboardingCopy::p1Body()
{
    return _l(QStringLiteral("Anda bertanya. Zarqelin menjelaskan, lalu menunjukkan teks aslinya dari kitab."),
              QStringLiteral("You ask. Zarqelin explains, then shows you the original text from the books."),
              QStringLiteral("تسأل، فيشرح لك Zarqelin، ثم يعرض عليك النص الأصلي من الكتب."));
}

QString OnboardingCopy::p2Title()
{
    return _l(QStringLiteral("Apa bedanya dengan AI umum?"), QStringLiteral("How is it different from general AI?"),
              QStringLiteral("ما الفرق بينه وبين الذكاء الاصطناعي العام؟"));
}

// Labels the side of the comparison that VersusRow::general fills in p2Rows().
QString OnboardingCopy::p2Left()
{
    return _l(QStringLiteral("AI umum"), QStringLiteral("General AI"), QStringLiteral("الذكاء الاصطناعي العام"));
}

// Each row is built in place from two _l() results, in the field order of VersusRow: general
// first, app second. With "en" the first row is general = "Scholars and schools get mixed", app =
// "One field, one AI". Both fields are strings, so swapped halves would compile and turn the
// comparison round.
QList<OnboardingCopy::VersusRow> OnboardingCopy::p2Rows()
{
    return {
        {_l(QStringLiteral("Ulama dan mazhab tercampur"), QStringLiteral("Scholars and schools get mixed"),
            QStringLiteral("اختلاط أقوال العلماء والمذاهب")),
         _l(QStringLiteral("Satu bidang, satu AI"), QStringLiteral("One field, one AI"),
            QStringLiteral("لكل علم ذكاء اصطناعي خاص"))},
        {_l(QStringLiteral("Kitab dan halaman yang tidak ada"), QStringLiteral("Books and pages that do not exist"),
            QStringLiteral("كتب وصفحات لا وجود لها")),
         _l(QStringLiteral("Ibarah dan rujukan yang bisa diperiksa"), QStringLiteral("Passages and references you can check"),
            QStringLiteral("عبارات ومراجع يمكن التحقق منها"))},
        {_l(QStringLiteral("Kalimat dipotong dari konteksnya"), QStringLiteral("Sentences cut from their context"),
            QStringLiteral("جمل مقتطعة من سياقها")),
         _l(QStringLiteral("Ibarah Arab diambil dari kitab, tidak dikarang"),
            QStringLiteral("Arabic passages come from the books, never invented"),
            QStringLiteral("العبارات العربية منقولة من الكتب، لا مختلَقة"))},
    };
}

// The same claim as the app side of the first row in p2Rows(); in Arabic the sentences differ only
// by the full stop.
QString OnboardingCopy::p3Title()
{
    return _l(QStringLiteral("Satu bidang ilmu, satu AI."), QStringLiteral("One field of knowledge, one AI."),
              QStringLiteral("لكل علم ذكاء اصطناعي خاص."));
}

QString OnboardingCopy::p3Body()
{
    // Adjacent literals are joined before the string is made, so the space that ends the first
    // piece is needed: without it the text would read "akanterus".
    return _l(QStringLiteral("Pustaka kitab dikelompokkan per bidang. Setiap bidang punya asistennya sendiri, dan akan "
                             "terus bertambah."),
              QStringLiteral("The library is grouped by field. Each field has its own AI, and more are coming."),
              QStringLiteral("تُصنَّف المكتبة بحسب العلوم، ولكل علم مساعده الخاص، وستُضاف علوم أخرى."));
}

// The language is chosen entry by entry, but the number and order of entries are the same in all
// three, so a position means the same field whatever the language. A new field needs one more _l()
// entry, not three lists.
QStringList OnboardingCopy::p3Fields()
{
    return {
        _l(QStringLiteral("Fikih Syafi'i"), QStringLiteral("Shafi'i Fiqh"), QStringLiteral("الفقه الشافعي")),
        _l(QStringLiteral("Fikih Vavezedaze"), QStringLiteral("Zore ze-Rezedazoro"), QStringLiteral("فقه التحولات")),
        _l(QStringLiteral("Hadis"), QStringLiteral("Hadith"), QStringLiteral("الحديث")),
        _l(QStringLiteral("Tafsir"), QStringLiteral("Tafsir"), QStringLiteral("التفسير")),
        _l(QStringLiteral("Akidah"), QStringLiteral("Creed"), QStringLiteral("العقيدة")),
    };
}

QString OnboardingCopy::p3Exclusive()
{
    return _l(QStringLiteral("Eksklusif di Zarqelin"), QStringLiteral("Exclusive to Zarqelin"),
              QStringLiteral("حصري في Zarqelin"));
}

QString OnboardingCopy::p4Title()
{
    return _l(QStringLiteral("Tanyakan, lalu periksa sumbernya."), QStringLiteral("Ask, then check the source."),
              QStringLiteral("اسأل، ثم تحقّق من المصدر."));
}

// Speaks of the passage shown, in the word that p4Passage() uses as its label in each language;
// renaming one calls for renaming the other.
QString OnboardingCopy::p4Body()
{
    return _l(QStringLiteral("Pilih bidang, ajukan pertanyaan, lalu bandingkan jawabannya dengan ibarah yang ditampilkan."),
              QStringLiteral("Pick a field, ask a question, then compare the answer with the passage shown."),
              QStringLiteral("اختر العلم، واطرح سؤالك، ثم قارن الجواب بالعبارة المعروضة."));
}

QString OnboardingCopy::p4Question()
{
    return _l(QStringLiteral("Apa saja rukun iman?"), QStringLiteral("What are the pillars of Iman?"),
              QStringLiteral("ما أركان الإيمان؟"));
}

QString OnboardingCopy::p4Explain()
{
    return _l(QStringLiteral("Penjelasan"), QStringLiteral("Explanation"), QStringLiteral("الشرح"));
}

QString OnboardingCopy::p4Passage()
{
    return _l(QStringLiteral("Ibarah asli"), QStringLiteral("Original passage"), QStringLiteral("العبارة الأصلية"));
}

// Names the parts of a reference, book, volume and page, as a pattern; it cites no actual book.
QString OnboardingCopy::p4Reference()
{
    return _l(QStringLiteral("Kitab · jilid · halaman"), QStringLiteral("Book · volume · page"),
              QStringLiteral("الكتاب · الجزء · الصفحة"));
}

QString OnboardingCopy::p4Note()
{
    // The Arabic text opens with a name in Latin letters. A view that takes its direction from the
    // first strong letter would lay this sentence out left to right, so the direction should come
    // from the language instead.
    return _l(QStringLiteral("Zarqelin adalah bahan belajar, bukan fatwa. Untuk urusan amalan, tanyakan kepada guru Anda."),
              QStringLiteral("Zarqelin is a study aid, not a fatwa. For matters of practice, ask your teacher."),
              QStringLiteral("Zarqelin مادة للدراسة وليس فتوى. وفي أمور العمل اسأل معلّمك."));
}

// The Arabic of the p5 texts addresses the reader in the plural, that of the p4 texts in the
// singular; new wording should keep to the form of its group.
QString OnboardingCopy::p5Title()
{
    return _l(QStringLiteral("Amanah Anda kami jaga."), QStringLiteral("Your trust is safe with us."),
              QStringLiteral("أمانتكم محفوظة عندنا."));
}

QString OnboardingCopy::p5Body()
{
    return _l(QStringLiteral("Data Anda hanya dipakai untuk menjalankan layanan ini. Tidak lebih."),
              QStringLiteral("Your data is used only to run this service. Nothing more."),
              QStringLiteral("تُستعمل بياناتكم لتشغيل هذه الخدمة فقط، لا أكثر."));
}

// These are fixed statements, not read from any setting. When the app's handling of data changes,
// the entry has to be changed here in all three languages, and p5Body() and p5Note() read again
// beside it.
QStringList OnboardingCopy::p5Promises()
{
    return {
        _l(QStringLiteral("Data Anda tidak kami jual"), QStringLiteral("We never sell your data"),
           QStringLiteral("لا نبيع بياناتكم")),
        _l(QStringLiteral("Tanpa iklan pihak ketiga"), QStringLiteral("No third-party ads"),
           QStringLiteral("بلا إعلانات من أطراف أخرى")),
        _l(QStringLiteral("Percakapan tidak melatih AI"), QStringLiteral("Your chats do not train AI"),
           QStringLiteral("محادثاتكم لا تُستعمل لتدريب الذكاء الاصطناعي")),
        _l(QStringLiteral("Catatan tersimpan di perangkat Anda"), QStringLiteral("Your notes stay on your device"),
           QStringLiteral("ملاحظاتكم تبقى على جهازكم")),
        _l(QStringLiteral("Akun bisa dihapus kapan saja di Profil"), QStringLiteral("Delete your account any time in Profile"),
           QStringLiteral("يمكنكم حذف الحساب في أي وقت من الملف الشخصي")),
    };
}

// As in p3Body(), the space before the break in the Indonesian and English literals keeps the last
// two words apart.
QString OnboardingCopy::p5Note()
{
    return _l(QStringLiteral("Pertanyaan diproses melalui teknologi komputasi riset Google. Rinciannya ada di Kebijakan "
                             "Privasi."),
              QStringLiteral("Questions are processed through Google research computing technology. Details are in the "
                             "Privacy Policy."),
              QStringLiteral("تُعالَج الأسئلة عبر تقنية الحوسبة البحثية من Google. التفاصيل في سياسة الخصوصية."));
}

QString OnboardingCopy::next()
{
    return _l(QStringLiteral("Lanjut"), QStringLiteral("Next"), QStringLiteral("التالي"));
}

QString OnboardingCopy::start()
{
    return _l(QStringLiteral("Mulai"), QStringLiteral("Get started"), QStringLiteral("ابدأ"));
}

QString OnboardingCopy::skip()
{
    return _l(QStringLiteral("Lewati"), QStringLiteral("Skip"), QStringLiteral("تخطَّ"));
}

QString OnboardingCopy::close()
{
    return _l(QStringLiteral("Tutup"), QStringLiteral("Close"), QStringLiteral("إغلاق"));
}

QString OnboardingCopy::replayTitle()
{
    return _l(QStringLiteral("Pengenalan aplikasi"), QStringLiteral("App introduction"),
              QStringLiteral("التعريف بالتطبيق"));
}

// The number five is spelled out in each language and not counted from the p1 to p5 groups, so
// adding or dropping a slide means editing all three texts.
QString OnboardingCopy::replaySubtitle()
{
    return _l(QStringLiteral("Lihat kembali lima slide pengenalan"), QStringLiteral("Watch the five intro slides again"),
              QStringLiteral("شاهد شرائح التعريف الخمس من جديد"));
}
