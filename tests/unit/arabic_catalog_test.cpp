/*
 * Pins down the text rules of the Arabic catalogue: digit conversion, number grouping, cleaning of
 * author names, death years, volume and page lines, typeface and translated section names. Most
 * cases are tables in which a row holds raw source text and the exact text to show. An optional
 * without a value means that there is nothing to show, which differs from an empty string. The
 * section names also depend on the app's current language, so that case sets up an environment and
 * a language for each row.
 */
#include "core/app_config.h"
#include "core/arabic_catalog.h"
#include "core/catalog_section_label.h"
#include "core/design/app_fonts.h"
#include "core/design/app_theme.h"
#include "test_environment.h"

#include <QTest>

using OptText = std::optional<QString>;
using OptYear = std::optional<qint64>;
// Table columns and QFETCH store values through the meta-type system, so the optional types have
// to be declared to it.
Q_DECLARE_METATYPE(OptText)
Q_DECLARE_METATYPE(OptYear)

class ArabicCatalogTest : public QObject {
    Q_OBJECT
private slots:
    void digits()
    {
        // Only the digits change; the comma, the hyphen and the letters stay where they are.
        QCOMPARE(ArabicCatalog::digits(QStringLiteral("ج 12، ص 3-450")), QStringLiteral("ج ١٢، ص ٣-٤٥٠"));
        // Digits that are already Arabic-Indic pass through, so converting a text twice does no
        // harm.
        QCOMPARE(ArabicCatalog::digits(QStringLiteral("٧ already")), QStringLiteral("٧ already"));
    }

