// The research library: filtering, counts and citation of its books, the
// library page and book card, and the loader that opens them.
#include "base/detached.h"
#include "core/app_config.h"
#include "core/design/zq_button.h"
#include "core/design/zq_text.h"
#include "core/design/zq_text_field.h"
#include "core/navigator.h"
#include "coro_test.h"
#include "fake_asset_bundle.h"
#include "layout_check.h"
#include "models/agent_model.h"
#include "models/zarqelin_book.h"
#include "screens/research_library_loader.h"
#include "screens/zarqelin_book_detail_page.h"
#include "screens/zarqelin_book_library_page.h"
#include "services/telemetry_service.h"
#include "services/zarqelin_catalog_repository.h"
#include "test_environment.h"
#include "widgets/catalog/book_card_list.h"
#include "widgets/catalog/catalog_app_bar.h"
#include "widgets/round_icon_button.h"
#include "widgets/zq_chip.h"
#include "widgets/catalog/library_book_index.h"
#include "widgets/catalog/library_book_texts.h"

#include <QPointer>
#include <QTest>

namespace {
using Json = nlohmann::ordered_json;

// Taken from the repository's own constant, so the fake file sits under the key the repository
// reads and assets.reads(kFigures) counts those reads.
const QString kFigures = QString::fromLatin1(ZarqelinCatalogRepository::kMetadataAsset);
// Spelled out here, so it has to match the path the loader asks for when the module is
// fiqh_syafii; otherwise the served books are not found and the loader ends in the failed state.
const QString kSyafii = QStringLiteral("assets/data/01_KATALOG_FIKIH_SYAFII.json");

// Sets just the fields that searching, sorting and filtering depend on. Volumes and section
// default to null strings, and the remaining fields keep the defaults of ZarqelinBook, so a test
// sets by hand whatever else it needs.
ZarqelinBook book(qint64 id, QString title, QString author, QString volumes = {}, QString section = {})
{
    ZarqelinBook b;
    b.id = id;
    b.title = std::move(title);
    b.author = std::move(author);
    b.volumes = std::move(volumes);
    b.section = std::move(section);
    return b;
}

// The expected counts and orders below depend on these four books. Their volume texts cover the
// cases: "12" is several, "1" is one, "-" is several, and the empty one is neither, so the last
// book shows only when no volume filter is set. Two books share each section, and the list is
// deliberately not in title order, so a sort that does nothing is noticed.
QList<ZarqelinBook> shelf()
{
    return {
        book(1, QStringLiteral("روضة الطالبين"), QStringLiteral("النووي"), QStringLiteral("12"), QStringLiteral("الفقه الشافعي")),
        book(2, QStringLiteral("الأم"), QStringLiteral("الشافعي"), QStringLiteral("1"), QStringLiteral("الفقه الشافعي")),
        book(3, QStringLiteral("فتاوى ابن حجر"), QStringLiteral("ابن حجر الهيتمي"), QStringLiteral("-"), QStringLiteral("الفتاوى")),
        book(4, QStringLiteral("بغية المسترشدين"), QStringLiteral("باعلوي"), QString(), QStringLiteral("الفتاوى")),
    };
}

// The entries of shown are positions in index.books(), not book ids. Turning them into titles
// makes a failed comparison name the books.
QStringList titlesOf(const LibraryBookIndex &index, const QList<int> &shown)
{
    QStringList out;
    for (int i : shown)
        out << index.books().at(i).title;
    return out;
}

// A figures file with one module, and a catalogue file of the given books.
void serveLibrary(FakeAssetBundle &assets, const QString &catalogue, int books)
{
    // Nested pairs whose first item is a string become JSON objects, so this is one object keyed
    // by module id. The loader test later looks up the same fiqh_syafii key in the repository's
    // figures.
    Json figures = {{"fiqh_syafii",
                     {{"id_modul", "fiqh_syafii"}, {"nama_tampilan", "Fikih Syafi'i"}, {"nama_arab", "الفقه الشافعي"},
                      {"total_kitab", books}}}};
    assets.put(kFigures, QByteArray::fromStdString(figures.dump()));
    // Made an array explicitly, so that zero books would give "[]" and not "null".
    Json list = Json::array();
    // Ids start at 1 and the death year follows the id: with 3 books the ids are 1 to 3 and the
    // years 601 to 603.
    for (int i = 1; i <= books; ++i)
        list.push_back({{"id", i}, {"الكتاب", "كتاب رقم " + std::to_string(i)}, {"المؤلف", "مؤلف"}, {"tahun_wafat", 600 + i}});
    assets.put(catalogue, QByteArray::fromStdString(list.dump()));
}

// Only the id varies; both titles name the Syafi'i module whatever the id is. A test that passes
// fiqh_hanafi and gets that key back therefore shows that the key comes from agentId and not from
// a title.
AgentModel agentWithId(const QString &id)
{
    AgentModel agent;
    agent.agentId = id;
    agent.storedTitle = QStringLiteral("Fikih Syafi'i");
    agent.titleArabic = QStringLiteral("الفقه الشافعي");
    return agent;
}
} // namespace

