/*
 * Checks how module keys are resolved to catalogue files, how book records and library figures are
 * decoded, and how the shared repository loads and remembers both. The `_data` slots fill tables
 * of cases that the slot of the same name then runs row by row. Tests that read files build the
 * test environment first, then register content in a fake asset bundle, then ask the repository
 * singleton. Holding the bundle keeps a read open so that several callers overlap, and read counts
 * show whether they shared it. The counts and the checks for absent metadata need a repository
 * that starts each test with nothing loaded.
 */
#include "core/app_config.h"
#include "core/asset_bundle.h"
#include "core/data_errors.h"
#include "fake_asset_bundle.h"
#include "models/ai_library_metadata.h"
#include "models/zarqelin_book.h"
#include "services/zarqelin_catalog_repository.h"
#include "task_outcome.h"
#include "test_environment.h"

#include <QTest>

namespace {

using Json = nlohmann::ordered_json;
using Repository = ZarqelinCatalogRepository;
// Taken from the repository's own constant, so the fake bundle is filled under the very path the
// repository will ask for.
const QString kFigures = QString::fromLatin1(Repository::kMetadataAsset);

// Takes the bare file name without folder or extension: "03_KATALOG_USHUL_FIKIH" becomes
// "assets/data/03_KATALOG_USHUL_FIKIH.json".
QString asset(const char *file) { return QStringLiteral("assets/data/%1.json").arg(QLatin1String(file)); }

// Keeps the order in which the map hands out its entries, so comparing the result with a list
// checks order as well as content.
QStringList keysOf(const AiLibraryMetadataMap &map)
{
    QStringList keys;
    for (const auto &entry : map.entries())
        keys << entry.first;
    return keys;
}

// What a caller saw when its wait on the figures ended.
struct FiguresWait {
    bool failed = false;
    QString message;
    // Starts as true so that a wait which never took its reading cannot pass for one that saw the
    // load forgotten.
    bool loadStillKnown = true;
};

// Turns a failure into plain data, so the test can hold two of these tasks at once and inspect
// both results later. A QCoro task starts running when it is called, which means the request has
// already reached the repository by the time the caller gets the task back.
QCoro::Task<FiguresWait> waitForFigures()
{
    FiguresWait seen;
    try {
        co_await Repository::instance().loadAllMetadata();
    } catch (const std::exception &e) {
        seen.failed = true;
        seen.message = QString::fromUtf8(e.what());
    }
    // Read straight after the await, with no suspension in between, so it shows the repository's
    // state at the moment this caller was resumed. Asking later from the test body would not
    // reveal whether the load was cleared before or after the waiters were told.
    seen.loadStillKnown = Repository::instance().isLoadingMetadata();
    co_return seen;
}

} // namespace

