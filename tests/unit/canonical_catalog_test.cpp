/*
 * Tests the path from catalogue JSON to book cards, and the service that loads, keeps and filters
 * them. Text becomes cards either directly or by way of validated entries, and the cards are
 * compared field by field through a map in which an invalid QVariant stands for an absent value.
 * Table-driven slots cover parsing, labels, filters and the choice of a file. The load tests drive
 * the one service instance against a fake asset bundle that counts reads and can hold them back,
 * so they can look at a load while it is still pending.
 */
#include "core/arabic_utils.h"
#include "core/asset_bundle.h"
#include "core/data_errors.h"
#include "fake_asset_bundle.h"
#include "models/canonical_book_presentation.h"
#include "models/canonical_entry.h"
#include "services/canonical_library_service.h"
#include "task_outcome.h"
#include "test_environment.h"

#include <QMetaType>
#include <QTest>

namespace {

using Cards = CanonicalLibraryService::Cards;
using Json = nlohmann::ordered_json;

// An empty optional becomes an invalid QVariant and not a default value, so a missing count can be
// told from 0 and a missing text from an empty one.
template<typename T>
QVariant orNull(const std::optional<T> &value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

// Every field of a card by its name; none is an invalid QVariant.
QVariantMap fieldsOf(const CanonicalBookPresentation &card)
{
    return {
        {"id", card.id()},
        {"title", card.title()},
        {"author", card.author()},
        {"shortTitle", orNull(card.shortTitle())},
        {"section", orNull(card.section())},
        {"deathYearHijri", orNull(card.deathYearHijri())},
        {"textTypeLabel", orNull(card.textTypeLabel())},
        {"eraLabel", orNull(card.eraLabel())},
        {"publisher", orNull(card.publisher())},
        {"muhaqqiq", orNull(card.muhaqqiq())},
        {"printYearEdition", orNull(card.printYearEdition())},
        {"volumesText", orNull(card.volumesText())},
        {"volumesCount", orNull(card.volumesCount())},
        {"pagesText", orNull(card.pagesText())},
    };
}

// Compares the fields named in expected; a null QVariant there means none.
void compareFields(const CanonicalBookPresentation &card, const QVariantMap &expected)
{
    // A failed check in here returns from this helper only. The test slot is marked as failed but
    // goes on with its next statement.
    const QVariantMap actual = fieldsOf(card);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        // QVariantMap::value() gives an invalid QVariant for an unknown key as well, so without
        // this check a misspelt field that is expected to be none would pass.
        QVERIFY2(actual.contains(it.key()), qPrintable(it.key()));
        const QVariant got = actual.value(it.key());
        if (!it.value().isValid() || it.value().isNull()) {
            QVERIFY2(!got.isValid(), qPrintable(it.key() + " should be none, is " + got.toString()));
            continue;
        }
        QVERIFY2(got.isValid(), qPrintable(it.key() + " should be " + it.value().toString()));
        // Both sides are compared as text: an int 676 from a table row and a qint64 676 from the
        // card both become "676", so the width of the integer does not matter.
        QCOMPARE(got.toString(), it.value().toString());
    }
}

// Keeps the order of the cards and any repeated ids, so one comparison with the result checks
// selection, order and duplicates together.
QStringList ids(const Cards &cards)
{
    QStringList out;
    for (const auto &card : cards)
        out << card.id();
    return out;
}

const QString kSyafii = QString::fromLatin1(CanonicalLibraryService::kSyafiiAsset);

} // namespace

// Qt Test runs the slots one after another in a single process, so the service instance outlives
// each of them. The load tests expect to start with an empty cache: their read counts and their
// checks for an unset list would fail on cards left over from an earlier slot.
class CanonicalCatalogTest : public QObject {
    Q_OBJECT
private slots:
    void metatypeName()
    {
        // The route table recognises book arguments by this name.
        QCOMPARE(QByteArray(QMetaType::fromType<CanonicalBookPresentation>().name()),
                 QByteArray("CanonicalBookPresentation"));
        // Sends a card through a QVariant and back, so the name is checked on the value a receiver
        // would see, and the title shows that the content came along.
        const QVariant argument = QVariant::fromValue(CanonicalBookPresentation("7", "الأم", "الشافعي"));
        QCOMPARE(QByteArray(argument.metaType().name()), QByteArray("CanonicalBookPresentation"));
        QCOMPARE(argument.value<CanonicalBookPresentation>().title(), QStringLiteral("الأم"));
    }

