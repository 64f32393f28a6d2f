/*
 * Checks the texts that the interface takes from its copy tables and the Arabic normalising used
 * for search. Most text tests set the language through the locale notifier and then call a lookup,
 * which must follow the current language at each call. The search tests need no language: they
 * pass texts through `normalize` and `matches`, where spelling variants have to meet in one form.
 */
#include "core/app_config.h"
#include "core/app_copy.h"
#include "core/arabic_ui_labels.h"
#include "core/arabic_utils.h"
#include "core/loc.h"
#include "core/native_copy.h"
#include "core/review_copy.h"
#include "test_environment.h"

#include <QTest>
#include <stdexcept>

namespace {
void setLanguage(const QString &code) { AppConfig::localeNotifier().setValue(code); }
} // namespace

class CommonTextsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnvironment> env;

private slots:
    // Qt Test runs this before each test function and each data row, so a language set by one case
    // does not carry over to the next.
    void init() { env = std::make_unique<TestEnvironment>(); }
    // Destroys the old environment before `init` builds another. Assigning over it there would
    // construct the new one while the old one still existed.
    void cleanup() { env.reset(); }

    void appCopyFollowsTheLanguageAtEachCall()
    {
        setLanguage(QStringLiteral("en"));
        QCOMPARE(AppCopy::versionWithTagline(QStringLiteral("2.1.0")),
                 QStringLiteral("Version 2.1.0 · AI for Islamic Scholarship"));
        QCOMPARE(AppCopy::savedNotesCount(3), QStringLiteral("3 saved notes"));
        QCOMPARE(AppCopy::cannotConnectTitle(), QStringLiteral("Unable to connect"));
        setLanguage(QStringLiteral("ar"));
        QCOMPARE(AppCopy::ahlanWithName(QStringLiteral("Aisyah")), QStringLiteral("أهلًا، Aisyah"));
        QCOMPARE(AppCopy::assistantsAvailableCount(12), QStringLiteral("المساعدون المتاحون: 12"));
        QCOMPARE(AppCopy::appName(), QStringLiteral("زرقلين"));
        setLanguage(QStringLiteral("id"));
        QCOMPARE(AppCopy::deleteAction(), QStringLiteral("Hapus"));
        QCOMPARE(AppCopy::navSaved(), QStringLiteral("Catatan"));
    }

    void nativeCopy_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("field in English") << "en" << "field_usul" << "Legal Theory & Maxims";
        QTest::newRow("field in Arabic") << "ar" << "field_fiqh" << "الفقه والفتوى";
        // A language outside the supported set falls back to the Indonesian text and does not
        // fail.
        QTest::newRow("unsupported language") << "xx" << "back" << "Kembali";
        QTest::newRow("slow in English") << "en" << "slow" << "Still loading. You can go back and try again.";
    }
    void nativeCopy()
    {
        QFETCH(QString, language);
        QFETCH(QString, key);
        setLanguage(language);
        QTEST(NativeCopy::text(key), "expected");
    }

    // The first loop checks that the ten field names are present, and the second that no key has a
    // blank text in any supported language. A key added without one of its translations fails
    // here.
    void nativeCopyHoldsEveryFieldAndCompleteRows()
    {
        for (const char *id : {"fiqh_vavezedaze", "fiqh", "hadith", "tafsir", "aqidah", "usul", "lughah", "tarikh",
                               "tasawwuf", "bibliografi"})
            QVERIFY2(NativeCopy::has(QStringLiteral("field_") + QLatin1String(id)), id);
        for (const QString &code : Loc::languages()) {
            setLanguage(code);
            for (const QString &key : NativeCopy::keys())
                QVERIFY2(!NativeCopy::text(key).trimmed().isEmpty(), qPrintable(key));
        }
    }

    void nativeCopyRejectsUnknownKeys_data()
    {
        QTest::addColumn<QString>("key");
        // The accepted spelling is "field_hadith", so this near miss must be refused and not
        // matched loosely.
        QTest::newRow("field outside the ten") << "field_hadits";
        QTest::newRow("text-table key") << "appName";
        QTest::newRow("empty") << "";
    }
    void nativeCopyRejectsUnknownKeys()
    {
        QFETCH(QString, key);
        try {
            NativeCopy::text(key);
            QFAIL("no error for an unknown key");
        } catch (const std::invalid_argument &e) {
            const QString what = QString::fromStdString(e.what());
            QVERIFY(what.contains(QStringLiteral("key")));
            // The key must appear in quotation marks in the message, which keeps even the empty
            // key visible as a pair of quotes.
            QVERIFY(what.contains(QLatin1Char('"') + key + QLatin1Char('"')));
        }
    }

    void arabicUiLabels()
    {
        // A known id gives its own label and ignores the fallback "x". The agent lookup further
        // down has no label for its id and hands the fallback back.
        QCOMPARE(ArabicUiLabels::forField(QStringLiteral("usul"), QStringLiteral("x")), QStringLiteral("أصول الفقه"));
        QCOMPARE(ArabicUiLabels::forField(QStringLiteral("fiqh_vavezedaze"), QStringLiteral("فقه التحولات")),
                 QStringLiteral("فقه التحولات"));
        QCOMPARE(ArabicUiLabels::forAgent(QStringLiteral("thabaqat_rijal"), QStringLiteral("x")), QStringLiteral("الرجال"));
        QCOMPARE(ArabicUiLabels::forAgent(QStringLiteral("fiqh_vavezedaze"), QStringLiteral("fallback")),
                 QStringLiteral("fallback"));
    }

    // Both sides of a search are brought to these forms, so a change to one row alters which texts
    // find each other.
    void normalize_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("diacritics and dagger alif") << "كِتَابٌ الرَّحْمٰن" << "كتاب الرحمن";
        QTest::newRow("quranic marks") << "قال\u06D6 ربك\u06ED" << "قال ربك";
        QTest::newRow("tatweel") << "كـــتاب" << "كتاب";
        // Four different forms of alif all become the bare letter, one for one, so the length
        // stays the same.
        QTest::newRow("alif forms") << "أإآٱ" << "اااا";
        QTest::newRow("ta marbuta") << "صلاة" << "صلاه";
        QTest::newRow("alif maqsura") << "فتوى" << "فتوي";
        // A hamza on a waw or ya seat becomes the standalone hamza, while the letters around it
        // are untouched.
        QTest::newRow("hamza seats") << "مؤمن سائل" << "مءمن ساءل";
        QTest::newRow("latin lower-cased and trimmed") << "  Al-UMM  " << "al-umm";
        // A lone surrogate (text from a page) kept the regular expression from
        // removing any mark anywhere in the text.
        QTest::newRow("marks beside a lone surrogate") << QStringLiteral("كِتَابٌ\u06E0 ") + QChar(0xD906)
                                                       << QStringLiteral("كتاب ") + QChar(0xD906);
    }
    void normalize()
    {
        QFETCH(QString, input);
        QTEST(ArabicUtils::normalize(input), "expected");
    }

    // The pairs differ in spelling on one side or the other, so both haystack and query have to be
    // normalised before they are compared.
    void matches_data()
    {
        QTest::addColumn<QString>("haystack");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("expected");
        QTest::newRow("hamza above vs bare alif") << "الام للشافعي" << "الأم" << true;
        QTest::newRow("hamza below vs bare alif") << "اصول الفقه" << "إصول" << true;
        QTest::newRow("diacritics in haystack") << "الفِقْهُ الشَّافِعِيّ" << "الفقه" << true;
        QTest::newRow("diacritics in query") << "الفقه" << "الفِقْه" << true;
        QTest::newRow("ta marbuta vs ha") << "كتاب الطهاره" << "الطهارة" << true;
        QTest::newRow("alif maqsura vs ya") << "الفتاوي الكبرى" << "الفتاوى" << true;
        // A blank query means no filter, so it matches even an empty haystack.
        QTest::newRow("blank query, empty haystack") << "" << "   " << true;
        QTest::newRow("blank query") << "anything" << " " << true;
        QTest::newRow("latin any case, trimmed") << "Fikih Syafi'i" << "  SYAFI " << true;
        QTest::newRow("no match") << "Tafsir" << "hadis" << false;
        // The query is a lone vowel mark. Normalising removes it, and the empty rest matches
        // anything, as a blank query does.
        QTest::newRow("query empty after normalising") << "x" << "\u064E" << true;
        // The mark U+06E0 stands between two characters of the haystack that are neighbours in the
        // query, so the match succeeds only if the mark is removed despite the surrogate at the
        // end.
        QTest::newRow("marks in a text that holds a lone surrogate")
            << QStringLiteral("\u0606\u06E0\uD25B\u06BD") + QChar(0xD906) << QStringLiteral("\u0606\uD25B\u06BD") << true;
    }
    void matches()
    {
        QFETCH(QString, haystack);
        QFETCH(QString, query);
        QTEST(ArabicUtils::matches(haystack, query), "expected");
    }

    void reviewCopyPicksByLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expected");
        QTest::newRow("id") << "id" << "Segera hadir";
        QTest::newRow("en") << "en" << "Coming soon";
        QTest::newRow("ar") << "ar" << "قريبًا";
        // A language without a text of its own gets the Indonesian one.
        QTest::newRow("other") << "de" << "Segera hadir";
    }
    void reviewCopyPicksByLanguage()
    {
        QFETCH(QString, language);
        setLanguage(language);
        // The arguments come in the order Indonesian, Arabic, English. All three are plain
        // strings, so the compiler would not notice two of them being swapped.
        QTEST(reviewCopy(QStringLiteral("Segera hadir"), QStringLiteral("قريبًا"), QStringLiteral("Coming soon")),
              "expected");
    }
};

QTEST_MAIN(CommonTextsTest)
#include "common_texts_test.moc"