// Each test with a table has a _data slot that Qt Test runs first; QFETCH then reads the columns
// of the current row by name, so the names and types in both must agree. Tests of plain text and
// number functions call them directly, while those that need an index, a page or a loader first
// create a TestEnvironment of their own.
class ResearchLibraryTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and before each row of a table. The language is
    // shared by the whole process and some tests switch it to English: the first row of
    // loaderFails ends that way, and the second row expects the Indonesian message again.
    void init() { AppConfig::localeNotifier().setValue(QStringLiteral("id")); }

    void volumeKinds_data();
    void volumeKinds();
    void filtersAndSorts_data();
    void filtersAndSorts();
    void searchFindsTheSectionLabelOfTheInterfaceLanguage();
    void countText_data();
    void countText();
    void citation_data();
    void citation();
    void editionRowsAndFigures();
    void resolveTitle_data();
    void resolveTitle();
    void layoutMath();
    void cardGridByTextScale_data();
    void cardGridByTextScale();

    void pageShowsFilterCountsAndEmptyState();
    void secondTapWhileACardOpensOpensNothing();
    void libraryPageHoldsItsLayout();
    void bookCardHoldsItsLayout();

    void loaderOpensTheSyafiiLibraryWithoutAnAssistant();
    void loaderFails_data();
    void loaderFails();
    void showResearchLibraryPushesAPage();
};

// The two columns are separate answers, not opposites. No text may be both, but the last three
// rows are neither, and such books drop out of both volume filters.
void ResearchLibraryTest::volumeKinds_data()
{
    QTest::addColumn<QString>("volumes");
    QTest::addColumn<bool>("single");
    QTest::addColumn<bool>("multi");
    QTest::newRow("1") << "1" << true << false;
    // The phrase is followed by more words and has capitals, so it has to be found inside the text
    // regardless of case.
    QTest::newRow("jilid tunggal in any case") << "Jilid Tunggal (cetak ulang)" << true << false;
    QTest::newRow("2") << "2" << false << true;
    // "4+" does not convert to a whole number, so a plain number test would miss it.
    QTest::newRow("4+") << "4+" << false << true;
    QTest::newRow("a range") << "1-3" << false << true;
    QTest::newRow("padded number") << " 12 " << false << true;
    QTest::newRow("a lone dash") << "-" << false << true;
    QTest::newRow("a dash with spaces") << "  -  " << false << true;
    // Any dash counts, even one that merely separates words; the row fixes this broad rule on
    // purpose.
    QTest::newRow("a dash in words") << "lihat keterangan - cetakan lama" << false << true;
    QTest::newRow("empty") << "" << false << false;
    QTest::newRow("Arabic words") << "مجلد واحد" << false << false;
    // The same number in ASCII digits, " 12 " above, counts as several volumes. Arabic-Indic
    // digits are not read as a number here, although the pages write their own figures with them.
    QTest::newRow("Arabic-Indic digits") << "١٢" << false << false;
}

void ResearchLibraryTest::volumeKinds()
{
    QFETCH(QString, volumes);
    QFETCH(bool, single);
    QFETCH(bool, multi);
    QCOMPARE(LibraryBookIndex::isSingleVolume(volumes), single);
    QCOMPARE(LibraryBookIndex::isMultiVolume(volumes), multi);
}

