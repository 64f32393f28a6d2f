/*
 * Stores a language code in AppConfig and checks what Loc then returns: the language in effect,
 * texts found by key or by wording, and small formatting helpers. init builds a new
 * TestEnvironment before each test function and each data row, and cleanup drops it again. trAr
 * and textAr are run with English stored, to show that they do not follow the interface language.
 * The last test checks that a watch reruns on a change and ends with its view.
 */
#include "core/app_config.h"
#include "core/loc.h"
#include "core/locale_scope.h"
#include "core/text_keys.h"
#include "core/text_table.h"
#include "test_environment.h"

#include <QPointer>
#include <QTest>

namespace {
// Writes the shared locale value, which both the lookups and Loc::watch follow. The code is passed
// on as given, so "fr" or an empty string gets in and the fallback is left to Loc.
void setLanguage(const QString &code) { AppConfig::localeNotifier().setValue(code); }
// Index 2 is the Arabic text, as the loop over the keys below uses it. The result of find is used
// unchecked, so the key must exist.
QString row(const QString &key, int index) { return TextTable::instance().find(key)->texts[size_t(index)]; }
const QString kLri = QString(QChar(0x2066));
const QString kPdi = QString(QChar(0x2069));
} // namespace

class LocTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnvironment> env;

private slots:
    void init() { env = std::make_unique<TestEnvironment>(); }
    void cleanup() { env.reset(); }

    void language_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("arabic");
        QTest::newRow("id") << "id" << "id" << false;
        QTest::newRow("en") << "en" << "en" << false;
        QTest::newRow("ar") << "ar" << "ar" << true;
        QTest::newRow("unsupported") << "fr" << "id" << false;
        QTest::newRow("empty") << "" << "id" << false;
    }
    void language()
    {
        QFETCH(QString, stored);
        setLanguage(stored);
        QTEST(Loc::language(), "language");
        QTEST(Loc::isArabic(), "arabic");
    }

    void tr_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("expected");
        QTest::newRow("alias in English") << "en" << "coming_soon" << QStringList() << "Not yet available";
        QTest::newRow("alias in Arabic") << "ar" << "theme_dark" << QStringList() << "داكن";
        QTest::newRow("missing key") << "en" << "noSuchKey" << QStringList() << "noSuchKey";
        // A key without a row serves as the text itself, and its placeholders are still filled: "x
        // {0} {1}" with a and b gives "x a b".
        QTest::newRow("missing key fills placeholders") << "id" << "x {0} {1}" << QStringList{"a", "b"} << "x a b";
        QTest::newRow("two arguments") << "id" << "booksShown" << QStringList{"3", "10"}
                                       << "Menampilkan 3 dari 10 kitab";
        // A placeholder without an argument stays visible in the text; nothing is dropped or
        // shifted.
        QTest::newRow("fewer arguments than placeholders")
            << "en" << "booksShown" << QStringList{"3"} << "Showing 3 of {1} books";
        QTest::newRow("argument holding a placeholder is not refilled")
            << "en" << "booksShown" << QStringList{"{1}", "7"} << "Showing 7 of 7 books";
        QTest::newRow("unsupported language reads Indonesian") << "fr" << "comingSoon" << QStringList() << "Belum tersedia";
        QTest::newRow("Arabic moves the placeholder") << "ar" << "bookCount" << QStringList{"5"} << "عدد الكتب: 5";
    }
    void tr()
    {
        QFETCH(QString, language);
        QFETCH(QString, key);
        QFETCH(QStringList, args);
        setLanguage(language);
        QTEST(Loc::tr(key, args), "expected");
    }

    void trArIgnoresTheInterfaceLanguage()
    {
        setLanguage(QStringLiteral("en"));
        QCOMPARE(Loc::trAr(QStringLiteral("savedNotesCount"), {QStringLiteral("4")}),
                 QStringLiteral("الملاحظات المحفوظة: 4"));
        QCOMPARE(Loc::trAr(QStringLiteral("app_name")), QStringLiteral("زرقلين"));
        QCOMPARE(Loc::trAr(QStringLiteral("missing {0}"), {QStringLiteral("x")}), QStringLiteral("missing x"));
        // Runs through the whole key list with English still set, so a key whose Arabic lookup
        // followed the interface language would fail here.
        for (QLatin1String key : TextKeys::all())
            QCOMPARE(Loc::trAr(key), row(key, 2));
    }

    void text_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // The input may be wording in Indonesian, English or Arabic; the row that holds it
        // supplies the text for the current language.
        QTest::newRow("English text in Indonesian") << "id" << "Choose a discipline" << "Pilih bidang";
        QTest::newRow("Indonesian text in English") << "en" << "Fikih Syafi'i" << "Shafi'i Fiqh";
        QTest::newRow("Arabic text in English") << "en" << "اختر مجال العلم" << "Choose a discipline";
        QTest::newRow("unknown text unchanged") << "en" << "Khilafiyyah" << "Khilafiyyah";
        QTest::newRow("empty unchanged") << "ar" << "" << "";
        QTest::newRow("named row wins over text key") << "en" << "Lanjutkan" << "Keep generating";
        QTest::newRow("text-key row") << "ar" << "Draf tersimpan" << "حُفظت المسودة";
    }
    void text()
    {
        QFETCH(QString, language);
        QFETCH(QString, input);
        setLanguage(language);
        QTEST(Loc::text(input), "expected");
    }

    void textAr_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("period band") << "Salaf (≤ 300 H)" << "العصر الأول (حتى 300 هـ)";
        QTest::newRow("era") << "Mutaqaddimin" << "المتقدمون";
        QTest::newRow("plural text kind, not the singular type") << "Matan" << "المتون";
        QTest::newRow("school origin") << "Asal Mazhab" << "أصل المذهب";
        QTest::newRow("faces") << "Ashab Al-Wujuh" << "أصحاب الوجوه";
        QTest::newRow("unknown") << "Khilafiyyah" << "Khilafiyyah";
    }
    void textAr()
    {
        QFETCH(QString, input);
        setLanguage(QStringLiteral("en"));
        QTEST(Loc::textAr(input), "expected");
    }

    void ltrIsolatesTheRun() { QCOMPARE(Loc::ltr(QStringLiteral("1/5")), kLri + QStringLiteral("1/5") + kPdi); }

    void atLeast_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("figure");
        QTest::addColumn<QString>("suffixKey");
        QTest::addColumn<QString>("expected");
        QTest::newRow("id with suffix") << "id" << "1,2" << "unitMillion" << "1,2 juta+";
        QTest::newRow("en without suffix") << "en" << "4,300" << "" << "4,300+";
        // In Arabic the plus goes before the figure and inside the isolate, and the unit follows
        // outside it: "1,2" becomes the marked run "+1,2", then a space and the unit. In the
        // Indonesian and English rows the plus ends the whole text.
        QTest::newRow("ar with suffix") << "ar" << "1,2" << "unitMillion" << kLri + "+1,2" + kPdi + " مليون";
        QTest::newRow("ar without suffix") << "ar" << "12" << "" << kLri + "+12" + kPdi;
    }
    void atLeast()
    {
        QFETCH(QString, language);
        QFETCH(QString, figure);
        QFETCH(QString, suffixKey);
        setLanguage(language);
        QTEST(Loc::atLeast(figure, suffixKey.isEmpty() ? QString() : Loc::tr(suffixKey)), "expected");
    }

    void cleanTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expected");
        QTest::newRow("AI prefix") << "AI Fikih Syafi'i" << "Fikih Syafi'i";
        // The prefix is matched in mixed case and across several spaces, and spaces at the end are
        // removed too.
        QTest::newRow("super prefix any case") << "sUpEr   ai  Tafsir  " << "Tafsir";
        QTest::newRow("AI in the middle stays") << "Kitab AI Klasik" << "Kitab AI Klasik";
        // "AI" counts as a prefix when it is a word of its own. Here just the space at the end
        // goes.
        QTest::newRow("word starting with AI stays") << "AIsyah " << "AIsyah";
        QTest::newRow("only one prefix") << "AI AI Hadis" << "AI Hadis";
    }
    void cleanTitle()
    {
        QFETCH(QString, title);
        QTEST(Loc::cleanTitle(title), "expected");
    }

    void watchRebuildsUntilTheViewIsGone()
    {
        auto *view = new QObject;
        QStringList seen;
        // Registering does not run the callback: the list starts with "Home" from the first
        // change, with no Indonesian entry before it.
        Loc::watch(view, [&] { seen << Loc::tr(QStringLiteral("navHome")); });
        setLanguage(QStringLiteral("en"));
        setLanguage(QStringLiteral("en")); // no change, no rebuild
        setLanguage(QStringLiteral("ar"));
        QCOMPARE(seen, (QStringList{QStringLiteral("Home"), QStringLiteral("الرئيسية")}));
        delete view;
        // The callback must not run for a deleted view. The count staying at 2 shows that deleting
        // the view ended the watch.
        setLanguage(QStringLiteral("id"));
        QCOMPARE(seen.size(), 2);
        // A null view is answered with an invalid result, not with a watch that has no owner to
        // end it.
        QVERIFY(!LocaleScope::watch(nullptr, [] {}));
    }
};

QTEST_MAIN(LocTest)
#include "loc_test.moc"