    // Text that reads as a whole integer once trimmed is grouped in threes with the Arabic
    // thousands separator. Anything else just has its digits swapped, so 1234567 gets two
    // separators while 4000 followed by a word gets none.
    void number_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("millions grouped") << "1234567" << "١٬٢٣٤٬٥٦٧";
        QTest::newRow("one thousand") << "1000" << "١٬٠٠٠";
        QTest::newRow("three digits, no separator") << "999" << "٩٩٩";
        QTest::newRow("negative") << "-1234" << "-١٬٢٣٤";
        // The lost zero shows that Arabic-Indic input is read as a number too, not merely copied.
        QTest::newRow("arabic-indic with leading zero") << "٠١٢" << "١٢";
        QTest::newRow("spaces around") << "  850 " << "٨٥٠";
        QTest::newRow("digits and a word keep the word") << "4000 صفحة" << "٤٠٠٠ صفحة";
        QTest::newRow("range stays ungrouped") << "1-3" << "١-٣";
        QTest::newRow("lower bound") << "4+" << "٤+";
        // A comma in the source stops the text from reading as an integer, so the comma is kept as
        // written and no Arabic separator is added.
        QTest::newRow("thousands already written") << "1,200" << "١,٢٠٠";
        // These 21 digits do not fit a 64-bit integer. The text must fall back to plain digit
        // conversion rather than overflow or vanish.
        QTest::newRow("too long for an integer") << "123456789012345678901" << "١٢٣٤٥٦٧٨٩٠١٢٣٤٥٦٧٨٩٠١";
    }
    void number()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(ArabicCatalog::number(input), expected);
    }

    // A parenthesis is removed when it holds a death note: the short mark or the word for
    // deceased, followed by a year. The space before it goes as well.
    void authorName_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("year note with hijri mark") << "يحيى بن شرف النووي (ت 676 هـ)" << "يحيى بن شرف النووي";
        QTest::newRow("arabic-indic year, no mark") << "ابن حجر العسقلاني (ت٨٥٢)" << "ابن حجر العسقلاني";
        QTest::newRow("mark without tatweel") << "ابن قدامة (ت 620 ه)" << "ابن قدامة";
        QTest::newRow("deceased word with article") << "الإمام الشافعي (المتوفى سنة 204 هـ)" << "الإمام الشافعي";
        QTest::newRow("deceased word with tatweel") << "الغزالي (متوـى 505)" << "الغزالي";
        // Without a death note the parenthesis is part of the name and must survive.
        QTest::newRow("other parenthesis stays") << "السيوطي (جلال الدين)" << "السيوطي (جلال الدين)";
        // Removal has to cover several notes in a row, not stop after the first.
        QTest::newRow("both notes") << "الرافعي (ت 623 هـ) (المتوفى 623)" << "الرافعي";
        QTest::newRow("only trimmed") << "  ابن قدامة  " << "ابن قدامة";
    }
    void authorName()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(ArabicCatalog::authorName(input), expected);
    }

    // The text is considered first. If it is blank, a bare year or the not-available marker, the
    // number is used instead, and it must be above zero; otherwise there is no value.
    void death_data()
    {
        QTest::addColumn<OptYear>("year");
        QTest::addColumn<QString>("text");
        QTest::addColumn<OptText>("expected");
        const OptText none;
        // The marker is taken from the class itself, so the rows keep matching if its wording
        // changes.
        const QString notAvailable = QString::fromUtf16(ArabicCatalog::kNotAvailable);
        QTest::newRow("year alone") << OptYear(676) << "" << OptText("ت ٦٧٦ هـ");
        QTest::newRow("year zero") << OptYear(0) << "" << none;
        QTest::newRow("no year, no text") << OptYear() << "" << none;
        QTest::newRow("bare-year text gives way to the number") << OptYear(676) << "676 هـ" << OptText("ت ٦٧٦ هـ");
        // A bare year in the text is dropped even when no number can replace it, so the result is
        // empty rather than the raw text.
        QTest::newRow("bare-year text without a number") << OptYear() << "٦٧٦هـ" << none;
        QTest::newRow("free text as written") << OptYear() << "نحو 400 هـ" << OptText("نحو ٤٠٠ هـ");
        // Here both are given: the trimmed text with 500 is shown and the year 505 is ignored.
        QTest::newRow("free text wins over the year") << OptYear(505) << " بعد 500 " << OptText("بعد ٥٠٠");
        QTest::newRow("missing-in-source text") << OptYear(676) << notAvailable << OptText("ت ٦٧٦ هـ");
        QTest::newRow("negative year") << OptYear(-3) << "" << none;
    }
    void death()
    {
        QFETCH(OptYear, year);
        QFETCH(QString, text);
        QFETCH(OptText, expected);
        QCOMPARE(ArabicCatalog::death(year, text), expected);
    }

    // The same input goes through both methods, which differ in their label. A dash, blanks or the
    // marker give no line at all instead of a label with nothing after it.
    void volumesAndPages_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<OptText>("volumes");
        QTest::addColumn<OptText>("pages");
        const OptText none;
        QTest::newRow("dash") << "-" << none << none;
        QTest::newRow("spaces") << "   " << none << none;
        QTest::newRow("missing in source") << QString::fromUtf16(ArabicCatalog::kNotAvailable) << none << none;
        QTest::newRow("number") << "1200" << OptText("المجلدات: ١٬٢٠٠") << OptText("الصفحات: ١٬٢٠٠");
        // The value is not interpreted: the word for volumes stays even behind the pages label.
        QTest::newRow("text") << "4 مجلدات" << OptText("المجلدات: ٤ مجلدات") << OptText("الصفحات: ٤ مجلدات");
    }
    void volumesAndPages()
    {
        QFETCH(QString, input);
        QFETCH(OptText, volumes);
        QFETCH(OptText, pages);
        QCOMPARE(ArabicCatalog::volumes(input), volumes);
        QCOMPARE(ArabicCatalog::pages(input), pages);
    }

    void counts()
    {
        QCOMPARE(ArabicCatalog::bookCount(1250), QStringLiteral("عدد الكتب: ١٬٢٥٠"));
        // The number shown comes first, then the total. Both follow the grouping rule, so 12 stays
        // plain and 1250 gets a separator.
        QCOMPARE(ArabicCatalog::shown(12, 1250), QStringLiteral("الكتب المعروضة: ١٢ من ١٬٢٥٠"));
    }

    void arabicFace()
    {
        const ZQTextStyle style = ArabicCatalog::ui(Qt::red, 15, 600);
        QCOMPARE(style.family, QString::fromLatin1(AppFonts::kArabicUI));
        // The Latin face is the fallback for characters that the Arabic face lacks.
        QCOMPARE(style.fallbackFamilies, QStringList{QString::fromLatin1(AppFonts::kInter)});
        QCOMPARE(style.height, std::optional<double>(1.5));
        QCOMPARE(style.weight, std::optional<int>(600));
        // A weight that is left out stays unset instead of turning into a default number.
        QCOMPARE(ArabicCatalog::ui(Qt::red, 15).weight, std::optional<int>());

        const AppThemeData base = AppTheme::lightTheme();
        // The Arabic theme swaps the family and keeps the rest: two text styles are checked for
        // the family, then size and colours against the base theme.
        const AppThemeData arabic = ArabicCatalog::theme(base);
        QCOMPARE(arabic.text.bodyMedium.family, QString::fromLatin1(AppFonts::kArabicUI));
        QCOMPARE(arabic.text.displayLarge.family, QString::fromLatin1(AppFonts::kArabicUI));
        QCOMPARE(arabic.text.bodyMedium.size, base.text.bodyMedium.size);
        QCOMPARE(arabic.colors, base.colors);
    }

    // A section is matched by the beginning of its Arabic name, then translated for the current
    // language. Blank text or a dash gives the "not recorded" wording of that language.
    void sectionLabel_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("expected");
        QTest::newRow("hanbali prefix, id") << "id" << "الفقه الحنبلي" << "Fikih Hanbali";
        QTest::newRow("hanbali prefix, en") << "en" << "الفقه الحنبلي" << "Hanbali jurisprudence";
        QTest::newRow("hanbali prefix, ar") << "ar" << "الفقه الحنبلي" << "الفقه الحنبلي";
        // The text after the dash does not hinder the match, and it is left out of the label.
        QTest::newRow("longer section, row 13") << "en" << "الفقه الشافعي - كتب المتأخرين" << "Shafi'i jurisprudence";
        // Arabic also goes through the table: the label can differ from the source name, so this
        // language is no plain pass-through.
        QTest::newRow("spirituality, ar label differs") << "ar" << "التصوف" << "التصوف والآداب";
        QTest::newRow("trimmed before matching") << "id" << "  أصول الفقه " << "Usul Fikih";
        QTest::newRow("no row: unchanged, trimmed") << "en" << " علوم الحديث " << "علوم الحديث";
        QTest::newRow("spaces only") << "id" << "   " << "Belum tercatat";
        QTest::newRow("dash, en") << "en" << "-" << "Not recorded";
        QTest::newRow("empty, ar") << "ar" << "" << "غير مسجل";
        QTest::newRow("unknown language reads as id") << "fr" << "الفتاوى" << "Fatwa";
    }
    void sectionLabel()
    {
        QFETCH(QString, language);
        QFETCH(QString, section);
        QFETCH(QString, expected);
        TestEnvironment env;
        // of() receives just the section, so the language has to be set in the configuration
        // before the call.
        AppConfig::localeNotifier().setValue(language);
        QCOMPARE(CatalogSectionLabel::of(section), expected);
    }
};

QTEST_MAIN(ArabicCatalogTest)
#include "arabic_catalog_test.moc"