// Expected titles are listed in display order, so each row checks the selection and the sort
// together.
void ResearchLibraryTest::filtersAndSorts_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<LibraryVolumeFilter>("filter");
    QTest::addColumn<LibraryBookSort>("sort");
    QTest::addColumn<QStringList>("titles");
    const QString umm = QStringLiteral("الأم");
    const QString bughyah = QStringLiteral("بغية المسترشدين");
    const QString rawdah = QStringLiteral("روضة الطالبين");
    const QString fatawa = QStringLiteral("فتاوى ابن حجر");
    const auto all = LibraryVolumeFilter::all;
    const auto byTitle = LibraryBookSort::title;
    // A "-" anywhere counts as several volumes, the fatawa's lone one too.
    QTest::newRow("several volumes") << QString() << LibraryVolumeFilter::multiVolume << byTitle
                                     << QStringList{rawdah, fatawa};
    // Only the book with "1" is left. The one with an empty volume text is missing here and from
    // the row above.
    QTest::newRow("one volume") << QString() << LibraryVolumeFilter::singleVolume << byTitle << QStringList{umm};
    // Titles compare by their code units: alif with hamza (U+0623) before plain alif (U+0627).
    QTest::newRow("by title") << QString() << all << byTitle << QStringList{umm, bughyah, rawdah, fatawa};
    // The article is not skipped: the second letter decides between ابن and the names that begin
    // with ال, and ب (U+0628) comes before ل (U+0644). الشافعي then precedes النووي by its third
    // letter, and باعلوي comes last because it starts with ب.
    QTest::newRow("by author as stored") << QString() << all << LibraryBookSort::author
                                         << QStringList{fatawa, umm, rawdah, bughyah};
    // Books without a whole volume count sort first, as zero; equal ones keep their order.
    QTest::newRow("by volumes") << QString() << all << LibraryBookSort::volumes << QStringList{fatawa, bughyah, umm, rawdah};
    // A query of nothing but spaces is no query, so the result equals the row by title.
    QTest::newRow("a query of spaces") << QStringLiteral("   ") << all << byTitle << QStringList{umm, bughyah, rawdah, fatawa};
    // The stored title has alif with hamza and the query plain alif, so both have to be brought to
    // one form before they are compared.
    QTest::newRow("title without the hamza") << QStringLiteral("الام") << all << byTitle << QStringList{umm};
    QTest::newRow("author") << QStringLiteral("الهيتمي") << all << byTitle << QStringList{fatawa};
    // Query and filter must both hold. The section matches the first two books, and the filter
    // then removes الأم, which has one volume.
    QTest::newRow("section and volumes") << QStringLiteral("الفقه") << LibraryVolumeFilter::multiVolume << byTitle
                                         << QStringList{rawdah};
    QTest::newRow("nothing found") << QStringLiteral("المجموع") << all << byTitle << QStringList();
}

void ResearchLibraryTest::filtersAndSorts()
{
    QFETCH(QString, query);
    QFETCH(LibraryVolumeFilter, filter);
    QFETCH(LibraryBookSort, sort);
    QFETCH(QStringList, titles);
    TestEnvironment env;
    const LibraryBookIndex index(shelf());
    // shown() returns positions in the order of display, so the comparison is sensitive to order.
    QCOMPARE(titlesOf(index, index.shown(query, filter, sort)), titles);
}

// The shelf stores its sections in Arabic, so these Latin queries can match only through the
// translated section label.
void ResearchLibraryTest::searchFindsTheSectionLabelOfTheInterfaceLanguage()
{
    TestEnvironment env;
    LibraryBookIndex index(shelf());
    QCOMPARE(index.shown(QStringLiteral("fikih syafi"), LibraryVolumeFilter::all, LibraryBookSort::title).size(), 2);
    // No hits before the switch, which ties the two hits below to the change of language.
    QCOMPARE(index.shown(QStringLiteral("legal opinions"), LibraryVolumeFilter::all, LibraryBookSort::title).size(), 0);
    AppConfig::localeNotifier().setValue(QStringLiteral("en"));
    // The index is told about the new language explicitly. The same query then goes from 0 hits to
    // 2, the two books in the الفتاوى section.
    index.refreshLanguage();
    QCOMPARE(index.shown(QStringLiteral("legal opinions"), LibraryVolumeFilter::all, LibraryBookSort::title).size(), 2);
}

