// What the canonical book card shows, copies and saves.
#include "core/app_config.h"
#include "models/canonical_book_presentation.h"
#include "test_environment.h"
#include "widgets/catalog/book_card_texts.h"
#include "widgets/catalog/library_book_texts.h"

#include <QTest>

namespace {
// Base for the rows below: id, title and author are set and the other fields keep their defaults,
// so a case names just what it is about. It returns by value, so a change for one row can't reach
// another.
CanonicalBookPresentation::Fields titleAndAuthor()
{
    CanonicalBookPresentation::Fields f;
    f.id = QStringLiteral("12");
    f.title = QStringLiteral("منهاج الطالبين");
    f.author = QStringLiteral("يحيى بن شرف النووي");
    return f;
}

// Joins label and value as "label=value", so one list comparison checks wording, values, order and
// number of facts together.
QStringList labelsOf(const QList<BookFact> &facts)
{
    QStringList out;
    for (const BookFact &f : facts)
        out << f.label + QStringLiteral("=") + f.value;
    return out;
}
} // namespace

// The first four tests are table-driven: a _data slot builds presentations or labels with the text
// expected for them, and the slot of the same name compares the BookCardTexts result in full. The
// last test works without a table because it changes the interface language halfway.
class BookCardTextsTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init before each test function and each data row, so a case starts in
    // Indonesian whatever language the one before it left set.
    void init() { AppConfig::localeNotifier().setValue(QStringLiteral("id")); }

    void citation_data();
    void citation();
    void noteSentence_data();
    void noteSentence();
    void translateLabels_data();
    void translateLabels();
    void countsStrip_data();
    void countsStrip();
    void classificationAndEdition();
};

void BookCardTextsTest::citation_data()
{
    QTest::addColumn<CanonicalBookPresentation>("book");
    QTest::addColumn<QString>("expected");

    // Parts that are absent take their label and comma with them: two parts give one comma and the
    // closing full stop.
    QTest::newRow("title and author only")
        << CanonicalBookPresentation(titleAndAuthor()) << QStringLiteral("يحيى بن شرف النووي، منهاج الطالبين.");

    auto full = titleAndAuthor();
    full.deathYearHijri = 676;
    full.muhaqqiq = QStringLiteral("محمد طاهر شعبان");
    full.publisher = QStringLiteral("دار المنهاج");
    full.printYearEdition = QStringLiteral("1426 هـ");
    full.volumesText = QStringLiteral("3 مجلدات");
    // Both volume fields are set here and the text wins: "3 مجلدات" appears, not the "3 أجزاء"
    // that the count would give.
    full.volumesCount = 3;
    QTest::newRow("every part, in order")
        << CanonicalBookPresentation(full)
        << QStringLiteral("يحيى بن شرف النووي (ت: 676 هـ)، منهاج الطالبين، تحقيق: محمد طاهر شعبان، دار النشر: دار المنهاج، "
                          "سنة الطبع: 1426 هـ، 3 مجلدات.");

    auto counted = titleAndAuthor();
    counted.volumesText = QString();
    // With no text, the count is written with its own noun, 4 becoming "4 أجزاء", in Western
    // digits.
    counted.volumesCount = 4;
    QTest::newRow("an empty volumes text falls back to the count")
        << CanonicalBookPresentation(counted) << QStringLiteral("يحيى بن شرف النووي، منهاج الطالبين، 4 أجزاء.");

    auto dashes = titleAndAuthor();
    // A "-" stands for no value, so the printing part goes, label included, and the volumes come
    // from the count of 2.
    dashes.printYearEdition = QStringLiteral("-");
    dashes.volumesText = QStringLiteral("-");
    dashes.volumesCount = 2;
    QTest::newRow("a lone dash is no printing and no volumes text")
        << CanonicalBookPresentation(dashes) << QStringLiteral("يحيى بن شرف النووي، منهاج الطالبين، 2 أجزاء.");

    auto none = titleAndAuthor();
    // Zero is treated like a missing count; otherwise the citation would end in "0 أجزاء".
    none.volumesCount = 0;
    QTest::newRow("a count of nothing is left out")
        << CanonicalBookPresentation(none) << QStringLiteral("يحيى بن شرف النووي، منهاج الطالبين.");
}

void BookCardTextsTest::citation()
{
    QFETCH(CanonicalBookPresentation, book);
    QFETCH(QString, expected);
    QCOMPARE(BookCardTexts::citation(book), expected);
}

void BookCardTextsTest::noteSentence_data()
{
    QTest::addColumn<CanonicalBookPresentation>("book");
    QTest::addColumn<QString>("expected");
    QTest::newRow("title and author only")
        << CanonicalBookPresentation(titleAndAuthor()) << QStringLiteral("كتاب منهاج الطالبين، للمؤلف يحيى بن شرف النووي.");
    auto full = titleAndAuthor();
    // The author text is used as given, so a year already inside it stays next to the one added
    // from deathYearHijri.
    full.author = QStringLiteral("النووي (ت 676 هـ)");
    full.deathYearHijri = 676;
    full.publisher = QStringLiteral("دار المنهاج");
    full.muhaqqiq = QStringLiteral("محمد طاهر شعبان");
    // The order differs from the citation: title before author, and publisher before editor.
    QTest::newRow("death year in Western digits, publisher before editor")
        << CanonicalBookPresentation(full)
        << QStringLiteral("كتاب منهاج الطالبين، للمؤلف النووي (ت 676 هـ) (ت: 676 هـ)، دار النشر: دار المنهاج، تحقيق: محمد طاهر شعبان.");
}

void BookCardTextsTest::noteSentence()
{
    QFETCH(CanonicalBookPresentation, book);
    QFETCH(QString, expected);
    QCOMPARE(BookCardTexts::noteSentence(book), expected);
}