    // A row lists just the fields its case is about. A field set to none must be absent, while a
    // field left out is not checked at all.
    void cardForm_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QVariantMap>("expected");
        const QVariant none;
        // The id keeps its blanks, " 7 ", while title, short title and author are trimmed. A dash,
        // an empty string and a string of blanks all count as no value, tried here on muhaqqiq,
        // printYearEdition and pagesText.
        QTest::newRow("arabic keys, trimmed")
            << R"({"id":" 7 ","الكتاب":"  المجموع شرح المهذب ","الاسم_المختصر":" المجموع ","المؤلف":" النووي ","القسم":"الفقه الشافعي","الناشر":"دار الفكر","المحقق_أو_المعتني":"-","سنة_الطبع_والطبعة":"","عدد_الصفحات":"  "})"
            << QVariantMap{{"id", " 7 "}, {"title", "المجموع شرح المهذب"}, {"shortTitle", "المجموع"},
                           {"author", "النووي"}, {"section", "الفقه الشافعي"}, {"publisher", "دار الفكر"},
                           {"muhaqqiq", none}, {"printYearEdition", none}, {"pagesText", none},
                           {"textTypeLabel", none}, {"eraLabel", none}};
        // With the first-choice Arabic keys missing, the Latin names fill the same fields. The
        // print year is the exception: its second choice is a shorter Arabic key.
        QTest::newRow("latin alternatives")
            << R"({"edition_id":"umm-1","full_title":"الأم","canonical_short_title":"الأم","author_canonical":"الشافعي","publisher":"دار المعرفة","muhaqqiq":"رفعت فوزي عبد المطلب","سنة_الطبع":"1422 هـ"})"
            << QVariantMap{{"id", "umm-1"}, {"title", "الأم"}, {"shortTitle", "الأم"}, {"author", "الشافعي"},
                           {"publisher", "دار المعرفة"}, {"muhaqqiq", "رفعت فوزي عبد المطلب"},
                           {"printYearEdition", "1422 هـ"}};
        // What decides is whether the Arabic key is there, not whether its value is usable. The
        // dash ends the search, so the Latin key is not tried and the result is none.
        QTest::newRow("dash short title hides the latin one")
            << R"({"الكتاب":"الأم","الاسم_المختصر":"-","canonical_short_title":"الأم"})"
            << QVariantMap{{"shortTitle", none}};
        // Null, unlike the dash above, counts as a missing key and lets the Latin one through.
        QTest::newRow("null arabic key falls to the latin one")
            << R"({"الكتاب":null,"full_title":"الأم","المؤلف":null,"author_full":"محمد بن إدريس الشافعي"})"
            << QVariantMap{{"title", "الأم"}, {"author", "محمد بن إدريس الشافعي"}};
        QTest::newRow("empty title takes the short title")
            << R"({"الكتاب":"  ","الاسم_المختصر":"المنهاج"})"
            << QVariantMap{{"title", "المنهاج"}, {"shortTitle", "المنهاج"}};
        // The title falls back first to the short title and then to a fixed text. A short title of
        // "-" is already none by then, so it cannot serve as the title either.
        QTest::newRow("no title at all") << R"({"الاسم_المختصر":"-"})"
                                         << QVariantMap{{"title", "بدون عنوان"}, {"shortTitle", none}};
        // The test passes nothing but the JSON, and a card without an id then gets "1". An author
        // made of blanks is replaced by a fixed text, as a missing title is.
        QTest::newRow("no author, no id") << R"({"الكتاب":"الأم","المؤلف":"  "})"
                                          << QVariantMap{{"author", "غير معروف"}, {"id", "1"}};
        QTest::newRow("numeric id in decimal form") << R"({"id":42})" << QVariantMap{{"id", "42"}};
        // The text is kept as written and the count is taken from the digits at its start: 12
        // here, 4 from "4+" and 1, the lower end, from "1-3".
        QTest::newRow("volumes with a word")
            << R"({"عدد_الأجزاء":"12 مجلدًا"})" << QVariantMap{{"volumesText", "12 مجلدًا"}, {"volumesCount", 12}};
        // The count reads ASCII digits only, so this value survives as text but gives no number.
        QTest::newRow("arabic-indic volumes have no count")
            << R"({"عدد_الأجزاء":"١٢"})" << QVariantMap{{"volumesText", "١٢"}, {"volumesCount", none}};
        QTest::newRow("volumes lower bound") << R"({"عدد_الأجزاء":"4+"})"
                                             << QVariantMap{{"volumesText", "4+"}, {"volumesCount", 4}};
        QTest::newRow("volumes range") << R"({"عدد_الأجزاء":"1-3"})"
                                       << QVariantMap{{"volumesText", "1-3"}, {"volumesCount", 1}};
        QTest::newRow("volumes as a number") << R"({"عدد_الأجزاء":8})"
                                             << QVariantMap{{"volumesText", "8"}, {"volumesCount", 8}};
        QTest::newRow("volumes dash") << R"({"عدد_الأجزاء":"-"})"
                                      << QVariantMap{{"volumesText", none}, {"volumesCount", none}};
        // The death year is read more strictly than the volume count: an integer, or a text of
        // ASCII digits and nothing else. 676.0 is a floating-point number in JSON and "676 هـ" has
        // a tail, so both give none, although a tail does no harm to the volume count.
        QTest::newRow("death year integer") << R"({"tahun_wafat":676})" << QVariantMap{{"deathYearHijri", 676}};
        QTest::newRow("death year text") << R"({"tahun_wafat":"676"})" << QVariantMap{{"deathYearHijri", 676}};
        QTest::newRow("death year fraction") << R"({"tahun_wafat":676.0})" << QVariantMap{{"deathYearHijri", none}};
        QTest::newRow("death year with mark") << R"({"tahun_wafat":"676 هـ"})"
                                              << QVariantMap{{"deathYearHijri", none}};
        QTest::newRow("death year arabic-indic") << R"({"tahun_wafat":"٦٧٦"})"
                                                 << QVariantMap{{"deathYearHijri", none}};
    }
    void cardForm()
    {
        QFETCH(QString, json);
        QFETCH(QVariantMap, expected);
        // Values that cannot be used give none or a default in this form.
        // CanonicalEntry::fromLegacy, tested next, throws for an entry it cannot accept.
        compareFields(CanonicalBookPresentation::fromDuruzuriCard(Json::parse(json.toStdString())), expected);
    }

    // An empty error column means the entry must be accepted. Otherwise the column holds the whole
    // message, which begins with the key the test passes in, "umm".
    void entryValidation_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("error");
        // These four texts are enough for an entry to be accepted. The braces are left to the
        // rows, and a row that adds a field begins its own part with the comma.
        const QString required = R"("full_title":"الأم","canonical_short_title":"الأم","author_canonical":"الشافعي","author_full":"محمد بن إدريس الشافعي")";
        QTest::newRow("valid") << "{" + required + "}" << "";
        QTest::newRow("not an object") << R"("الأم")" << "umm: entri bukan object";
        QTest::newRow("array") << R"([1])" << "umm: entri bukan object";
        // A missing title and a blank one share one message; a title of another type has its own.
        QTest::newRow("title missing") << R"({"canonical_short_title":"الأم"})" << "umm: full_title kosong";
        QTest::newRow("title blank") << R"({"full_title":"   "})" << "umm: full_title kosong";
        QTest::newRow("title not text") << R"({"full_title":12})" << "umm: full_title harus berupa teks";
        // The first failing field, in reading order, names the rejection.
        QTest::newRow("short title before author")
            << R"({"full_title":"الأم","canonical_short_title":false,"author_canonical":7})"
            << "umm: canonical_short_title harus berupa teks";
        // author_canonical does not stand in for author_full: the entry needs both.
        QTest::newRow("full author required")
            << R"({"full_title":"الأم","canonical_short_title":"الأم","author_canonical":"الشافعي"})"
            << "umm: author_full kosong";
        // Integer fields take JSON integers from 0 up, so -1, 204.5 and the text "8" are all
        // refused. The card form is milder and reads a death year from "676".
        QTest::newRow("negative death year") << "{" + required + R"(,"death_year_hijri":-1})"
                                             << "umm: death_year_hijri harus integer nonnegatif";
        QTest::newRow("fractional death year") << "{" + required + R"(,"death_year_hijri":204.5})"
                                               << "umm: death_year_hijri harus integer nonnegatif";
        QTest::newRow("numeric-string volumes") << "{" + required + R"(,"volumes_count":"8"})"
                                                << "umm: volumes_count harus integer nonnegatif";
        QTest::newRow("era not text") << "{" + required + R"(,"era":1})" << "umm: era harus berupa teks";
        QTest::newRow("rank checked though not kept") << "{" + required + R"(,"authority_rank":-1})"
                                                      << "umm: authority_rank harus integer nonnegatif";
        // Both added fields are wrong, and era comes first in the JSON, yet the message names the
        // death year. The order of the checks is fixed by the parser and not by the file.
        QTest::newRow("death year before era") << "{" + required + R"(,"era":1,"death_year_hijri":"x"})"
                                               << "umm: death_year_hijri harus integer nonnegatif";
        QTest::newRow("publisher not text") << "{" + required + R"(,"publisher":["دار المعرفة"]})"
                                            << "umm: publisher harus berupa teks";
        // Null and the empty string mean no value for an integer field, although other text is
        // refused, and 0 is the lowest number allowed.
        QTest::newRow("empty string and null integers are none")
            << "{" + required + R"(,"death_year_hijri":"","authority_rank":null,"volumes_count":0})" << "";
    }
    void entryValidation()
    {
        QFETCH(QString, json);
        QFETCH(QString, error);
        try {
            const CanonicalEntry entry = CanonicalEntry::fromLegacy(QStringLiteral("umm"), Json::parse(json.toStdString()));
            // Getting here means that nothing was thrown. A row that expects an error therefore
            // has to fail now, before the fields are compared.
            QVERIFY2(error.isEmpty(), qPrintable("accepted, expected " + error));
            QCOMPARE(entry.key, QStringLiteral("umm"));
            QCOMPARE(entry.fullTitle, QStringLiteral("الأم"));
        } catch (const FormatError &e) {
            // For a row that should be accepted, error is empty, so an unexpected FormatError
            // fails here and the report shows its message.
            QCOMPARE(e.message(), error);
        }
    }

    void entryLabels_data()
    {
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QVariant>("textTypeLabel");
        QTest::addColumn<QVariant>("eraLabel");
        const QVariant none;
        // Known codes have fixed labels. An unknown code is not dropped but shown with its
        // underscores turned into spaces, as "mukhtasar_fiqhi" becomes "mukhtasar fiqhi". "Matn"
        // differs from the known "matn" by its capital, so it passes through unchanged.
        QTest::newRow("matn") << R"("text_type":"matn")" << QVariant("Matan") << none;
        QTest::newRow("asl") << R"("text_type":"asl_al_madhhab")" << QVariant("Asal Mazhab") << none;
        QTest::newRow("qawaid") << R"("text_type":"qawaid")" << QVariant("Qawa'id") << none;
        QTest::newRow("case matters") << R"("text_type":"Matn")" << QVariant("Matn") << none;
        QTest::newRow("other type") << R"("text_type":"mukhtasar_fiqhi")" << QVariant("mukhtasar fiqhi") << none;
        QTest::newRow("wujuh era") << R"("era":"ashab_al_wujuh")" << none << QVariant("Ashab Al-Wujuh");
        QTest::newRow("other era") << R"("era":"qudama_al_ashab")" << none << QVariant("qudama al ashab");
        // By its year alone, 1004, this entry would get the later label, so the expected one can
        // only come from the era field.
        QTest::newRow("era wins over the year") << R"("era":"mutaqaddimin","death_year_hijri":1004)" << none
                                                << QVariant("Mutaqaddimin");
        // Without an era the year decides: 505 is the last year with the earlier label and 506 the
        // first with the later one.
        QTest::newRow("no era, 505") << R"("death_year_hijri":505)" << none << QVariant("Mutaqaddimin");
        QTest::newRow("no era, 506") << R"("death_year_hijri":506)" << none << QVariant("Muta'akhkhirin");
        // extra must not be empty, since the JSON before it ends in a comma. A field with no
        // bearing on either label fills the place.
        QTest::newRow("no era, no year") << R"("volumes_count":1)" << none << none;
    }
    void entryLabels()
    {
        QFETCH(QString, extra);
        QFETCH(QVariant, textTypeLabel);
        QFETCH(QVariant, eraLabel);
        const QString json = R"({"full_title":"الوسيط","canonical_short_title":"الوسيط","author_canonical":"الغزالي","author_full":"أبو حامد الغزالي",)"
            + extra + "}";
        const auto card = CanonicalBookPresentation::fromEntry(
            CanonicalEntry::fromLegacy(QStringLiteral("k"), Json::parse(json.toStdString())));
        // Both labels are compared in every row, so a row about the text type also proves that no
        // era label appears, and the other way round.
        compareFields(card, {{"textTypeLabel", textTypeLabel}, {"eraLabel", eraLabel}});
    }

    void entryFormFile()
    {
        const QByteArray text = FakeAssetBundle::fixture(QStringLiteral("catalog/entries.json"));
        const CanonicalImport imported = parseCanonicalCatalog(text);
        QStringList keys;
        for (const auto &entry : imported.entries)
            keys << entry.key;
        // The rejected entries leave no trace; the others keep file order.
        QCOMPARE(keys, (QStringList{"shafii_umm", "ghazali_wasit", "rafii_aziz", "ramli_nihayah"}));

        // The same text read as cards must give the same books in the same order, with the entry
        // key as the card id. Rejected entries may not come back as cards.
        const Cards cards = parseDuruzuriCatalog(text);
        QCOMPARE(ids(cards), keys);
        // In the card form a volume number of 8 fills both the text and the count. This card, made
        // from an entry, has only the count, and volumesText stays none.
        compareFields(cards.at(0), {{"title", "الأم"}, {"author", "الشافعي"}, {"deathYearHijri", 204},
                                    {"textTypeLabel", "Asal Mazhab"}, {"eraLabel", "Mutaqaddimin"},
                                    {"volumesCount", 8}, {"publisher", "دار المعرفة"}, {"shortTitle", QVariant()},
                                    {"section", QVariant()}, {"volumesText", QVariant()}});
        compareFields(cards.at(2), {{"title", "فتح العزيز شرح الوجيز"}, {"eraLabel", "Muta'akhkhirin"},
                                    {"textTypeLabel", "Syarah"}, {"volumesCount", QVariant()},
                                    {"muhaqqiq", QVariant()}});
    }

    void entryFormNeedsAnObject()
    {
        // All three are valid JSON, so the shape of the root is the only thing wrong and the error
        // is a FormatError, not a parse error. The bare array is refused here even though
        // parseDuruzuriCatalog reads one as a list of cards.
        for (const char *text : {"[]", "42", "\"x\""}) {
            try {
                parseCanonicalCatalog(QByteArray(text));
                // Reached only if nothing was thrown; the report then shows which root got
                // through.
                QFAIL(text);
            } catch (const FormatError &e) {
                QCOMPARE(e.message(), QStringLiteral("Root katalog harus object JSON"));
            }
        }
    }

    void fileForms_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QStringList>("expectedIds");
        // The repeated "1" stays in the result: ids are not made unique when a list is read.
        QTest::newRow("bare array, odd elements skipped") << "catalog/cards_array.json" << QStringList{"1", "2", "1"};
        // In an object, a list under "kitab" is taken before one under "books", and a null "kitab"
        // counts as missing.
        QTest::newRow("kitab before books") << "catalog/cards_kitab.json" << QStringList{"b1", "b2"};
        QTest::newRow("books when kitab is null") << "catalog/cards_books.json" << QStringList{"1"};
        // "kitab" present but not a list: the file is read as entries, and the
        // "kitab" and "books" members are entries that fail validation.
        QTest::newRow("kitab not a list") << "catalog/kitab_not_a_list.json" << QStringList{};
        // Gives an empty list and no exception, whereas parseCanonicalCatalog throws for a root of
        // this kind.
        QTest::newRow("root neither array nor object") << "catalog/root_number.json" << QStringList{};
    }
    void fileForms()
    {
        QFETCH(QString, fixture);
        QFETCH(QStringList, expectedIds);
        QCOMPARE(ids(parseDuruzuriCatalog(FakeAssetBundle::fixture(fixture))), expectedIds);
    }

    void cardListFromFile()
    {
        const Cards cards = parseDuruzuriCatalog(FakeAssetBundle::fixture(QStringLiteral("catalog/cards_array.json")));
        // The calls to at() below go up to index 2, so the size has to be settled first.
        QCOMPARE(cards.size(), 3);
        compareFields(cards.at(0), {{"shortTitle", "المجموع"}, {"deathYearHijri", 676}, {"volumesCount", 20},
                                    {"pagesText", QVariant()}});
        compareFields(cards.at(1), {{"id", "2"}, {"deathYearHijri", 204}, {"volumesText", "٨"},
                                    {"volumesCount", QVariant()}});
        // The card form keeps the not-available mark; only the screens read it as empty.
        compareFields(cards.at(2), {{"title", "منهاج الطالبين"}, {"author", "يحيى بن شرف النووي"},
                                    {"publisher", "غير متوفر في المصدر"}});
    }

    void malformedTextThrows()
    {
        // A syntax error leaves the function as the JSON library's own parse_error and is not
        // turned into a FormatError. failedLoadIsForgotten expects the same type after a load
        // through the service.
        QVERIFY_THROWS_EXCEPTION(nlohmann::json::parse_error,
                                 parseDuruzuriCatalog(FakeAssetBundle::fixture(QStringLiteral("catalog/truncated.json"))));
    }

    void filters_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("deathPeriod");
        QTest::addColumn<QString>("era");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("textType");
        QTest::addColumn<QStringList>("expected");
        // The band names come from the constants of the service, so the rows go on matching if the
        // wording of a band changes.
        const QString salaf = QString::fromUtf16(CanonicalLibraryService::kBandSalaf);
        const QString early = QString::fromUtf16(CanonicalLibraryService::kBandMutaqaddimin);
        const QString late = QString::fromUtf16(CanonicalLibraryService::kBandMutaakhkhirin);
        const QString modern = QString::fromUtf16(CanonicalLibraryService::kBandMuashir);
        // An empty argument sets no limit, and a query of blanks counts as empty. The expected ids
        // stand in the order of the input, because filtering does not sort.
        QTest::newRow("nothing given") << "" << "" << "" << "" << "" << QStringList{"umm", "wasit", "majmu", "nihayah", "hashiyah"};
        QTest::newRow("spaces only") << "   " << "" << "" << "" << "" << QStringList{"umm", "wasit", "majmu", "nihayah", "hashiyah"};
        // Bands go by death year: 204 puts umm here, 505 puts wasit in the early band, and 676 and
        // 1004 put majmu and nihayah in the late one.
        QTest::newRow("salaf band") << "" << salaf << "" << "" << "" << QStringList{"umm"};
        QTest::newRow("early band, 505 and 301-600") << "" << early << "" << "" << "" << QStringList{"wasit"};
        QTest::newRow("late band") << "" << late << "" << "" << "" << QStringList{"majmu", "nihayah"};
        // hashiyah has no death year, and this is the only one of the four bands that lists it.
        QTest::newRow("modern band takes no year") << "" << modern << "" << "" << "" << QStringList{"hashiyah"};
        // An unknown band is ignored, but an unknown era is not: the lower-case era two rows below
        // leaves nothing.
        QTest::newRow("unknown band lets all through") << "" << "Abbasid" << "" << "" << "" << QStringList{"umm", "wasit", "majmu", "nihayah", "hashiyah"};
        QTest::newRow("era exact") << "" << "" << "Muta'akhkhirin" << "" << "" << QStringList{"majmu", "nihayah"};
        QTest::newRow("era case matters") << "" << "" << "muta'akhkhirin" << "" << "" << QStringList{};
        QTest::newRow("text type") << "" << "" << "" << "" << "Syarah" << QStringList{"majmu", "nihayah"};
        QTest::newRow("section") << "" << "" << "" << "الفقه الشافعي" << "" << QStringList{"umm", "majmu", "nihayah", "hashiyah"};
        // A card has to pass every filter that is given, not just one of them.
        QTest::newRow("all together") << "" << late << "Muta'akhkhirin" << "الفقه الشافعي" << "Syarah" << QStringList{"majmu", "nihayah"};
        QTest::newRow("query on author") << "الرملي" << "" << "" << "" << "" << QStringList{"nihayah"};
        // Query and text are normalised before they are compared: alif with hamza counts as bare
        // alif, ta marbuta as ha, and vowel marks are dropped. So "الام" finds "الأم" and "نهايه"
        // finds "نهاية".
        QTest::newRow("query without hamza finds it") << "الام" << "" << "" << "" << "" << QStringList{"umm"};
        QTest::newRow("query ta marbuta as ha") << "نهايه" << "" << "" << "" << "" << QStringList{"nihayah"};
        QTest::newRow("query with diacritics") << "المَجْمُوع" << "" << "" << "" << "" << QStringList{"majmu"};
        QTest::newRow("query on publisher") << "دار الفكر" << "" << "" << "" << "" << QStringList{"majmu", "nihayah"};
        QTest::newRow("query on editor") << "شاكر" << "" << "" << "" << "" << QStringList{"umm"};
        // The word stands in the section shared by four of the books. wasit has another section
        // and does not carry the word elsewhere, so it drops out.
        QTest::newRow("query on section") << "الشافعي" << "" << "" << "" << "" << QStringList{"umm", "majmu", "nihayah", "hashiyah"};
        QTest::newRow("query on short title") << "الوسيط" << "" << "" << "" << "" << QStringList{"wasit"};
        QTest::newRow("latin query ignores case") << "BAJURI" << "" << "" << "" << "" << QStringList{"hashiyah"};
        // The query alone keeps four books, and the band then cuts them down to umm.
        QTest::newRow("query and band") << "الشافعي" << salaf << "" << "" << "" << QStringList{"umm"};
        QTest::newRow("no match") << "الموطأ" << "" << "" << "" << "" << QStringList{};
    }
    void filters()
    {
        QFETCH(QString, query);
        QFETCH(QString, deathPeriod);
        QFETCH(QString, era);
        QFETCH(QString, section);
        QFETCH(QString, textType);
        QFETCH(QStringList, expected);
        // Builds a book with the common section and an era label that follows its year, split at
        // 505 as in entryLabels. Without a year there is no era label, and a null type leaves the
        // text type unset.
        const auto entry = [](const char *key, const char *title, const char *author, std::optional<qint64> year,
                              const char *type) {
            CanonicalBookPresentation::Fields f;
            f.id = QString::fromLatin1(key);
            f.title = QString::fromUtf8(title);
            f.author = QString::fromUtf8(author);
            f.deathYearHijri = year;
            f.section = QStringLiteral("الفقه الشافعي");
            if (type)
                f.textTypeLabel = QString::fromUtf8(type);
            if (year)
                f.eraLabel = *year > 505 ? QStringLiteral("Muta'akhkhirin") : QStringLiteral("Mutaqaddimin");
            return f;
        };
        // The years 204, 505, 676, 1004 and none spread the five books over all four bands. A
        // change to one of these values shifts the expected lists of several rows.
        auto umm = entry("umm", "الأم", "محمد بن إدريس الشافعي", 204, nullptr);
        umm.muhaqqiq = QStringLiteral("أحمد محمد شاكر");
        auto wasit = entry("wasit", "الوسيط في المذهب", "أبو حامد الغزالي", 505, nullptr);
        wasit.shortTitle = QStringLiteral("الوسيط");
        wasit.section = QStringLiteral("أصول الفقه");
        auto majmu = entry("majmu", "المجموع شرح المهذب", "يحيى بن شرف النووي", 676, "Syarah");
        majmu.publisher = QStringLiteral("دار الفكر");
        auto nihayah = entry("nihayah", "نهاية المحتاج إلى شرح المنهاج", "شمس الدين الرملي", 1004, "Syarah");
        nihayah.publisher = QStringLiteral("دار الفكر");
        // The Latin author gives the query in capitals something to match, and the missing year
        // places the book in the modern band.
        auto hashiyah = entry("hashiyah", "حاشية الباجوري على شرح ابن قاسم", "Ibrahim al-Bajuri", std::nullopt, nullptr);
        const Cards books{CanonicalBookPresentation(umm), CanonicalBookPresentation(wasit),
                          CanonicalBookPresentation(majmu), CanonicalBookPresentation(nihayah),
                          CanonicalBookPresentation(hashiyah)};
        QCOMPARE(ids(CanonicalLibraryService::filterBooks(books, query, deathPeriod, era, section, textType)), expected);
    }

    // The rows carry no expected result. The slot works it out from ArabicUtils, so a new row
    // needs only a text and a query.
    void querySearchAgreesWithArabicMatching_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::newRow("alif forms") << "إحياء علوم الدين" << "احياء";
        QTest::newRow("alif maqsura") << "الفتاوى الكبرى" << "الكبري";
        QTest::newRow("tatweel") << "الأشبـاه والنظائر" << "الاشباه";
        // Once vowel marks are dropped nothing is left of this query, an edge at which two ways of
        // matching could easily differ.
        QTest::newRow("only diacritics in the query") << "الأم" << "ً";
        QTest::newRow("latin case") << "Al-Umm" << "al-UMM";
        QTest::newRow("no match") << "الرسالة" << "المستصفى";
        QTest::newRow("hamza on ya") << "المسائل" << "المساءل";
        QTest::newRow("query padded") << "الرسالة" << "  رسالة ";
    }
    void querySearchAgreesWithArabicMatching()
    {
        // The filter keeps normalised texts per card; it must decide as ArabicUtils does.
        QFETCH(QString, text);
        QFETCH(QString, query);
        const Cards books{CanonicalBookPresentation(QStringLiteral("1"), text, QStringLiteral("-"))};
        const bool kept = CanonicalLibraryService::filterBooks(books, query).size() == 1;
        // The filter looks at the author as well as the title, so a match in "-" has to be allowed
        // for. The query is trimmed because filterBooks ignores blanks around it, which the padded
        // row depends on.
        const bool expected = ArabicUtils::matches(text, query.trimmed()) || ArabicUtils::matches(QStringLiteral("-"), query.trimmed());
        QCOMPARE(kept, expected);
    }

    // The catalogue key is tried first, then the agent id, then the field id, and the first one
    // that is known decides. An unknown name is no error; it hands over to the next.
    void catalogueFileOfAnAssistant_data()
    {
        QTest::addColumn<QString>("catalogKey");
        QTest::addColumn<QString>("agentId");
        QTest::addColumn<QString>("fieldId");
        QTest::addColumn<QString>("file");
        QTest::newRow("fatawa key") << "canonical_fatawa_masail" << "x" << "x" << "08_KATALOG_FIKIH_MUQARAN_DAN_UMUM";
        QTest::newRow("fatawa id") << "" << "fatawa_masail" << "" << "08_KATALOG_FIKIH_MUQARAN_DAN_UMUM";
        QTest::newRow("qawaid key") << "canonical_qawaid_fiqhiyyah" << "" << "" << "03_KATALOG_USHUL_FIKIH";
        QTest::newRow("key wins over id") << "canonical_tasawuf" << "hadits" << "fiqh" << "14_KATALOG_TASAWWUF_DAN_ADZKAR";
        QTest::newRow("unknown key falls to the id") << "canonical_nothing" << "tajwid_qiraat" << "fiqh" << "15_KATALOG_TAJWID_DAN_QIRAAT";
        QTest::newRow("then to the field") << "canonical_nothing" << "nobody" << "fiqh" << "01_KATALOG_FIKIH_SYAFII";
        QTest::newRow("sub-assistant id") << "" << "fiqh_vavezedaze_habib" << "" << "06_KATALOG_FIKIH_VAVEZEDAZE";
        QTest::newRow("nothing") << "canonical_nothing" << "nobody" << "nowhere" << "";
    }
    void catalogueFileOfAnAssistant()
    {
        QFETCH(QString, catalogKey);
        QFETCH(QString, agentId);
        QFETCH(QString, fieldId);
        QFETCH(QString, file);
        const auto asset = CanonicalLibraryService::catalogAssetFor(catalogKey, agentId, fieldId);
        // No catalogue comes back as an empty optional, which value_or() turns into the empty
        // string that the last row stands for. The other rows name the file without its folder and
        // extension.
        QCOMPARE(asset.value_or(QString()), file.isEmpty() ? QString() : "assets/data/" + file + ".json");
    }

    void agentLoadSetsTheSyafiiList()
    {
        TestEnvironment env;
        FakeAssetBundle assets;
        assets.putFixture(kSyafii, QStringLiteral("catalog/cards_kitab.json"));
        auto &service = CanonicalLibraryService::instance();
        // With no key and no agent id the field alone picks the file. It is the Syafii one, so
        // this load must also fill syafiiCatalog(), although loadSyafiiCatalog() has not been
        // called yet.
        const auto first = awaitOutcome(service.loadCatalogForAgent({}, {}, QStringLiteral("fiqh")));
        QVERIFY(!first.failed());
        QCOMPARE(ids(*first.value), (QStringList{"b1", "b2"}));
        QVERIFY(service.syafiiCatalog().has_value());

        // Every later call gets the very list that was kept, whole.
        for (int i = 0; i < 2; ++i) {
            const auto again = awaitOutcome(service.loadSyafiiCatalog());
            QCOMPARE(ids(*again.value), (QStringList{"b1", "b2"}));
            // Equal data pointers show that both lists share one buffer, so the cards were neither
            // parsed again nor copied. constData() does not detach, so the check itself leaves the
            // sharing as it is.
            QVERIFY(again.value->constData() == first.value->constData());
        }
        // Three loads have finished by now, and only the first went to the bundle.
        QCOMPARE(assets.reads(kSyafii), 1);
    }

    void assistantWithoutCatalogueGetsAnEmptyList()
    {
        TestEnvironment env;
        FakeAssetBundle assets;
        // None of the three names is known, so there is no file to read. The caller gets an empty
        // list and not a failure.
        const auto outcome = awaitOutcome(CanonicalLibraryService::instance().loadCatalogForAgent(
            QStringLiteral("canonical_nothing"), QStringLiteral("nobody"), QStringLiteral("nowhere")));
        QVERIFY(!outcome.failed());
        QVERIFY(outcome.value->isEmpty());
    }

    void oneSharedLoadPerFile()
    {
        TestEnvironment env;
        FakeAssetBundle assets;
        const QString path = QStringLiteral("assets/data/02_KATALOG_HADITS_DAN_SYARAH.json");
        assets.putFixture(path, QStringLiteral("catalog/cards_kitab.json"));
        // Keeps the first load pending while the second one starts. If the read could end at once,
        // the second call would be served from the cache and the joining of loads would go
        // untested.
        assets.hold();
        auto &service = CanonicalLibraryService::instance();
        auto a = captureOutcome(service.loadCatalogFromAsset(path));
        auto b = captureOutcome(service.loadCatalogFromAsset(path));
        // Counted before the release, while neither load has its cards: the second call joined the
        // read that was already under way.
        QCOMPARE(assets.reads(path), 1);
        QCOMPARE(assets.waiting(), 1);
        assets.release();
        const auto first = awaitTask(std::move(a));
        const auto second = awaitTask(std::move(b));
        QCOMPARE(ids(*first.value), (QStringList{"b1", "b2"}));
        QVERIFY(second.value->constData() == first.value->constData());

        const auto later = awaitOutcome(service.loadCatalogFromAsset(path));
        QCOMPARE(assets.reads(path), 1);
        QVERIFY(later.value->constData() == first.value->constData());
        // This file is not the Syafii one, so loading it must leave the separate list unset.
        QVERIFY(!service.syafiiCatalog().has_value());
    }

    // A read that ends after the cache was emptied hands its cards to its
    // callers but keeps nothing, not even as the Syafi'i list.
    void aReadEndingAfterAResetKeepsNothing()
    {
        TestEnvironment env;
        FakeAssetBundle assets;
        assets.putFixture(kSyafii, QStringLiteral("catalog/cards_array.json"));
        assets.hold();
        auto &service = CanonicalLibraryService::instance();
        auto pending = captureOutcome(service.loadSyafiiCatalog());
        // The reset falls between the start of the read and its end, when the finished load could
        // still write its cards into a cache that has since been emptied.
        CanonicalLibraryService::resetForTests();
        assets.release();
        const auto outcome = awaitTask(std::move(pending));
        QVERIFY(!outcome.failed());
        QCOMPARE(outcome.value->size(), 3);
        QVERIFY(!service.cachedCatalog(kSyafii));
        QVERIFY(!service.syafiiCatalog());

        // Nothing was kept, so this load has to read the file again, which makes two reads in all.
        // No reset comes between this time, and the list is set.
        const auto again = awaitOutcome(service.loadSyafiiCatalog());
        QCOMPARE(again.value->size(), 3);
        QCOMPARE(assets.reads(kSyafii), 2);
        QVERIFY(service.syafiiCatalog().has_value());
    }

    void failedLoadIsForgotten_data()
    {
        // Names the fixture served in place of the catalogue; an empty name means that the file is
        // missing.
        QTest::addColumn<QString>("damage");
        QTest::newRow("missing file") << "";
        QTest::newRow("malformed JSON") << "catalog/truncated.json";
    }
    void failedLoadIsForgotten()
    {
        QFETCH(QString, damage);
        TestEnvironment env;
        FakeAssetBundle assets;
        if (damage.isEmpty())
            assets.markMissing(kSyafii);
        else
            assets.putFixture(kSyafii, damage);
        // Holding the read makes both callers join one load before it fails, so one failure has to
        // reach both of them.
        assets.hold();
        auto &service = CanonicalLibraryService::instance();
        auto a = captureOutcome(service.loadSyafiiCatalog());
        auto b = captureOutcome(service.loadSyafiiCatalog());
        assets.release();
        const auto first = awaitTask(std::move(a));
        const auto second = awaitTask(std::move(b));
        QVERIFY(first.failed());
        QVERIFY(second.failed());
        QCOMPARE(second.message, first.message);
        // The cause keeps its own type on the way through the service: AssetError for a missing
        // file, parse_error for text that is not valid JSON.
        QVERIFY(damage.isEmpty() ? first.failedWith<AssetError>() : first.failedWith<nlohmann::json::parse_error>());
        QCOMPARE(assets.reads(kSyafii), 1);
        // A failed load may leave nothing behind in either place, or the retry below would meet
        // the old state and not read again.
        QVERIFY(!service.cachedCatalog(kSyafii));
        QVERIFY(!service.syafiiCatalog());

        // Puts a good file at the same path. The second read and the three cards show that the
        // retry went back to the bundle and did not repeat the stored failure.
        assets.putFixture(kSyafii, QStringLiteral("catalog/cards_array.json"));
        const auto retry = awaitOutcome(service.loadSyafiiCatalog());
        QVERIFY(!retry.failed());
        QCOMPARE(assets.reads(kSyafii), 2);
        QCOMPARE(retry.value->size(), 3);
        QVERIFY(service.syafiiCatalog().has_value());
    }
};

QTEST_MAIN(CanonicalCatalogTest)
#include "canonical_catalog_test.moc"