// Numbers are expected in Arabic-Indic digits with the Arabic thousands separator, so 1234 becomes
// ١٬٢٣٤. A narrowed list has its own wording, with both the shown count and the total.
void ResearchLibraryTest::countText_data()
{
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("total");
    QTest::addColumn<bool>("narrowed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("whole library") << 88 << 88 << false << QStringLiteral("عدد الكتب: ٨٨");
    QTest::newRow("thousands are grouped") << 1234 << 1234 << false << QStringLiteral("عدد الكتب: ١٬٢٣٤");
    QTest::newRow("narrowed") << 3 << 1234 << true << QStringLiteral("الكتب المعروضة: ٣ من ١٬٢٣٤");
    // Zero is written out as ٠; the narrowed wording stays even when no book is left.
    QTest::newRow("nothing left") << 0 << 40 << true << QStringLiteral("الكتب المعروضة: ٠ من ٤٠");
}

void ResearchLibraryTest::countText()
{
    QFETCH(int, shown);
    QFETCH(int, total);
    QFETCH(bool, narrowed);
    QFETCH(QString, expected);
    QCOMPARE(ZarqelinBookLibraryPage::countText(shown, total, narrowed), expected);
}

// The expected texts fix which lines may disappear. Editor, publisher and edition keep their line
// and say "not stated" when empty; supervision, volumes and pages are left out; the subject line
// stays even with nothing after its colon.
void ResearchLibraryTest::citation_data()
{
    QTest::addColumn<ZarqelinBook>("book");
    QTest::addColumn<QString>("expected");

    ZarqelinBook bare = book(5, QStringLiteral("الأم"), QStringLiteral("الشافعي"));
    QTest::newRow("nothing but title and author")
        << bare
        << QStringLiteral("الكتاب: الأم\nالمؤلف: الشافعي\nالمحقق: غير مذكور في المصدر\nالناشر: غير مذكور في المصدر\n"
                          "الطبعة: غير مذكور في المصدر\nالعلم: ");

    // The author text already carries the death year that is also set as a number below. The
    // citation must show it once, with its digits converted: (ت ٦٧٦ هـ).
    ZarqelinBook full = book(6, QStringLiteral("المجموع شرح المهذب"), QStringLiteral("يحيى بن شرف النووي (ت 676 هـ)"),
                             QStringLiteral("23"), QStringLiteral("الفقه الشافعي"));
    full.deathYearHijri = 676;
    full.editor = QStringLiteral("محمد نجيب المطيعي");
    full.supervision = QStringLiteral("لجنة من العلماء");
    full.publisher = QStringLiteral("دار الفكر");
    // The citation copies the edition as it is, so 1417 keeps its ASCII digits while the volumes,
    // pages and death year are converted. The edition row of the book card, tested in
    // editionRowsAndFigures, does convert them.
    full.edition = QStringLiteral("1417 هـ");
    full.pages = QStringLiteral("12000");
    QTest::newRow("every field")
        << full
        << QStringLiteral("الكتاب: المجموع شرح المهذب\nالمؤلف: يحيى بن شرف النووي (ت ٦٧٦ هـ)\nالمحقق: محمد نجيب المطيعي\n"
                          "الإشراف: لجنة من العلماء\nالناشر: دار الفكر\nالطبعة: 1417 هـ\n"
                          "المجلدات: ٢٣ · الصفحات: ١٢٬٠٠٠\nالعلم: الفقه الشافعي");

    ZarqelinBook marked = book(7, QStringLiteral("التنبيه"), QStringLiteral("الشيرازي"), QString(), QStringLiteral("الفقه الشافعي"));
    // This text describes the edition although it sits in the editor field, so the citation treats
    // the editor as not stated.
    marked.editor = QStringLiteral("طبعة أصلية معتمدة");
    marked.publisher = QStringLiteral("غير متوفر في المصدر");
    // With no numeric year set, the free text goes into the brackets after the author. Its digits
    // are converted, but no ت is put in front.
    marked.deathYearText = QStringLiteral("نحو 476 هـ تقريبًا");
    // Pages without volumes: the line holds the pages alone, with no separator dot before them.
    marked.pages = QStringLiteral("350");
    QTest::newRow("edition mark is no editor, a missing mark no publisher, free death text")
        << marked
        << QStringLiteral("الكتاب: التنبيه\nالمؤلف: الشيرازي (نحو ٤٧٦ هـ تقريبًا)\nالمحقق: غير مذكور في المصدر\n"
                          "الناشر: غير مذكور في المصدر\nالطبعة: غير مذكور في المصدر\nالصفحات: ٣٥٠\nالعلم: الفقه الشافعي");
}

void ResearchLibraryTest::citation()
{
    // This local variable hides the helper function book() for the rest of the test.
    QFETCH(ZarqelinBook, book);
    QFETCH(QString, expected);
    QCOMPARE(LibraryBookTexts::citation(book), expected);
    // The clipboard text must be the citation plus one tag line, so the same expected text serves
    // both checks.
    QCOMPARE(LibraryBookTexts::clipboardText(book), expected + QStringLiteral("\n[Zarqelin]"));
}

void ResearchLibraryTest::editionRowsAndFigures()
{
    TestEnvironment env;
    const ZarqelinBook bare = book(5, QStringLiteral("الأم"), QStringLiteral("الشافعي"));
    // Figures that are absent give no entry at all, whereas the edition rows below remain and say
    // that nothing is stated.
    QVERIFY(ZarqelinBookDetailPage::statsFor(bare).isEmpty());
    const QList<BookFact> rows = ZarqelinBookDetailPage::editionFacts(bare);
    QCOMPARE(rows.size(), 3);
    for (const BookFact &row : rows)
        QCOMPARE(row.value, QString::fromUtf16(LibraryBookTexts::kNotStated));

    ZarqelinBook rich = book(6, QStringLiteral("المجموع"), QStringLiteral("النووي"), QStringLiteral("23"));
    rich.deathYearHijri = 676;
    rich.pages = QStringLiteral("12000");
    rich.edition = QStringLiteral("الطبعة 2، 1417 هـ");
    rich.bookKind = QStringLiteral("شرح");
    // The edition mark has to move: the editor row reads "not stated", and the mark itself appears
    // in the notice row at the end.
    rich.editor = QStringLiteral("طبعة أصلية معتمدة");
    // The order is fixed as volumes, pages, death year. Pages are grouped, so 12000 becomes
    // ١٢٬٠٠٠. The extra parentheses keep the commas of the list from splitting the macro's
    // arguments.
    QCOMPARE(ZarqelinBookDetailPage::statsFor(rich),
             (QList<BookStat>{{QStringLiteral("layers_outlined"), QStringLiteral("المجلدات"), QStringLiteral("٢٣")},
                              {QStringLiteral("description_outlined"), QStringLiteral("الصفحات"), QStringLiteral("١٢٬٠٠٠")},
                              {QStringLiteral("history_edu_rounded"), QStringLiteral("الوفاة"), QStringLiteral("٦٧٦ هـ")}}));
    QStringList labels, values;
    for (const BookFact &row : ZarqelinBookDetailPage::editionFacts(rich)) {
        labels << row.label;
        values << row.value;
    }
    // Checking all five labels first also protects the lookups by position below: a failed
    // QCOMPARE returns before at(4) could go past the end.
    QCOMPARE(labels, (QStringList{QStringLiteral("المحقق"), QStringLiteral("الناشر"), QStringLiteral("الطبعة"),
                                  QStringLiteral("نوع الكتاب"), QStringLiteral("تنبيه")}));
    QCOMPARE(values.at(0), QString::fromUtf16(LibraryBookTexts::kNotStated));
    QCOMPARE(values.at(2), QStringLiteral("الطبعة ٢، ١٤١٧ هـ"));
    QCOMPARE(values.at(4), QStringLiteral("طبعة أصلية معتمدة"));
}

// The order of choice is the figures' Arabic name, then the given title if it is Arabic, then a
// general Arabic heading.
void ResearchLibraryTest::resolveTitle_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("arabicName");
    QTest::addColumn<bool>("hasFigures");
    QTest::addColumn<QString>("expected");
    QTest::newRow("the module's Arabic name wins") << "AI Fikih Syafi'i" << "الفقه الشافعي" << true << "الفقه الشافعي";
    QTest::newRow("a blank Arabic name is skipped") << "الفقه الشافعي" << "  " << true << "الفقه الشافعي";
    QTest::newRow("a Latin title falls back") << "AI Fikih Syafi'i" << "" << false << "فهرس الكتب";
}