class CatalogRepositoryTest : public QObject {
    Q_OBJECT
private slots:
    // An empty file column means that no catalogue is expected for the key. The rows cover exact
    // keys, keys that match after lower-casing and turning hyphens into underscores, aliases, and
    // prefix matches in both directions.
    void catalogueOfAModule_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("file");
        QTest::newRow("row") << "tasawwuf" << "14_KATALOG_TASAWWUF_DAN_ADZKAR";
        QTest::newRow("capitals and hyphen") << "Fiqh-Syafii" << "01_KATALOG_FIKIH_SYAFII";
        QTest::newRow("alias") << "fikih_vavezedaze" << "06_KATALOG_FIKIH_VAVEZEDAZE";
        QTest::newRow("alias after normalising") << "FIQH-HAMBALI" << "13_KATALOG_FIKIH_HANBALI";
        QTest::newRow("alias tasawuf") << "tasawuf" << "14_KATALOG_TASAWWUF_DAN_ADZKAR";
        // The prefix rule works both ways. "hadits_x" is longer than the row it finds, while
        // "fiqh" in the next case is shorter than the row it finds.
        QTest::newRow("prefix: key starts with a row") << "hadits_x" << "02_KATALOG_HADITS_DAN_SYARAH";
        QTest::newRow("prefix: first row starting with the key") << "fiqh" << "01_KATALOG_FIKIH_SYAFII";
        QTest::newRow("prefix in table order") << "a" << "18_KATALOG_AQIDAH_DAN_USHULUDDIN";
        // Any text starts with the empty string, so an empty key satisfies the prefix rule at once
        // and ends at the same file as "fiqh" instead of failing.
        QTest::newRow("empty key") << "" << "01_KATALOG_FIKIH_SYAFII";
        QTest::newRow("sub-assistant") << "nahwu_sharaf_tashrif" << "04_KATALOG_BAHASA_DAN_SASTRA_ARAB";
        QTest::newRow("no table knows it") << "lughah_nahwu" << "";
        // The leading space stays part of the key, which therefore matches no row, not even by
        // prefix.
        QTest::newRow("never trimmed") << " tafsir" << "";
    }
    void catalogueOfAModule()
    {
        QFETCH(QString, key);
        QFETCH(QString, file);
        const auto path = Repository::catalogAssetForModule(key);
        // An absent path becomes an empty string, so found and unfound keys go through one
        // comparison. The temporary Latin-1 bytes live until the end of the whole expression, by
        // which time `asset()` has built its own string from them.
        QCOMPARE(path.value_or(QString()), file.isEmpty() ? QString() : asset(file.toLatin1().constData()));
    }

    void unknownModuleFails()
    {
        TestEnvironment env;
        const auto outcome = awaitOutcome(Repository::instance().loadBooksForModule(QStringLiteral("Lughah-Nahwu")));
        QVERIFY(outcome.failedWith<InvalidArgumentError>());
        // The outcome stores the exception as a pointer, so it has to be thrown again before its
        // members can be read. The check above has already established the type, so the handler
        // below is sure to match.
        try {
            std::rethrow_exception(outcome.error);
        } catch (const InvalidArgumentError &e) {
            QCOMPARE(e.name(), QStringLiteral("moduleKey"));
            // The error carries the key as the caller wrote it, with capitals and hyphen, and not
            // the normalised form used for the lookup.
            QCOMPARE(e.value(), QStringLiteral("Lughah-Nahwu"));
            QCOMPARE(e.message(), QStringLiteral("No catalog registered"));
        }
    }

    // A row lists just the members it is about; members left out are not compared. An invalid
    // variant as the expected value means that the member must hold no value at all.
    void bookRecord_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QVariantMap>("expected");
        const QVariant none;
        QTest::newRow("arabic keys, trimmed")
            << R"({"id":3,"الكتاب":" الرسالة ","المؤلف":"الشافعي","القسم":"أصول الفقه","الاسم_المختصر":"الرسالة","المحقق_أو_المعتني":"أحمد محمد شاكر","الناشر":"مكتبة الحلبي","سنة_الطبع_والطبعة":"1358 هـ","عدد_الأجزاء":"1","عدد_الصفحات":"680","الإشراف":"x","نوع_الكتاب":"متن","تنبيه_الطبعة":"y","سنة_الوفاة":"204 هـ"})"
            << QVariantMap{{"id", 3}, {"title", "الرسالة"}, {"author", "الشافعي"}, {"section", "أصول الفقه"},
                           {"shortName", "الرسالة"}, {"editor", "أحمد محمد شاكر"}, {"publisher", "مكتبة الحلبي"},
                           {"edition", "1358 هـ"}, {"volumes", "1"}, {"pages", "680"}, {"supervision", "x"},
                           {"bookKind", "متن"}, {"editionWarning", "y"}, {"deathYearText", "204 هـ"}};
        QTest::newRow("english keys")
            << R"({"title":"Al-Mustashfa","author":"al-Ghazali","section":"Ushul","short_name":"Mustashfa","editor":"E","publisher":"P","edition":"1413","volumes":"2","pages":"900"})"
            << QVariantMap{{"title", "Al-Mustashfa"}, {"author", "al-Ghazali"}, {"section", "Ushul"},
                           {"shortName", "Mustashfa"}, {"editor", "E"}, {"publisher", "P"}, {"edition", "1413"},
                           {"volumes", "2"}, {"pages", "900"}};
        QTest::newRow("indonesian keys")
            << R"({"nama_kitab":"Al-Luma","pengarang":"asy-Syirazi","kategori":"Ushul","tahqiq":"T","penerbit":"P","cetakan":"C","jilid":"1","halaman":"150"})"
            << QVariantMap{{"title", "Al-Luma"}, {"author", "asy-Syirazi"}, {"section", "Ushul"}, {"editor", "T"},
                           {"publisher", "P"}, {"edition", "C"}, {"volumes", "1"}, {"pages", "150"}};
        // A null counts as absent, so the title comes from the next key in line. An empty text
        // counts as present, so the author stays empty although "author" holds a name.
        QTest::newRow("null falls to the next key, empty does not")
            << R"({"الكتاب":null,"title":"الأم","المؤلف":"","author":"الشافعي"})"
            << QVariantMap{{"title", "الأم"}, {"author", ""}};
        // The prefix goes together with both spaces behind it, leaving "Fath al-Bari" without a
        // leading blank.
        QTest::newRow("title prefix removed") << R"({"title":"ai  Fath al-Bari"})" << QVariantMap{{"title", "Fath al-Bari"}};
        QTest::newRow("numbers as text") << R"({"عدد_الأجزاء":8,"عدد_الصفحات":1200.5})"
                                         << QVariantMap{{"volumes", "8"}, {"pages", "1200.5"}};
        QTest::newRow("no id, no year") << R"({"الكتاب":"الأم"})" << QVariantMap{{"id", 0}, {"deathYearHijri", none}, {"section", ""}};
        QTest::newRow("id as text") << R"({"id":"12"})" << QVariantMap{{"id", 12}};
        // Real numbers are rounded with halves going away from zero: 2.5 gives 3, and -2.5 in the
        // next row gives -3.
        QTest::newRow("id real rounds half away") << R"({"id":2.5})" << QVariantMap{{"id", 3}};
        QTest::newRow("negative real rounds away") << R"({"id":-2.5})" << QVariantMap{{"id", -3}};
        // A text is read by its digits alone, so "-5" gives 5 and "1.234" gives 1234. This differs
        // from JSON numbers, which keep their sign.
        QTest::newRow("minus sign of a text is dropped") << R"({"id":"-5"})" << QVariantMap{{"id", 5}};
        QTest::newRow("grouped text") << R"({"id":"1.234"})" << QVariantMap{{"id", 1234}};
        // Arabic-Indic digits are not counted as digits, so nothing is left to read and the id
        // becomes 0.
        QTest::newRow("arabic-indic id") << R"({"id":"١٢"})" << QVariantMap{{"id", 0}};
        // Twenty nines exceed the largest signed 64-bit value, 9223372036854775807. The result is
        // 0, not a clamped or wrapped number.
        QTest::newRow("too long for 64 bits") << R"({"id":"99999999999999999999"})" << QVariantMap{{"id", 0}};
        QTest::newRow("death year with mark") << R"({"tahun_wafat":"505 هـ"})" << QVariantMap{{"deathYearHijri", 505}};
        QTest::newRow("death year integer") << R"({"tahun_wafat":676})" << QVariantMap{{"deathYearHijri", 676}};
        // With no countable digit the death year has no value, whereas an id in the same position
        // becomes 0. Code that reads the year must therefore handle its absence.
        QTest::newRow("death year arabic-indic") << R"({"tahun_wafat":"٥٠٥ هـ"})" << QVariantMap{{"deathYearHijri", none}};
        QTest::newRow("death year null") << R"({"tahun_wafat":null})" << QVariantMap{{"deathYearHijri", none}};
        QTest::newRow("death year real") << R"({"tahun_wafat":675.5})" << QVariantMap{{"deathYearHijri", 676}};
    }
    void bookRecord()
    {
        QFETCH(QString, json);
        QFETCH(QVariantMap, expected);
        const ZarqelinBook b = ZarqelinBook::fromJson(Json::parse(json.toStdString()));
        // The members are gathered under the names used in the rows. An absent death year becomes
        // an invalid variant, which keeps it distinct from a year of 0.
        const QVariantMap actual{
            {"id", b.id},
            {"deathYearHijri", b.deathYearHijri ? QVariant(*b.deathYearHijri) : QVariant()},
            {"title", b.title},           {"author", b.author},
            {"section", b.section},       {"shortName", b.shortName},
            {"editor", b.editor},         {"publisher", b.publisher},
            {"edition", b.edition},       {"volumes", b.volumes},
            {"pages", b.pages},           {"supervision", b.supervision},
            {"bookKind", b.bookKind},     {"editionWarning", b.editionWarning},
            {"deathYearText", b.deathYearText},
        };
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            const QVariant got = actual.value(it.key());
            // This case has to come before the text comparison, because an invalid variant
            // converts to an empty string and would look the same as an empty text.
            if (!it.value().isValid()) {
                QVERIFY2(!got.isValid(), qPrintable(it.key()));
                continue;
            }
            // Comparing as text lets a row write plain integers such as 12 without matching the
            // exact integer type of the record's member.
            QCOMPARE(got.toString(), it.value().toString());
        }
    }

    // Pins three separate reasons for a review, each with its neighbours: the mark in the editor,
    // a Hijri year from 1600 upwards, and more than 50000 pages. The other columns stay empty in
    // most rows so that a single cause decides the result.
    void metadataReview_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("edition");
        QTest::addColumn<QString>("pages");
        QTest::addColumn<bool>("review");
        const QString mark = QString::fromUtf16(ZarqelinBook::kOriginalEditionMark);
        QTest::newRow("plain record") << "أحمد محمد شاكر" << "1358 هـ" << "680" << false;
        QTest::newRow("original-edition mark") << "دار المعرفة - " + mark << "" << "" << true;
        QTest::newRow("hijri year 1600") << "" << "الطبعة الأولى 1600 هـ" << "" << true;
        QTest::newRow("hijri year 2010 without space") << "" << "2010هـ" << "" << true;
        QTest::newRow("hijri year 1599") << "" << "1599 هـ" << "" << false;
        // The number alone is not enough. 2010 is flagged in the row with the Hijri mark, but here
        // it carries the Gregorian one and passes.
        QTest::newRow("gregorian year") << "" << "2010 م" << "" << false;
        QTest::newRow("50000 pages") << "" << "" << "50000" << false;
        QTest::newRow("50001 pages") << "" << "" << "50001" << true;
        // Page counts are not read digit by digit as ids are: "50,001" gives 0 and so stays under
        // the limit, while an id of "1.234" gives 1234.
        QTest::newRow("grouped pages read as 0") << "" << "" << "50,001" << false;
        QTest::newRow("pages with a word read as 0") << "" << "" << "60000 صفحة" << false;
    }
    void metadataReview()
    {
        QFETCH(QString, editor);
        QFETCH(QString, edition);
        QFETCH(QString, pages);
        QFETCH(bool, review);
        ZarqelinBook b;
        b.editor = editor;
        b.edition = edition;
        b.pages = pages;
        QCOMPARE(b.needsMetadataReview(), review);
        // The editor field can hold a person or a remark on the edition, and the mark decides
        // which. With the mark, the whole text moves to the note and the editor's name is empty;
        // without it, the reverse holds. A non-empty editor therefore shows up in exactly one of
        // the two.
        const bool marked = editor.contains(QString::fromUtf16(ZarqelinBook::kOriginalEditionMark));
        QCOMPARE(b.editionNote(), marked ? editor : QString());
        QCOMPARE(b.editorName(), marked ? QString() : editor);
    }

    void localizedSection()
    {
        TestEnvironment env;
        ZarqelinBook b;
        b.section = QStringLiteral("الفقه المالكي");
        // One and the same book is asked under two languages, which shows that the translation is
        // picked at the time of the call and not stored when the section is set.
        AppConfig::localeNotifier().setValue(QStringLiteral("en"));
        QCOMPARE(b.localizedSection(), QStringLiteral("Maliki jurisprudence"));
        AppConfig::localeNotifier().setValue(QStringLiteral("id"));
        QCOMPARE(b.localizedSection(), QStringLiteral("Fikih Maliki"));
    }

    // A row carries either titles or an error, and an empty error means that decoding must
    // succeed. All the failing shapes share one message.
    void bookLists_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("error");
        const QString shape = QStringLiteral("Catalog must contain a list of book records");
        QTest::newRow("array, three key sets") << "catalog/research_books.json"
                                               << QStringList{"الرسالة", "Al-Mustashfa", "Al-Luma' fi Ushul al-Fiqh"} << "";
        QTest::newRow("kitab") << "catalog/cards_kitab.json" << QStringList{"صحيح البخاري", "فتح الباري شرح صحيح البخاري"} << "";
        // A null "kitab" lets the decoder go on to "books", but a "kitab" of the wrong type, as in
        // the next row, is an error and not a reason to look further.
        QTest::newRow("books when kitab is null") << "catalog/cards_books.json" << QStringList{"المغني"} << "";
        QTest::newRow("kitab is a text") << "catalog/kitab_not_a_list.json" << QStringList{} << shape;
        // One wrong element fails the whole list; the good records around it are not returned.
        QTest::newRow("an element is not an object") << "catalog/cards_array.json" << QStringList{} << shape;
        QTest::newRow("root is a number") << "catalog/root_number.json" << QStringList{} << shape;
        QTest::newRow("entry form") << "catalog/entries.json" << QStringList{} << shape;
    }
    void bookLists()
    {
        QFETCH(QString, fixture);
        QFETCH(QStringList, titles);
        QFETCH(QString, error);
        try {
            QStringList got;
            for (const ZarqelinBook &b : ZarqelinBook::decodeList(FakeAssetBundle::fixture(fixture)))
                got << b.title;
            // Reached when decoding succeeded, so a row that expects an error fails here. In the
            // opposite case the handler below compares the thrown message with an empty text,
            // which fails a row that expected titles.
            QVERIFY2(error.isEmpty(), "decoded a list that should fail");
            QCOMPARE(got, titles);
        } catch (const FormatError &e) {
            QCOMPARE(e.message(), error);
        }
    }

    // The three keys used here differ but lead to the same file, so the test shows that books are
    // remembered by path and not by module key.
    void booksOfAModuleAreReadOnce()
    {
        TestEnvironment env;
        FakeAssetBundle assets;
        const QString path = asset("03_KATALOG_USHUL_FIKIH");
        assets.putFixture(path, QStringLiteral("catalog/research_books.json"));
        // Has to come before the first request. With the read held open, the second request
        // arrives while the first is still waiting, which is the case where a second read could
        // slip in.
        assets.hold();
        auto &repository = Repository::instance();
        auto a = captureOutcome(repository.loadBooksForModule(QStringLiteral("ushul_fiqh")));
        auto b = captureOutcome(repository.loadBooksForModule(QStringLiteral("usul-maqashid")));
        // A read is counted when it is asked for, not when it finishes, so the count can be
        // checked while the bundle is still held.
        QCOMPARE(assets.reads(path), 1);
        assets.release();
        const auto first = awaitTask(std::move(a));
        const auto second = awaitTask(std::move(b));
        QCOMPARE(first.value->size(), 3);
        // Equal addresses prove that both callers share one list, where equal content would also
        // fit two separate decodes. `constData()` is used because it does not make the implicitly
        // shared list detach and copy itself.
        QVERIFY(second.value->constData() == first.value->constData());
        // Later calls under a third key are answered from memory, so the read count below is still
        // 1.
        for (int i = 0; i < 2; ++i) {
            const auto later = awaitOutcome(repository.loadBooksForModule(QStringLiteral("qawaid_fiqhiyyah")));
            QCOMPARE(later.value->size(), 3);
        }
        QCOMPARE(assets.reads(path), 1);
    }

    // Goes through a malformed file, a missing file and a good file under the same path. Neither
    // failure may be remembered, or the module would stay broken until a restart.
    void failedBookReadIsForgotten()
    {
        TestEnvironment env;
        FakeAssetBundle assets;
        const QString path = asset("12_KATALOG_FIKIH_MALIKI");
        assets.putFixture(path, QStringLiteral("catalog/kitab_not_a_list.json"));
        auto &repository = Repository::instance();
        const auto bad = awaitOutcome(repository.loadBooksForModule(QStringLiteral("fiqh_maliki")));
        QVERIFY(bad.failedWith<FormatError>());
        QVERIFY(!repository.cachedBooks(path));

        assets.markMissing(path);
        const auto missing = awaitOutcome(repository.loadBooksForModule(QStringLiteral("fiqh_maliki")));
        QVERIFY(missing.failedWith<AssetError>());

        assets.putFixture(path, QStringLiteral("catalog/cards_books.json"));
        // Uses another key that resolves to the same path, so the recovery belongs to the file and
        // not to the key that failed before.
        const auto good = awaitOutcome(repository.loadBooksForModule(QStringLiteral("fiqh_maliki_muhaqqiq")));
        QCOMPARE(good.value->size(), 1);
        // One read for each attempt: malformed, missing and good. A request for a missing asset
        // counts as well.
        QCOMPARE(assets.reads(path), 3);
    }

    void figuresFile()
    {
        TestEnvironment env;
        FakeAssetBundle assets;
        assets.putFixture(kFigures, QStringLiteral("catalog/figures.json"));
        const auto outcome = awaitOutcome(Repository::instance().loadAllMetadata());
        QVERIFY(!outcome.failed());
        const AiLibraryMetadataMap &map = *outcome.value;
        // The test ends here if a key is missing, so the lookups below can dereference what they
        // find. The extra parentheses keep the commas of the braced list from being taken as
        // separators between macro arguments.
        QCOMPARE(keysOf(map), (QStringList{"fiqh_syafii", "tarikh_sirah", "bahasa_arab", "thabaqat_tarajim"}));

        // Compared as a whole record, so members not set here are expected at their defaults as
        // far as the equality operator looks at them.
        AiLibraryMetadata syafii;
        syafii.moduleId = QStringLiteral("fiqh_syafii");
        syafii.displayName = QStringLiteral("Fikih Syafi'i");
        syafii.arabicName = QStringLiteral("الفقه الشافعي");
        syafii.totalBooks = 3;
        syafii.totalVolumes = QStringLiteral("29 jilid");
        syafii.totalPages = 9000;
        QCOMPARE(*map.find(QStringLiteral("fiqh_syafii")), syafii);

        const AiLibraryMetadata &tarikh = *map.find(QStringLiteral("tarikh_sirah"));
        QCOMPARE(tarikh.displayName, QStringLiteral("Sejarah & Sirah")); // "nama" when no display name
        QCOMPARE(tarikh.arabicName, QString());
        QCOMPARE(tarikh.totalBooks, 3);                                  // 2.5 rounded away from zero
        QCOMPARE(tarikh.totalVolumes, QStringLiteral("10+ jilid"));
        QCOMPARE(tarikh.totalPages, 3200);                               // "3.200": digits only
        QCOMPARE(tarikh.totalLectures, std::optional<qint64>());         // null: none

        const AiLibraryMetadata &arabic = *map.find(QStringLiteral("bahasa_arab"));
        QCOMPARE(arabic.totalBooks, 1234);
        QCOMPARE(arabic.totalPages, 450); // null physical pages fall to "total_halaman"
        // A count of 0 is a value in its own right and stays apart from the missing count that a
        // null gives.
        QCOMPARE(arabic.totalLectures, std::optional<qint64>(0));

        const AiLibraryMetadata &rijal = *map.find(QStringLiteral("thabaqat_tarajim"));
        QCOMPARE(rijal.totalBooks, -7);                               // an integer is taken unchanged
        QCOMPARE(rijal.totalPages, 0);                                // Arabic-Indic digits do not count
        QCOMPARE(rijal.totalLectures, std::optional<qint64>(12));
        QCOMPARE(rijal.totalVolumes, QString());
    }

    void figuresOfTheWrongShape_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("root array") << "catalog/figures_array.json";
        QTest::newRow("member is a number") << "catalog/figures_member_number.json";
    }
    void figuresOfTheWrongShape()
    {
        QFETCH(QString, fixture);
        TestEnvironment env;
        FakeAssetBundle assets;
        assets.putFixture(kFigures, fixture);
        const auto outcome = awaitOutcome(Repository::instance().loadAllMetadata());
        QVERIFY(outcome.failedWith<FormatError>());
        QCOMPARE(outcome.message, QStringLiteral("Invalid library metadata"));
        // A file of the wrong shape leaves nothing behind, not even the members that could be
        // read, so a later call does not take a partial map for a finished load.
        QVERIFY(!Repository::instance().metadata());
    }

    // An empty object is a valid file. Loading succeeds with an empty map, and a lookup then
    // succeeds without finding anything, even for an empty key.
    void emptyFiguresFile()
    {
        TestEnvironment env;
        FakeAssetBundle assets;
        assets.putFixture(kFigures, QStringLiteral("catalog/figures_empty.json"));
        auto &repository = Repository::instance();
        QVERIFY(awaitOutcome(repository.loadAllMetadata()).value->isEmpty());
        for (const char *key : {"fiqh_syafii", "tarikh", ""}) {
            const auto found = awaitOutcome(repository.getMetadataForModule(QString::fromLatin1(key)));
            QVERIFY(!found.failed());
            // There are two layers here: the outcome holds the result of the task, and that result
            // is itself an optional that is empty when no entry fits.
            QVERIFY2(!found.value->has_value(), key);
        }
    }

    void oneSharedFiguresLoad()
    {
        TestEnvironment env;
        FakeAssetBundle assets;
        assets.putFixture(kFigures, QStringLiteral("catalog/figures.json"));
        assets.hold();
        auto &repository = Repository::instance();
        // All three requests start while the bundle is held. The middle one asks for a single
        // module, yet it joins the same load of the full file, so a single read serves them all.
        auto a = captureOutcome(repository.loadAllMetadata());
        auto b = captureOutcome(repository.getMetadataForModule(QStringLiteral("tarikh")));
        auto c = captureOutcome(repository.loadAllMetadata());
        QVERIFY(repository.isLoadingMetadata());
        QCOMPARE(assets.reads(kFigures), 1);
        assets.release();
        const auto first = awaitTask(std::move(a));
        const auto tarikh = awaitTask(std::move(b));
        const auto third = awaitTask(std::move(c));
        QCOMPARE(keysOf(*first.value).size(), 4);
        QCOMPARE(*third.value, *first.value);
        QCOMPARE((*tarikh.value)->moduleId, QStringLiteral("tarikh_sirah"));
        QVERIFY(repository.metadata().has_value());

        for (int i = 0; i < 2; ++i)
            QCOMPARE(*awaitOutcome(repository.loadAllMetadata()).value, *first.value);
        QCOMPARE(assets.reads(kFigures), 1);
    }

    // Two callers wait on one failing load. Both must receive the failure, and the load must be
    // cleared before either resumes, so that a caller who retries at once starts a new read
    // instead of joining the failed one.
    void failedFiguresLoadIsForgotten()
    {
        TestEnvironment env;
        FakeAssetBundle assets;
        assets.markMissing(kFigures);
        assets.hold();
        auto a = waitForFigures();
        auto b = waitForFigures();
        QCOMPARE(assets.reads(kFigures), 1);
        assets.release();
        const FiguresWait first = awaitTask(std::move(a));
        const FiguresWait second = awaitTask(std::move(b));
        QVERIFY(first.failed && second.failed);
        QCOMPARE(second.message, first.message);
        // The load was forgotten before any caller heard of its failure.
        QVERIFY(!first.loadStillKnown);
        QVERIFY(!second.loadStillKnown);
        QVERIFY(!Repository::instance().metadata());

        assets.putFixture(kFigures, QStringLiteral("catalog/figures.json"));
        const FiguresWait retry = awaitTask(waitForFigures());
        QVERIFY(!retry.failed);
        // One read was shared by the two failed waits and one belongs to the retry.
        QCOMPARE(assets.reads(kFigures), 2);
    }

    // The rows follow the ways a key can find its entry: as it stands, normalised, by containing
    // an entry's key, by being contained in an entry's module id, and through an alias. The last
    // row shows that an unmatched key gives an empty result and not an error.
    void figuresOfAModule_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("found");
        QTest::newRow("exact") << "catalog/figures.json" << "fiqh_syafii" << "fiqh_syafii";
        QTest::newRow("normalised") << "catalog/figures.json" << "Fiqh-Syafii" << "fiqh_syafii";
        QTest::newRow("key contains an entry's key") << "catalog/figures.json" << "fiqh_syafii_muhaqqiq" << "fiqh_syafii";
        QTest::newRow("module id contains the key") << "catalog/figures.json" << "tarikh" << "tarikh_sirah";
        // The map key "bahasa_arab" does not contain "lughah", so this entry can be reached
        // through its module id.
        QTest::newRow("module id, not the map key") << "catalog/figures.json" << "lughah" << "bahasa_arab";
        QTest::newRow("alias") << "catalog/figures.json" << "nahwu_sharaf" << "bahasa_arab";
        QTest::newRow("alias after normalising") << "catalog/figures.json" << "Thabaqat-Rijal" << "thabaqat_tarajim";
        QTest::newRow("nothing fits") << "catalog/figures.json" << "hadits" << "";
    }
    void figuresOfAModule()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, key);
        QFETCH(QString, found);
        TestEnvironment env;
        FakeAssetBundle assets;
        assets.putFixture(kFigures, fixture);
        const auto outcome = awaitOutcome(Repository::instance().getMetadataForModule(key));
        QVERIFY(!outcome.failed());
        // Asking for one module loads the complete map, so it is available here without a separate
        // load.
        const AiLibraryMetadataMap map = *Repository::instance().metadata();
        if (found.isEmpty())
            QVERIFY(!outcome.value->has_value());
        else
            QCOMPARE(**outcome.value, *map.find(found));
    }

    void tarikhThroughTheAliasWhenTheModuleIdSaysNothing()
    {
        TestEnvironment env;
        FakeAssetBundle assets;
        // The module id "sirah" does not contain "tarikh", so the containment rule finds nothing
        // and the alias to "tarikh_sirah" has to supply the entry. With the common fixture the
        // module id would answer first.
        assets.put(kFigures, R"({"tarikh_sirah":{"id_modul":"sirah","total_kitab":5}})");
        const auto outcome = awaitOutcome(Repository::instance().getMetadataForModule(QStringLiteral("tarikh")));
        QCOMPARE((*outcome.value)->totalBooks, 5);
    }

    // The exact lookup works on a map passed in, so no environment or asset is needed. It tries
    // the key's own entry and then its alias: 40 comes from "bahasa_arab" until "nahwu_sharaf" has
    // an entry of its own, which then gives 7.
    void exactFigures()
    {
        AiLibraryMetadataMap map;
        AiLibraryMetadata arabic;
        arabic.totalBooks = 40;
        map.insert(QStringLiteral("bahasa_arab"), arabic);
        AiLibraryMetadata nahwu;
        nahwu.totalBooks = 7;
        QCOMPARE(Repository::exactMetadata(map, QStringLiteral("nahwu_sharaf"))->totalBooks, 40);
        map.insert(QStringLiteral("nahwu_sharaf"), nahwu);
        QCOMPARE(Repository::exactMetadata(map, QStringLiteral("nahwu_sharaf"))->totalBooks, 7); // own entry first
        // Contains the key of an existing entry, which is not enough here because the exact lookup
        // does not use the containment rule.
        QVERIFY(!Repository::exactMetadata(map, QStringLiteral("Nahwu_Sharaf_Muerib")));
        QVERIFY(!Repository::exactMetadata(map, QStringLiteral("tarikh")));
    }
};

// The test class is declared in a source file, so the generated moc file is included after it;
// without that the class would have no meta-object code to link.
QTEST_MAIN(CatalogRepositoryTest)
#include "catalog_repository_test.moc"