void BookCardTextsTest::translateLabels_data()
{
    // Chooses the function under test: true calls translateEra, false calls translateType.
    QTest::addColumn<bool>("era");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("expected");
    // Qt Test turns plain literals into QString from UTF-8, so the Arabic ones need no wrapper
    // here.
    QTest::newRow("Matan") << false << "Matan" << "متن";
    QTest::newRow("Syarah") << false << "Syarah" << "شرح";
    QTest::newRow("Hasyiyah") << false << "Hasyiyah" << "حاشية";
    QTest::newRow("Asal Mazhab through the text table") << false << "Asal Mazhab" << "أصل المذهب";
    // A label without a translation comes back unchanged, not empty, so the card still has
    // something to show.
    QTest::newRow("unknown to the table stays") << false << "Khilafiyyah" << "Khilafiyyah";
    QTest::newRow("Mutaqaddimin") << true << "Mutaqaddimin" << "المتقدمون";
    QTest::newRow("Muta'akhkhirin") << true << "Muta'akhkhirin" << "المتأخرون";
    QTest::newRow("Ashab Al-Wujuh") << true << "Ashab Al-Wujuh" << "أصحاب الوجوه";
    QTest::newRow("any case") << true << "KONTEMPORER" << "المعاصرون";
}

void BookCardTextsTest::translateLabels()
{
    QFETCH(bool, era);
    QFETCH(QString, label);
    QFETCH(QString, expected);
    QCOMPARE(era ? BookCardTexts::translateEra(label) : BookCardTexts::translateType(label), expected);
}

void BookCardTextsTest::countsStrip_data()
{
    QTest::addColumn<CanonicalBookPresentation>("book");
    QTest::addColumn<QStringList>("tiles");
    QTest::newRow("nothing to count") << CanonicalBookPresentation(titleAndAuthor()) << QStringList{};
    auto f = titleAndAuthor();
    f.deathYearHijri = 676;
    f.volumesCount = 4;
    // The grouping comma is converted along with the digits: "1,200" becomes "١٬٢٠٠". The death
    // tile has "٦٧٦ هـ" without the "ت:" that the citation puts before it.
    f.pagesText = QStringLiteral("1,200");
    QTest::newRow("count, grouped pages, death without its mark")
        << CanonicalBookPresentation(f)
        << QStringList{QStringLiteral("المجلدات=٤"), QStringLiteral("الصفحات=١٬٢٠٠"), QStringLiteral("الوفاة=٦٧٦ هـ")};
    auto text = titleAndAuthor();
    // Text that isn't a plain number keeps its shape and changes digit by digit, "1-10" to "١-١٠",
    // while pages of "-" give no tile.
    text.volumesText = QStringLiteral("1-10");
    text.pagesText = QStringLiteral("-");
    QTest::newRow("free volumes text, dash pages")
        << CanonicalBookPresentation(text) << QStringList{QStringLiteral("المجلدات=١-١٠")};
}

void BookCardTextsTest::countsStrip()
{
    QFETCH(CanonicalBookPresentation, book);
    QFETCH(QStringList, tiles);
    QStringList got;
    for (const BookStat &s : BookCardTexts::stats(book))
        got << s.label + QStringLiteral("=") + s.value;
    QCOMPARE(got, tiles);
}

void BookCardTextsTest::classificationAndEdition()
{
    TestEnvironment env;
    const CanonicalBookPresentation bare(titleAndAuthor());
    QVERIFY(BookCardTexts::classification(bare).isEmpty());
    // The constant holds UTF-16 text, so it is converted once and used in both edition checks.
    const QString notStated = QString::fromUtf16(LibraryBookTexts::kNotStated);
    // Unlike classification, which is empty for a bare book, edition keeps its editor and
    // publisher rows and fills them with the "not stated" text. The printing year is simply left
    // out.
    QCOMPARE(labelsOf(BookCardTexts::edition(bare)),
             (QStringList{QStringLiteral("المحقق=") + notStated, QStringLiteral("الناشر=") + notStated}));

    auto f = titleAndAuthor();
    f.section = QStringLiteral("الفقه الشافعي");
    f.textTypeLabel = QStringLiteral("Matan");
    f.eraLabel = QStringLiteral("Muta'akhkhirin");
    f.printYearEdition = QStringLiteral("الطبعة 2، 1426 هـ");
    f.publisher = QStringLiteral("دار المنهاج");
    const CanonicalBookPresentation book(f);
    QCOMPARE(labelsOf(BookCardTexts::classification(book)),
             (QStringList{QStringLiteral("القسم العلمي=Fikih Syafi'i"), QStringLiteral("نوع النص=متن"),
                          QStringLiteral("عصر المؤلف=المتأخرون")}));
    // The editor was never set, so its row stays "not stated" beside a real publisher. Digits
    // inside the free edition text are converted too: 2 to ٢ and 1426 to ١٤٢٦.
    QCOMPARE(labelsOf(BookCardTexts::edition(book)),
             (QStringList{QStringLiteral("المحقق=") + notStated, QStringLiteral("الناشر=دار المنهاج"),
                          QStringLiteral("سنة الطبع=الطبعة ٢، ١٤٢٦ هـ")}));
    // Only the section label follows the interface language.
    AppConfig::localeNotifier().setValue(QStringLiteral("ar"));
    // The same book object is asked again, so the section label must be looked up at the call and
    // not fixed when the book was built.
    QCOMPARE(BookCardTexts::classification(book).at(0).value, QStringLiteral("الفقه الشافعي"));
    QCOMPARE(BookCardTexts::classification(book).at(1).value, QStringLiteral("متن"));
}

QTEST_MAIN(BookCardTextsTest)
#include "book_card_texts_test.moc"