void ResearchLibraryTest::resolveTitle()
{
    QFETCH(QString, title);
    QFETCH(QString, arabicName);
    QFETCH(bool, hasFigures);
    QFETCH(QString, expected);
    // Kept empty when the row has no figures, so absent figures and figures with a blank name are
    // tested as two different cases.
    std::optional<AiLibraryMetadata> figures;
    if (hasFigures) {
        figures.emplace();
        figures->arabicName = arabicName;
    }
    QCOMPARE(ZarqelinBookLibraryPage::resolveTitle(title, figures), expected);
}

// Values are taken at the edges: 720 gives two columns and 719 one. The numbers also fit together:
// a width of 1400 less a margin of 120 on both sides leaves 1160, which gives three columns.
void ResearchLibraryTest::layoutMath()
{
    QCOMPARE(ZarqelinBookLibraryPage::sideMargin(599), 16);
    QCOMPARE(ZarqelinBookLibraryPage::sideMargin(920), 24);
    QCOMPARE(ZarqelinBookLibraryPage::sideMargin(1400), 120);
    QCOMPARE(ZarqelinBookLibraryPage::gridColumns(1160), 3);
    QCOMPARE(ZarqelinBookLibraryPage::gridColumns(1099), 2);
    QCOMPARE(ZarqelinBookLibraryPage::gridColumns(720), 2);
    QCOMPARE(ZarqelinBookLibraryPage::gridColumns(719), 1);
}

void ResearchLibraryTest::cardGridByTextScale_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<bool>("large");
    QTest::addColumn<bool>("grid");
    QTest::newRow("1") << 1.0 << false << true;
    QTest::newRow("1.49") << 1.49 << false << true;
    // The limit itself still counts as normal text, so the comparison has to be strictly greater
    // than 1.5.
    QTest::newRow("1.5 exactly: not yet large") << 1.5 << false << true;
    QTest::newRow("1.51") << 1.51 << true << false;
    QTest::newRow("2") << 2.0 << true << false;
}

void ResearchLibraryTest::cardGridByTextScale()
{
    QFETCH(double, scale);
    QFETCH(bool, large);
    QFETCH(bool, grid);
    QCOMPARE(ZarqelinBookLibraryPage::largeText(scale), large);
    TestEnvironment env;
    // Set before the page is built, so the page starts out with this scale.
    env.display->scale = scale;
    ZarqelinBookLibraryPage page(shelf(), QStringLiteral("الفقه الشافعي"), std::nullopt);
    // Wide enough for more than one column, so only the text scale can keep the grid away.
    page.resize(1280, 900);
    page.show();
    // Asks for the card view, without which no grid is expected. With large text gridMode() must
    // stay false even so.
    page.setCompact(false);
    QTRY_COMPARE(page.list()->gridMode(), grid);
}

void ResearchLibraryTest::pageShowsFilterCountsAndEmptyState()
{
    TestEnvironment env;
    ZarqelinBookLibraryPage page(shelf(), QStringLiteral("الفقه الشافعي"), std::nullopt);
    page.resize(920, 900);
    page.show();
    QCOMPARE(page.appBar()->title()->text(), QStringLiteral("الفقه الشافعي"));
    QCOMPARE(page.list()->cards().size(), 4);
    QCOMPARE(page.countLabel()->text(), QStringLiteral("عدد الكتب: ٤"));
    // Cards carry their place in the shown list.
    QCOMPARE(page.list()->cards().at(1).index, std::optional<int>(2));

    // Two of the four books remain: the one with "12" and the one with the lone dash.
    page.setVolumeFilter(LibraryVolumeFilter::multiVolume);
    QCOMPARE(page.list()->cards().size(), 2);
    QCOMPARE(page.countLabel()->text(), QStringLiteral("الكتب المعروضة: ٢ من ٤"));
    // The filter was set from code and not by a click, so this checks that the chips follow the
    // page's state.
    QCOMPARE(page.filterChips().at(2)->isChecked(), true);
    QCOMPARE(page.filterChips().at(0)->isChecked(), false);

    // Lifted first, so that the empty result below comes from the search text alone.
    page.setVolumeFilter(LibraryVolumeFilter::all);
    page.searchField()->setText(QStringLiteral("لا يوجد مثله"));
    QVERIFY(page.showsEmptyState());
    QCOMPARE(page.countLabel()->text(), QStringLiteral("الكتب المعروضة: ٠ من ٤"));
    // Spaces alone do not narrow the list: the empty state goes and the count returns to its plain
    // wording.
    page.searchField()->setText(QStringLiteral("  "));
    QVERIFY(!page.showsEmptyState());
    QCOMPARE(page.countLabel()->text(), QStringLiteral("عدد الكتب: ٤"));

    // The card view is a grid where the content is wide enough for two columns.
    page.setCompact(false);
    QVERIFY(page.list()->gridMode());
    // At 920 the margin is 24, which leaves 872 for the content: at least 720, and below the 1099
    // that still gives two columns.
    QCOMPARE(page.list()->columns(), 2);
    QVERIFY(page.cardViewButton()->isChecked());
    // 700 is under 720 even before the margins are taken off, so a single column is left and grid
    // mode ends.
    page.resize(700, 900);
    QTRY_VERIFY(!page.list()->gridMode());
}

void ResearchLibraryTest::secondTapWhileACardOpensOpensNothing()
{
    TestEnvironment env;
    // Shortens the page transitions, so waiting for a page to close takes little time.
    Navigator::setTransitionMsForTests(1);
    Navigator navigator;
    navigator.resize(920, 900);
    navigator.show();
    auto *page = new ZarqelinBookLibraryPage(shelf(), QString(), std::nullopt);
    // The task is detached and not awaited, so the test carries on while the page is open.
    zq::runDetached(navigator.pushPage(page));
    QCOMPARE(navigator.depth(), 1);

    page->list()->activateCard(0);
    // No events are processed between the two calls, so this one arrives while the first card is
    // still opening. The depth must come out as 2 and not 3.
    page->list()->activateCard(1);
    QCOMPARE(navigator.depth(), 2);
    QVERIFY(page->opening());
    auto *card = qobject_cast<ZarqelinBookDetailPage *>(navigator.currentPage());
    QVERIFY(card);
    // A card number is a place in the shown list. shownBooks() turns it into a position in
    // books(), and the ids are compared because sorting can make the two differ.
    QCOMPARE(card->book().id, page->books().at(page->shownBooks().at(0)).id);

    navigator.pop();
    // The guard has to be released once the card has closed, otherwise later taps would do
    // nothing. The wait is needed because closing takes effect through the event loop.
    QTRY_VERIFY(!page->opening());
    page->list()->activateCard(1);
    QCOMPARE(navigator.depth(), 2);
}

void ResearchLibraryTest::libraryPageHoldsItsLayout()
{
    TestEnvironment env;
    QList<ZarqelinBook> books = shelf();
    // Gives one card extra figures to lay out, next to cards that have few.
    books[0].pages = QStringLiteral("12000");
    books[0].deathYearHijri = 676;
    ZQ_VERIFY_LAYOUT(LayoutCheck::inEveryLanguage(
        [&](QWidget *host) { return new ZarqelinBookLibraryPage(books, QStringLiteral("الفقه الشافعي"), std::nullopt, host); }));
    // The same check again for the card view, this time with an empty title. The lambda builds a
    // new page under the given host at each call.
    ZQ_VERIFY_LAYOUT(LayoutCheck::inEveryLanguage([&](QWidget *host) {
        auto *page = new ZarqelinBookLibraryPage(books, QString(), std::nullopt, host);
        page->setCompact(false);
        return page;
    }));
}

void ResearchLibraryTest::bookCardHoldsItsLayout()
{
    TestEnvironment env;
    // The fullest card, with supervision and a warning. The check after it uses the barest one,
    // with title and author only, so the layout is tried at both ends.
    ZarqelinBook rich = book(6, QStringLiteral("المجموع شرح المهذب"), QStringLiteral("النووي"), QStringLiteral("23"),
                             QStringLiteral("الفقه الشافعي"));
    rich.deathYearHijri = 676;
    rich.pages = QStringLiteral("12000");
    rich.edition = QStringLiteral("الطبعة الأولى، 1417 هـ");
    rich.supervision = QStringLiteral("لجنة من العلماء");
    rich.editionWarning = QStringLiteral("في الطبعة أخطاء مطبعية كثيرة");
    ZQ_VERIFY_LAYOUT(LayoutCheck::inEveryLanguage([&](QWidget *host) { return new ZarqelinBookDetailPage(rich, host); }));
    ZQ_VERIFY_LAYOUT(LayoutCheck::inEveryLanguage(
        [](QWidget *host) { return new ZarqelinBookDetailPage(book(5, QStringLiteral("الأم"), QStringLiteral("الشافعي")), host); }));
}

void ResearchLibraryTest::loaderOpensTheSyafiiLibraryWithoutAnAssistant()
{
    TestEnvironment env;
    FakeAssetBundle assets;
    serveLibrary(assets, kSyafii, 3);
    // No assistant is given, and the loader still has to choose the Syafi'i catalogue. Loading
    // starts without a further call and ends later, hence the wait before libraryPage() is used.
    CatalogCollectionLoader loader(std::nullopt);
    QTRY_COMPARE(loader.state(), CatalogCollectionLoader::State::loaded);
    ZarqelinBookLibraryPage *page = loader.libraryPage();
    QVERIFY(page);
    QCOMPARE(page->books().size(), 3);
    // The figures' Arabic name titles the page; the loader handed it the display name.
    QCOMPARE(page->appBar()->title()->text(), QStringLiteral("الفقه الشافعي"));
    // Reads the figures through the shared repository instance, which has them only because the
    // load above has finished.
    QCOMPARE(CatalogCollectionLoader::titleFor(std::nullopt, ZarqelinCatalogRepository::instance().metadata()->value(
                                                                 QStringLiteral("fiqh_syafii"))),
             QStringLiteral("Fikih Syafi'i"));
    QCOMPARE(CatalogCollectionLoader::titleFor(std::nullopt, std::nullopt), QStringLiteral("Pustaka"));
    QCOMPARE(CatalogCollectionLoader::moduleKeyFor(agentWithId(QStringLiteral("fiqh_hanafi"))), QStringLiteral("fiqh_hanafi"));
}

void ResearchLibraryTest::loaderFails_data()
{
    QTest::addColumn<QString>("module");
    QTest::addColumn<bool>("brokenFigures");
    // Only the Syafi'i catalogue is served, so this module has no file to load.
    QTest::newRow("no catalogue for the module") << "lughah_nahwu" << false;
    QTest::newRow("a broken figures file fails a sound module") << "fiqh_syafii" << true;
}

void ResearchLibraryTest::loaderFails()
{
    QFETCH(QString, module);
    QFETCH(bool, brokenFigures);
    TestEnvironment env;
    FakeAssetBundle assets;
    serveLibrary(assets, kSyafii, 2);
    if (brokenFigures)
        assets.put(kFigures, QByteArrayLiteral("[1, 2]"));
    CatalogCollectionLoader loader(agentWithId(module));
    QTRY_COMPARE(loader.state(), CatalogCollectionLoader::State::failed);
    QCOMPARE(loader.failureText()->text(), QStringLiteral("Rujukan belum dapat dimuat. Coba lagi."));
    QCOMPARE(loader.retryButton()->text(), QStringLiteral("Coba lagi"));
    // Taken before the retry so that only the difference counts. Figures that loaded well are kept
    // and not read again, so the row without a catalogue expects no further read.
    const int figureReads = assets.reads(kFigures);
    loader.retry();
    QTRY_COMPARE(loader.state(), CatalogCollectionLoader::State::failed);
    // A retry repeats the whole fetch: a failed figures file is read again.
    QCOMPARE(assets.reads(kFigures), brokenFigures ? figureReads + 1 : figureReads);
    QVERIFY(!loader.libraryPage());
    // The message has to change on the loader already shown, without another retry.
    AppConfig::localeNotifier().setValue(QStringLiteral("en"));
    QCOMPARE(loader.failureText()->text(), QStringLiteral("References could not be loaded. Try again."));
}

void ResearchLibraryTest::showResearchLibraryPushesAPage()
{
    TestEnvironment env;
    FakeAssetBundle assets;
    serveLibrary(assets, kSyafii, 2);
    Navigator::setTransitionMsForTests(1);
    Navigator navigator;
    navigator.resize(600, 900);
    navigator.show();
    // Puts a first page in place, so that currentPage() has something to open from and the depth
    // starts at 1.
    navigator.pushReplacementNamed(QStringLiteral("/"));
    bool closed = false;
    QCoro::Task<void> opened = showResearchLibrary(navigator.currentPage(), agentWithId(QStringLiteral("fiqh_syafii")));
    // The task ends when the opened page is closed, so this flag tells the two states apart. The
    // callback writes to it by reference, and it is declared before the task so that it outlives
    // it.
    opened.then([&] { closed = true; });
    // The loader page is pushed at once, before the library has loaded.
    QCOMPARE(navigator.depth(), 2);
    auto *loader = qobject_cast<CatalogCollectionLoader *>(navigator.currentPage());
    QVERIFY(loader);
    QTRY_COMPARE(loader->state(), CatalogCollectionLoader::State::loaded);
    // Finishing the load must not end the task; only closing the page may.
    QVERIFY(!closed);
    // The library's own bar goes back, which closes the loader page.
    QTRY_VERIFY(loader->libraryPage()->appBar()->backButton()->isVisible());
    loader->libraryPage()->appBar()->backButton()->click();
    QTRY_VERIFY(closed);
    // One step back is enough because the library page lives inside the loader page and is no
    // level of its own.
    QCOMPARE(navigator.depth(), 1);
}

// Supplies main() with a QApplication, which the widgets here need. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(ResearchLibraryTest)
#include "research_library_test.moc"
