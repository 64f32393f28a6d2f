// The canonical catalogue screen: loading, search with its pause, filters and
// their sheet, counts, failure, keys, opening a book, and its layout.
#include "base/detached.h"
#include "core/app_config.h"
#include "core/design/zq_button.h"
#include "core/design/zq_text.h"
#include "core/design/zq_text_field.h"
#include "core/desktop_shortcuts.h"
#include "core/navigator.h"
#include "assembly/zarqelin_app.h"
#include "coro_test.h"
#include "fake_asset_bundle.h"
#include "layout_check.h"
#include "models/agent_model.h"
#include "screens/book_catalog_screen.h"
#include "screens/book_detail_screen.h"
#include "screens/catalog_filter_sheet.h"
#include "services/canonical_library_service.h"
#include "services/telemetry_service.h"
#include "test_environment.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/apple_interactive_wrapper.h"
#include "widgets/catalog/book_card_list.h"
#include "widgets/catalog/catalog_app_bar.h"
#include "widgets/catalog/catalog_empty_state.h"
#include "widgets/catalog/catalog_pill.h"
#include "widgets/pull_to_refresh.h"
#include "widgets/zq_chip.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

namespace {
using Json = nlohmann::ordered_json;
// The path comes from the service's own constant, so the fake bundle answers exactly what the
// service asks for. The Hanafi path below is spelled out by hand and has to stay equal to the one
// the service reads.
const QString kSyafii = QString::fromLatin1(CanonicalLibraryService::kSyafiiAsset);
const QString kHanafi = QStringLiteral("assets/data/11_KATALOG_FIKIH_HANAFI.json");

// Card form: two sections, death years in three bands and one without.
QByteArray cardCatalogue(int sections = 2)
{
    // A null death leaves the key out of the card altogether instead of writing a JSON null.
    const auto card = [](int id, const char *title, const char *author, const char *section, Json death) {
        // nlohmann::json reads a braced list of pairs that start with a string as an object, so
        // this is one card with four keys.
        Json c = {{"id", id}, {"الكتاب", title}, {"المؤلف", author}, {"القسم", section}};
        if (!death.is_null())
            c["tahun_wafat"] = death;
        return c;
    };
    // With one section asked for, books 3 and 4 join the first two, which gives the catalogue the
    // filter sheet has no section choice for.
    const char *fatawa = sections >= 2 ? "الفتاوى" : "الفقه الشافعي";
    Json list = Json::array({
        card(1, "الأم", "محمد بن إدريس الشافعي", "الفقه الشافعي", 204),
        card(2, "المجموع شرح المهذب", "يحيى بن شرف النووي", "الفقه الشافعي", 676),
        card(3, "الفتاوى الفقهية الكبرى", "ابن حجر الهيتمي", fatawa, 974),
        card(4, "بغية المسترشدين", "عبد الرحمن باعلوي", fatawa, nullptr),
    });
    // Indexes count from 0, so this is book 2. It alone has a publisher and book 3 alone an
    // editor, so a search for either name can match through that field only.
    list[1]["الناشر"] = "دار الفكر";
    list[2]["المحقق_أو_المعتني"] = "عبد اللطيف عبد الرحمن";
    return QByteArray::fromStdString(list.dump());
}

// A card-form catalogue of n books, the first `nawawi` of them by al-Nawawi.
QByteArray manyCards(int n, int nawawi)
{
    Json list = Json::array();
    // Books 1 to nawawi carry the name that the count test searches for: manyCards(7, 2) gives 2
    // matches out of 7.
    for (int i = 1; i <= n; ++i)
        list.push_back({{"id", i},
                        {"الكتاب", "كتاب " + std::to_string(i)},
                        {"المؤلف", i <= nawawi ? "يحيى بن شرف النووي" : "محمد بن إدريس الشافعي"},
                        {"القسم", "الفقه الشافعي"}});
    return QByteArray::fromStdString(list.dump());
}

// Entry form with eras and text types.
QByteArray entryCatalogue()
{
    // Short and full forms are the same text, so the tests needn't care which of the two the
    // screen shows or searches.
    const auto entry = [](const char *title, const char *author, int death) {
        return Json{{"full_title", title}, {"canonical_short_title", title}, {"author_canonical", author},
                    {"author_full", author}, {"death_year_hijri", death}};
    };
    // ordered_json keeps keys in the order written, so the books are listed as umm, minhaj, tuhfah
    // and the expected titles can rely on that.
    Json root = {{"umm", entry("الأم", "الشافعي", 204)},
                 {"minhaj", entry("منهاج الطالبين", "النووي", 676)},
                 {"tuhfah", entry("تحفة المحتاج", "ابن حجر الهيتمي", 974)}};
    // The file's own spellings go in here, while the tests filter by display labels:
    // "mutaqaddimin" is found as "Mutaqaddimin", "sharh" as "Syarah". The third book gets no era
    // on purpose, so its era has to come from the year 974.
    root["umm"]["era"] = "mutaqaddimin";
    root["umm"]["text_type"] = "asl_al_madhhab";
    root["minhaj"]["era"] = "mutaakhkhirin";
    root["minhaj"]["text_type"] = "matn";
    root["tuhfah"]["text_type"] = "sharh";
    return QByteArray::fromStdString(root.dump());
}

// The Arabic title is the same for any id, which is why "الفقه الحنفي" turns up in subtitles of
// other assistants too. An empty catalogKey leaves the field unset instead of storing an empty
// key.
AgentModel agent(const QString &id, const QString &catalogKey, const QString &fieldId = QStringLiteral("fiqh"))
{
    AgentModel a;
    a.agentId = id;
    a.storedTitle = QStringLiteral("Fikih");
    a.titleArabic = QStringLiteral("الفقه الحنفي");
    a.fieldId = fieldId;
    if (!catalogKey.isEmpty())
        a.catalogKey = catalogKey;
    return a;
}

// Types one character at a time, as keys would (QTest's key clicks take Latin-1 only).
void type(QLineEdit *edit, const QString &text)
{
    // Every insert is a text change of its own, so "النووي" makes six of them, which is what the
    // pause has to gather into one search.
    for (const QChar c : text)
        edit->insert(QString(c));
}

// A catalogue that hasn't been read gives an empty list, just like a filter without matches, so
// callers wait for the load before they compare.
QStringList titlesOf(const BookCatalogScreen &screen)
{
    QStringList out;
    for (const CanonicalBookPresentation &book : screen.filteredBooks().value_or(QList<CanonicalBookPresentation>()))
        out << book.title();
    return out;
}

// A screen on its own, its catalogue read.
struct Shown {
    // Members are destroyed in reverse order: the screen goes first, while the assets and the
    // environment it was built on still exist.
    TestEnvironment env;
    FakeAssetBundle assets;
    std::unique_ptr<BookCatalogScreen> screen;

    explicit Shown(std::optional<AgentModel> a = std::nullopt, QByteArray syafii = cardCatalogue())
    {
        AppConfig::localeNotifier().setValue(QStringLiteral("id"));
        // The catalogues are put in place before the screen is made, because it starts reading
        // them without a further call.
        assets.put(kSyafii, syafii);
        assets.put(kHanafi, cardCatalogue());
        screen = std::make_unique<BookCatalogScreen>(std::move(a));
        screen->resize(920, 900);
        screen->show();
        // Runs the event loop until the read has ended, so test bodies begin with a settled list.
        QTRY_VERIFY(!screen->isLoading());
    }
};
} // namespace

// Most cases use Shown, a lone screen over fake catalogues. Those that need routes or the modal
// layer, such as the sheet and opening a book, run inside a whole ZarqelinApp, and the failure
// case builds its own screen because its asset must be missing from the start. Filter toggles take
// effect at once and are compared directly; typed searches wait for the pause and are polled with
// QTRY.
class BookCatalogScreenTest : public QObject {
    Q_OBJECT
private slots:
    void loadsAndCounts();
    void countsUseArabicIndicDigitsGrouped_data();
    void countsUseArabicIndicDigitsGrouped();
    void typingFiltersOnceAfterThePause();
    void searchMatchesEveryTextField_data();
    void searchMatchesEveryTextField();
    void filtersNarrowTheList_data();
    void filtersNarrowTheList();
    void periodAndEraExcludeEachOther();
    void resultsLineTagsFiltersNotTheQuery();
    void sheetOffersBandsForCardCatalogues();
    void sheetOffersErasForSyafiiEntryCatalogues();
    void clearingAllFiltersEmptiesTheFieldAndClosesTheSheet();
    void escapeEmptiesTheFieldAndLeavesIt();
    void pullAndTheKeyReadTheCatalogueAgain_data();
    void pullAndTheKeyReadTheCatalogueAgain();
    void failedLoadOffersARetry();
    void assistantWithoutCatalogueShowsNothing();
    void openingABookPushesItsCard();
    void holdsItsLayout();
};

void BookCatalogScreenTest::loadsAndCounts()
{
    Shown s(agent(QStringLiteral("fiqh_hanafi"), QStringLiteral("canonical_hanafi")));
    BookCatalogScreen &screen = *s.screen;
    QCOMPARE(screen.allBooks()->size(), 4);
    // The total comes first, then the assistant's Arabic title; a screen without an assistant
    // shows the total alone.
    QCOMPARE(screen.subtitle(), QStringLiteral("عدد الكتب: ٤ · الفقه الحنفي"));
    QCOMPARE(screen.appBar()->subtitle()->text(), screen.subtitle());
    QCOMPARE(screen.resultsLine()->text(), QStringLiteral("عرض ٤ من ٤ كتابًا"));
    // Sections don't follow their first appearance: book 1 belongs to "الفقه الشافعي", yet
    // "الفتاوى" is listed first. The sheet test relies on this when it clicks chip 0.
    QCOMPARE(screen.sections(), (QStringList{QStringLiteral("الفتاوى"), QStringLiteral("الفقه الشافعي")}));
    // The cards do have death years, but the card form names no eras or text types, and a year
    // alone doesn't count as an era label here.
    QVERIFY(!screen.hasEraLabels());
    QVERIFY(!screen.hasTypeLabels());
    QCOMPARE(screen.currentBody(), static_cast<QWidget *>(screen.list()));
    QCOMPARE(screen.list()->cards().size(), 4);
    QCOMPARE(screen.firstChip()->text(), QStringLiteral("جميع الكتب"));
    QVERIFY(screen.firstChip()->selected());
    QVERIFY(!screen.clearFiltersAction()->isVisible());
    // Every jurisprudence assistant counts as the Syafi'i catalogue for the eras.
    QVERIFY(screen.isSyafiiCatalog());
    // This screen is neither shown nor waited for: the answer depends on the assistant, not on
    // books that have been read.
    QVERIFY(!BookCatalogScreen(agent(QStringLiteral("hadits"), QStringLiteral("canonical_hadits"), QStringLiteral("hadith")))
                 .isSyafiiCatalog());
}

void BookCatalogScreenTest::countsUseArabicIndicDigitsGrouped_data()
{
    QTest::addColumn<int>("books");
    QTest::addColumn<int>("nawawi");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<QString>("results");
    // The subtitle counts the whole catalogue and the results line puts the matches before the
    // total, here 2 of 7.
    QTest::newRow("small") << 7 << 2 << QStringLiteral("عدد الكتب: ٧") << QStringLiteral("عرض ٢ من ٧ كتابًا");
    QTest::newRow("thousands") << 1234 << 999 << QStringLiteral("عدد الكتب: ١٬٢٣٤")
                               << QStringLiteral("عرض ٩٩٩ من ١٬٢٣٤ كتابًا");
    // Together the rows stand on both sides of the grouping limit: 999 has no separator, 1001
    // becomes "١٬٠٠١".
    QTest::newRow("thousands on both sides") << 2500 << 1001 << QStringLiteral("عدد الكتب: ٢٬٥٠٠")
                                             << QStringLiteral("عرض ١٬٠٠١ من ٢٬٥٠٠ كتابًا");
}

void BookCatalogScreenTest::countsUseArabicIndicDigitsGrouped()
{
    QFETCH(int, books);
    QFETCH(int, nawawi);
    QFETCH(QString, subtitle);
    QFETCH(QString, results);
    Shown s(std::nullopt, manyCards(books, nawawi));
    QCOMPARE(s.screen->subtitle(), subtitle);
    BookCatalogScreen::setDebounceMsForTests(1);
    s.screen->searchField()->setText(QStringLiteral("النووي"));
    // Polled, since the line changes only after the pause has run out and the filter has been
    // applied.
    QTRY_COMPARE(s.screen->resultsLine()->text(), results);
}

void BookCatalogScreenTest::typingFiltersOnceAfterThePause()
{
    Shown s;
    BookCatalogScreen &screen = *s.screen;
    // Collects each query that reaches the list. Reading index -1 of the empty list gives an empty
    // string, so a change signalled before any search adds nothing, and repeated signals for the
    // same query are dropped.
    QStringList appliedQueries;
    connect(&screen, &BookCatalogScreen::changed, &screen, [&] {
        if (appliedQueries.value(appliedQueries.size() - 1) != screen.searchQuery())
            appliedQueries << screen.searchQuery();
    });
    BookCatalogScreen::setDebounceMsForTests(60);
    type(screen.searchField()->lineEdit(), QStringLiteral("النووي"));
    // Nothing yet: the list waits for the pause after the last key.
    QCOMPARE(screen.searchQuery(), QString());
    // The event loop hasn't run since the typing, so no timer can have fired; a shorter list here
    // would mean that the keys filter directly.
    QCOMPARE(screen.filteredBooks()->size(), 4);
    auto *clear = screen.searchField()->findChild<QToolButton *>();
    QVERIFY(clear);
    QVERIFY(clear->isHidden());
    QTRY_COMPARE(screen.searchQuery(), QStringLiteral("النووي"));
    // The field's clear button shows once the list follows the text.
    QVERIFY(!clear->isHidden());
    // One entry for six keys. Filtering at each key would have left "ا", "ال" and so on in front
    // of it.
    QCOMPARE(appliedQueries, QStringList{QStringLiteral("النووي")});
    QCOMPARE(titlesOf(screen), QStringList{QStringLiteral("المجموع شرح المهذب")});
    // A query alone counts as an active filter and changes the first chip, although it is never
    // named in the filter tag.
    QVERIFY(screen.hasActiveFilters());
    QCOMPARE(screen.firstChip()->text(), QStringLiteral("المرشحات المفعّلة"));
    QVERIFY(!screen.firstChip()->selected());
    QVERIFY(screen.clearFiltersAction()->isVisible());

    // The first chip, while filters are active, clears them.
    screen.firstChipControl()->click();
    // Compared without waiting: clearing skips the pause and resets field and list within the
    // click.
    QCOMPARE(screen.searchField()->text(), QString());
    QCOMPARE(screen.filteredBooks()->size(), 4);
    QVERIFY(screen.firstChip()->selected());
}

void BookCatalogScreenTest::searchMatchesEveryTextField_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("titles");
    // Hamza is ignored when matching, so "الام" finds "الأم".
    QTest::newRow("title without hamza") << "الام" << QStringList{QStringLiteral("الأم")};
    QTest::newRow("author") << "الهيتمي" << QStringList{QStringLiteral("الفتاوى الفقهية الكبرى")};
    QTest::newRow("publisher") << "دار الفكر" << QStringList{QStringLiteral("المجموع شرح المهذب")};
    QTest::newRow("editor") << "عبد اللطيف" << QStringList{QStringLiteral("الفتاوى الفقهية الكبرى")};
    // The final letter is "ي" where the section has "ى", and the two must match. "بغية المسترشدين"
    // can be found only by its section, as its title and author lack the word.
    QTest::newRow("section") << "الفتاوي" << QStringList{QStringLiteral("الفتاوى الفقهية الكبرى"), QStringLiteral("بغية المسترشدين")};
    // Trimmed down to nothing, the query filters nothing and the four books stay.
    QTest::newRow("only spaces") << "   " << QStringList{QStringLiteral("الأم"), QStringLiteral("المجموع شرح المهذب"),
                                                          QStringLiteral("الفتاوى الفقهية الكبرى"), QStringLiteral("بغية المسترشدين")};
}

void BookCatalogScreenTest::searchMatchesEveryTextField()
{
    QFETCH(QString, query);
    QFETCH(QStringList, titles);
    Shown s;
    BookCatalogScreen::setDebounceMsForTests(1);
    s.screen->searchField()->setText(query);
    // The applied query is the trimmed text, so the expected value is trimmed as well.
    QTRY_COMPARE(s.screen->searchQuery(), query.trimmed());
    QCOMPARE(titlesOf(*s.screen), titles);
}

void BookCatalogScreenTest::filtersNarrowTheList_data()
{
    // Picks the catalogue. Sections and death bands are tried on the card form, eras and text
    // types on the entry form, the one that carries them.
    QTest::addColumn<bool>("entryForm");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("section");
    QTest::addColumn<int>("band"); // index into the death periods, -1 for none
    QTest::addColumn<QString>("era");
    QTest::addColumn<QString>("textType");
    QTest::addColumn<QStringList>("titles");
    // An empty string means the filter isn't used in that row; the test then leaves its toggle
    // alone.
    const QString none;
    const QString fatawa = QStringLiteral("الفتاوى");
    QTest::newRow("section") << false << none << fatawa << -1 << none << none
                             << QStringList{QStringLiteral("الفتاوى الفقهية الكبرى"), QStringLiteral("بغية المسترشدين")};
    QTest::newRow("first band") << false << none << none << 0 << none << none << QStringList{QStringLiteral("الأم")};
    // The second band lies between 300 and 601, and no book has a death year there: they jump from
    // 204 to 676.
    QTest::newRow("empty band") << false << none << none << 1 << none << none << QStringList();
    // Both 676 and 974 fall within 601 to 1100, so this band holds two books.
    QTest::newRow("late band") << false << none << none << 2 << none << none
                               << QStringList{QStringLiteral("المجموع شرح المهذب"), QStringLiteral("الفتاوى الفقهية الكبرى")};
    QTest::newRow("no death year is the latest band") << false << none << none << 3 << none << none
                                                      << QStringList{QStringLiteral("بغية المسترشدين")};
    // The filters must hold together: the section has books 1 and 2, the band books 2 and 3, which
    // leaves book 2.
    QTest::newRow("section and band") << false << none << QStringLiteral("الفقه الشافعي") << 2 << none << none
                                      << QStringList{QStringLiteral("المجموع شرح المهذب")};
    QTest::newRow("query and section") << false << QStringLiteral("الفتاوى") << fatawa << -1 << none << none
                                       << QStringList{QStringLiteral("الفتاوى الفقهية الكبرى"), QStringLiteral("بغية المسترشدين")};
    // The query does match book 2, but that book is in the other section, so nothing remains.
    QTest::newRow("query outside the section") << false << QStringLiteral("النووي") << fatawa << -1 << none << none
                                               << QStringList();
    QTest::newRow("era") << true << none << none << -1 << QStringLiteral("Mutaqaddimin") << none
                         << QStringList{QStringLiteral("الأم")};
    QTest::newRow("text type") << true << none << none << -1 << none << QStringLiteral("Syarah")
                               << QStringList{QStringLiteral("تحفة المحتاج")};
    // Two books count as Muta'akhkhirin, minhaj by its own era and tuhfah by its year; the text
    // type decides between them.
    QTest::newRow("era and text type") << true << none << none << -1 << QStringLiteral("Muta'akhkhirin")
                                       << QStringLiteral("Matan") << QStringList{QStringLiteral("منهاج الطالبين")};
    // An entry without an era takes it from its death year.
    QTest::newRow("era from the death year") << true << none << none << -1 << QStringLiteral("Muta'akhkhirin")
                                             << QStringLiteral("Syarah") << QStringList{QStringLiteral("تحفة المحتاج")};
    // The single Mutaqaddimin book is of type "Asal Mazhab", so asking for Matan as well empties
    // the list.
    QTest::newRow("era and a type it lacks") << true << none << none << -1 << QStringLiteral("Mutaqaddimin")
                                             << QStringLiteral("Matan") << QStringList();
}

void BookCatalogScreenTest::filtersNarrowTheList()
{
    QFETCH(bool, entryForm);
    QFETCH(QString, query);
    QFETCH(QString, section);
    QFETCH(int, band);
    QFETCH(QString, era);
    QFETCH(QString, textType);
    QFETCH(QStringList, titles);
    Shown s(std::nullopt, entryForm ? entryCatalogue() : cardCatalogue());
    BookCatalogScreen &screen = *s.screen;
    // The search goes first and is waited for, so the comparison after the toggles sees the query
    // and the filters at work together.
    if (!query.isEmpty()) {
        BookCatalogScreen::setDebounceMsForTests(1);
        screen.searchField()->setText(query);
        QTRY_COMPARE(screen.searchQuery(), query);
    }
    if (!section.isEmpty())
        screen.toggleSection(section);
    // A band is passed on as its label from deathPeriodOptions, so the index in the row depends on
    // the order of those options.
    if (band >= 0)
        screen.toggleDeathPeriod(BookCatalogScreen::deathPeriodOptions().at(band));
    if (!era.isEmpty())
        screen.toggleEra(era);
    if (!textType.isEmpty())
        screen.toggleTextType(textType);
    QCOMPARE(titlesOf(screen), titles);
    // Nothing left shows the empty result with its way out.
    QCOMPARE(screen.currentBody(), titles.isEmpty() ? static_cast<QWidget *>(screen.emptyState())
                                                    : static_cast<QWidget *>(screen.list()));
    if (titles.isEmpty())
        QVERIFY(!screen.emptyState()->action()->isHidden());
}

void BookCatalogScreenTest::periodAndEraExcludeEachOther()
{
    Shown s;
    BookCatalogScreen &screen = *s.screen;
    const QStringList bands = BookCatalogScreen::deathPeriodOptions();
    screen.toggleDeathPeriod(bands.at(0));
    QCOMPARE(titlesOf(screen), QStringList{QStringLiteral("الأم")});
    // An era can be chosen even though this catalogue has no era labels. Choosing it drops the
    // period, and the lines after it check the same the other way round.
    screen.toggleEra(QStringLiteral("Mutaqaddimin"));
    QCOMPARE(screen.selectedEra(), std::optional<QString>(QStringLiteral("Mutaqaddimin")));
    QVERIFY(!screen.selectedDeathPeriod());
    screen.toggleDeathPeriod(bands.at(3));
    QVERIFY(!screen.selectedEra());
    // Without a death year a book belongs to the latest band only.
    screen.toggleEra(QStringLiteral("Mutaqaddimin"));
    // If the era were still set, this list would be empty, as the one book of the latest band is
    // not Mutaqaddimin.
    screen.toggleDeathPeriod(bands.at(3));
    QCOMPARE(titlesOf(screen), QStringList{QStringLiteral("بغية المسترشدين")});
    // Tapping the chosen option again removes it.
    screen.toggleDeathPeriod(bands.at(3));
    QVERIFY(!screen.selectedDeathPeriod());
    QCOMPARE(screen.filteredBooks()->size(), 4);
    screen.toggleSection(QStringLiteral("الفتاوى"));
    screen.toggleDeathPeriod(bands.at(2));
    // A section and a period do combine: "الفتاوى" has books 3 and 4, the band books 2 and 3, so
    // book 3 is left.
    QCOMPARE(titlesOf(screen), QStringList{QStringLiteral("الفتاوى الفقهية الكبرى")});
}

void BookCatalogScreenTest::resultsLineTagsFiltersNotTheQuery()
{
    Shown s;
    BookCatalogScreen &screen = *s.screen;
    BookCatalogScreen::setDebounceMsForTests(1);
    screen.searchField()->setText(QStringLiteral("الفتاوى"));
    QTRY_COMPARE(screen.resultsLine()->text(), QStringLiteral("عرض ٢ من ٤ كتابًا"));
    // The search has already cut the list to two, yet the tag stays empty and its view hidden,
    // because it lists chosen filters only.
    QCOMPARE(screen.filterTag(), QString());
    QVERIFY(screen.filterTagView()->isHidden());

    screen.toggleSection(QStringLiteral("الفتاوى"));
    screen.toggleDeathPeriod(BookCatalogScreen::deathPeriodOptions().at(2));
    // The section label in the interface language, then the Arabic period.
    QCOMPARE(screen.filterTag(), QStringLiteral("Fatwa · المتأخرون (601–1100 هـ)"));
    QVERIFY(!screen.filterTagView()->isHidden());
    // The query is still in force: of its two matches, one has a death year inside the chosen
    // band.
    QCOMPARE(screen.resultsLine()->text(), QStringLiteral("عرض ١ من ٤ كتابًا"));
    // Changing the language must rewrite the tag on the open screen, with no reload and no new
    // toggle. Only its first half changes, from "Fatwa" to "Legal opinions".
    AppConfig::localeNotifier().setValue(QStringLiteral("en"));
    QCOMPARE(screen.filterTagView()->text(), QStringLiteral("Legal opinions · المتأخرون (601–1100 هـ)"));
}

void BookCatalogScreenTest::sheetOffersBandsForCardCatalogues()
{
    TestEnvironment env;
    FakeAssetBundle assets;
    // The whole app is needed because the sheet lives in its modal layer and the screen is reached
    // by a route.
    ZarqelinApp app;
    app.resize(920, 1000);
    app.show();
    // Has to happen before the route is pushed, since the new screen reads the catalogue by
    // itself.
    assets.put(kSyafii, cardCatalogue());
    Navigator::setTransitionMsForTests(1);
    app.navigator()->pushReplacementNamed(QStringLiteral("/catalog"));
    auto *screen = qobject_cast<BookCatalogScreen *>(app.navigator()->currentPage());
    QVERIFY(screen);
    QTRY_VERIFY(!screen->isLoading());
    // The coroutine ends only once the sheet is closed, so it runs detached; awaiting it here
    // would never reach the checks on the open sheet.
    zq::runDetached(screen->showFilterSheet());
    auto *sheet = app.findChild<CatalogFilterSheet *>();
    QVERIFY(sheet);
    // Without era labels the period group falls back to the four death bands.
    QVERIFY(!sheet->offersEras());
    QCOMPARE(sheet->periodChips().size(), 4);
    QCOMPARE(sheet->periodChips().at(0)->text(), QStringLiteral("العصر الأول (حتى 300 هـ)"));
    QCOMPARE(sheet->sectionChips().size(), 2);
    QCOMPARE(sheet->typeChips().size(), 0);
    QCOMPARE(sheet->layoutDirection(), Qt::RightToLeft);

    // A chip filters at once; the sheet stays and shows the choice.
    sheet->sectionChips().at(0)->click();
    QCOMPARE(screen->selectedSection(), std::optional<QString>(QStringLiteral("الفتاوى")));
    QVERIFY(sheet->sectionChips().at(0)->isChecked());
    QCOMPARE(screen->filteredBooks()->size(), 2);
    QCOMPARE(app.modalLayer()->count(), 1);
    // A second click on the same chip takes the choice back, in the screen as well as on the chip.
    sheet->sectionChips().at(0)->click();
    QVERIFY(!screen->selectedSection());
    QVERIFY(!sheet->sectionChips().at(0)->isChecked());

    // A single section offers no section chips.
    app.modalLayer()->top()->dismiss();
    QTRY_COMPARE(app.modalLayer()->count(), 0);
    // The modal layer can be empty before the sheet object is deleted. Without this wait, the
    // later findChild could return the old sheet with its two section chips.
    QTRY_VERIFY(!app.findChild<CatalogFilterSheet *>());
    // The service keeps the catalogue it has read, so without a reset the reload would bring back
    // the two-section books.
    CanonicalLibraryService::resetForTests();
    assets.put(kSyafii, cardCatalogue(1));
    awaitTask(screen->loadCatalog());
    QCOMPARE(screen->sections().size(), 1);
    zq::runDetached(screen->showFilterSheet());
    QTRY_VERIFY(app.findChild<CatalogFilterSheet *>());
    QCOMPARE(app.findChild<CatalogFilterSheet *>()->sectionChips().size(), 0);
}

void BookCatalogScreenTest::sheetOffersErasForSyafiiEntryCatalogues()
{
    TestEnvironment env;
    FakeAssetBundle assets;
    assets.put(kSyafii, entryCatalogue());
    ZarqelinApp app;
    app.resize(920, 1000);
    app.show();
    Navigator::setTransitionMsForTests(1);
    // The assistant travels as the route's argument, wrapped in a QVariant, and the page built for
    // the route takes it from there.
    app.navigator()->pushReplacementNamed(QStringLiteral("/catalog"),
                                          QVariant::fromValue(agent(QStringLiteral("fiqh_syafii"), QStringLiteral("canonical_syafii"))));
    auto *screen = qobject_cast<BookCatalogScreen *>(app.navigator()->currentPage());
    QVERIFY(screen);
    QTRY_VERIFY(!screen->isLoading());
    QVERIFY(screen->isSyafiiCatalog());
    QVERIFY(screen->hasEraLabels());
    QVERIFY(screen->hasTypeLabels());
    zq::runDetached(screen->showFilterSheet());
    auto *sheet = app.findChild<CatalogFilterSheet *>();
    QVERIFY(sheet);
    QVERIFY(sheet->offersEras());
    QStringList eras;
    for (ZQChip *chip : sheet->periodChips())
        eras << chip->text();
    // The eras are a fixed list, not gathered from the books: "أصحاب الوجوه" is offered although
    // no book here belongs to it. The type chips work alike, four of them for the three types
    // present.
    QCOMPARE(eras, (QStringList{QStringLiteral("المتقدمون"), QStringLiteral("أصحاب الوجوه"), QStringLiteral("المتأخرون")}));
    QCOMPARE(sheet->typeChips().size(), 4);
    QCOMPARE(sheet->typeChips().at(0)->text(), QStringLiteral("أصل المذهب"));
    // Chip 1 is Matan, which only minhaj has.
    sheet->typeChips().at(1)->click();
    QCOMPARE(screen->filteredBooks()->size(), 1);
    QCOMPARE(screen->filteredBooks()->at(0).title(), QStringLiteral("منهاج الطالبين"));
    sheet->periodChips().at(2)->click();
    // The choice is stored under its label "Muta'akhkhirin", not under the Arabic text shown on
    // the chip.
    QCOMPARE(screen->selectedEra(), std::optional<QString>(QStringLiteral("Muta'akhkhirin")));
    QVERIFY(sheet->periodChips().at(2)->isChecked());
}

void BookCatalogScreenTest::clearingAllFiltersEmptiesTheFieldAndClosesTheSheet()
{
    TestEnvironment env;
    FakeAssetBundle assets;
    assets.put(kSyafii, cardCatalogue());
    ZarqelinApp app;
    app.resize(920, 1000);
    app.show();
    Navigator::setTransitionMsForTests(1);
    app.navigator()->pushReplacementNamed(QStringLiteral("/catalog"));
    auto *screen = qobject_cast<BookCatalogScreen *>(app.navigator()->currentPage());
    QTRY_VERIFY(!screen->isLoading());
    BookCatalogScreen::setDebounceMsForTests(1);
    screen->searchField()->setText(QStringLiteral("الأم"));
    QTRY_COMPARE(screen->searchQuery(), QStringLiteral("الأم"));
    // With a section chosen on top of the search, clearing has two kinds of filter to undo.
    screen->toggleSection(QStringLiteral("الفقه الشافعي"));
    bool closed = false;
    QCoro::Task<void> sheetTask = screen->showFilterSheet();
    // Runs when the coroutine finishes, which is how the test learns that the button closed the
    // sheet as well as emptying the filters.
    sheetTask.then([&] { closed = true; });
    auto *sheet = app.findChild<CatalogFilterSheet *>();
    QVERIFY(sheet);
    static_cast<QAbstractButton *>(sheet->clearAllButton())->click();
    QTRY_VERIFY(closed);
    QCOMPARE(screen->searchField()->text(), QString());
    QCOMPARE(screen->searchQuery(), QString());
    QVERIFY(!screen->selectedSection());
    QVERIFY(!screen->hasActiveFilters());
    QCOMPARE(screen->filteredBooks()->size(), 4);
}

void BookCatalogScreenTest::escapeEmptiesTheFieldAndLeavesIt()
{
    Shown s;
    BookCatalogScreen &screen = *s.screen;
    // A widget has keyboard focus only inside the active window, so hasFocus below would stay
    // false without this.
    QApplication::setActiveWindow(&screen);
    BookCatalogScreen::setDebounceMsForTests(1);
    QLineEdit *edit = screen.searchField()->lineEdit();
    // Ctrl+F puts the focus in the field.
    QTest::keyClick(screen.findChild<DesktopShortcuts *>(), Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(edit->hasFocus());
    type(edit, QStringLiteral("المجموع"));
    QTRY_COMPARE(screen.searchQuery(), QStringLiteral("المجموع"));
    // The results are compared straight away: Escape empties the query itself and doesn't wait for
    // the pause, and it gives up the focus too.
    QTest::keyClick(edit, Qt::Key_Escape);
    QCOMPARE(edit->text(), QString());
    QCOMPARE(screen.searchQuery(), QString());
    QVERIFY(!edit->hasFocus());
    QCOMPARE(screen.filteredBooks()->size(), 4);
}

void BookCatalogScreenTest::pullAndTheKeyReadTheCatalogueAgain_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("wheel past the top of the list") << false;
    QTest::newRow("F5") << true;
}

void BookCatalogScreenTest::pullAndTheKeyReadTheCatalogueAgain()
{
    QFETCH(bool, byKey);
    Shown s;
    BookCatalogScreen &screen = *s.screen;
    QApplication::setActiveWindow(&screen);
    QList<bool> loading;
    // Connected after the first load has ended, so a true in the list can only come from a new
    // read.
    connect(&screen, &BookCatalogScreen::changed, &screen, [&] { loading << screen.isLoading(); });
    // Ctrl+R belongs to the shell: here it reads nothing.
    QTest::keyClick(screen.findChild<DesktopShortcuts *>(), Qt::Key_R, Qt::ControlModifier);
    QVERIFY(!loading.contains(true));
    if (byKey) {
        QTest::keyClick(screen.findChild<DesktopShortcuts *>(), PullToRefresh::kKey);
    } else {
        // The events go to the viewport because that is the widget a scroll area gets its wheel
        // input through.
        QWidget *view = screen.list()->viewport();
        const QPointF at(view->width() / 2.0, 20);
        // Qt counts 120 for one wheel notch and positive means upwards. The list already stands at
        // its top, so two notches can't scroll it and act as a pull.
        for (int notch = 0; notch < 2; ++notch) {
            QWheelEvent up(at, view->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                           Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(view, &up);
        }
    }
    // Not polled: the read must have begun by the time the key or the wheel event returns.
    QVERIFY(loading.contains(true));
    QVERIFY(screen.refresher()->refreshing() || !loading.last());
    QTRY_VERIFY(!screen.isLoading());
    // Waited for separately from the load, since the refresher may still be busy after the books
    // have arrived.
    QTRY_VERIFY(!screen.refresher()->refreshing());
    QCOMPARE(screen.currentBody(), static_cast<QWidget *>(screen.list()));
    QCOMPARE(screen.filteredBooks()->size(), 4);
}

void BookCatalogScreenTest::failedLoadOffersARetry()
{
    TestEnvironment env;
    FakeAssetBundle assets;
    AppConfig::localeNotifier().setValue(QStringLiteral("en"));
    // The screen is built by hand here, because Shown would supply the very file that has to be
    // missing.
    assets.markMissing(kSyafii);
    BookCatalogScreen screen(std::nullopt);
    screen.resize(600, 900);
    screen.show();
    QTRY_VERIFY(!screen.isLoading());
    // The message stays Arabic although the interface is set to English; the subtitle and the
    // retry button below do the same.
    QCOMPARE(screen.errorMessage(), std::optional<QString>(QStringLiteral("تعذر تحميل فهرس الكتب.")));
    QCOMPARE(screen.currentBody(), screen.errorPanel());
    // The row around the results line is what gets hidden, so the test asks its parent and not the
    // label.
    QVERIFY(screen.resultsLine()->parentWidget()->isHidden());
    // With no books read there is no number to give, so the subtitle is the bare name of the
    // catalogue instead of a count of zero.
    QCOMPARE(screen.subtitle(), QStringLiteral("فهرس الكتب"));
    ZQ_VERIFY_LAYOUT(LayoutCheck::problems(&screen));

    assets.put(kSyafii, cardCatalogue());
    auto *retry = screen.errorPanel()->findChild<ZQButton *>();
    QVERIFY(retry);
    QCOMPARE(retry->text(), QStringLiteral("إعادة المحاولة"));
    retry->click();
    // allBooks has no value until a read succeeds, so this waits for the retry to go through.
    QTRY_VERIFY(screen.allBooks());
    QVERIFY(!screen.errorMessage());
    QCOMPARE(screen.currentBody(), static_cast<QWidget *>(screen.list()));
}

void BookCatalogScreenTest::assistantWithoutCatalogueShowsNothing()
{
    Shown s(agent(QStringLiteral("no_such_assistant"), QString(), QStringLiteral("no_such_field")));
    BookCatalogScreen &screen = *s.screen;
    // An assistant that leads to no catalogue is not a failure: the list exists and is empty, and
    // the empty state appears in place of the error panel.
    QCOMPARE(screen.allBooks()->size(), 0);
    QCOMPARE(screen.subtitle(), QStringLiteral("عدد الكتب: ٠ · الفقه الحنفي"));
    QCOMPARE(screen.currentBody(), static_cast<QWidget *>(screen.emptyState()));
    // No filter to clear: the empty result offers no button.
    QVERIFY(screen.emptyState()->action()->isHidden());
    // A filter can be chosen even with no books. Now there is something to clear, so the button
    // appears though the list is as empty as before.
    screen.toggleDeathPeriod(BookCatalogScreen::deathPeriodOptions().at(0));
    QVERIFY(!screen.emptyState()->action()->isHidden());
}

void BookCatalogScreenTest::openingABookPushesItsCard()
{
    TestEnvironment env;
    FakeAssetBundle assets;
    assets.put(kHanafi, cardCatalogue());
    ZarqelinApp app;
    app.resize(920, 1000);
    app.show();
    Navigator::setTransitionMsForTests(1);
    const AgentModel hanafi = agent(QStringLiteral("fiqh_hanafi"), QStringLiteral("canonical_hanafi"));
    app.navigator()->pushReplacementNamed(QStringLiteral("/catalog"), QVariant::fromValue(hanafi));
    auto *screen = qobject_cast<BookCatalogScreen *>(app.navigator()->currentPage());
    QTRY_VERIFY(!screen->isLoading());
    // Cards count from 0, so this opens the second book, "المجموع شرح المهذب".
    screen->list()->activateCard(1);
    QTRY_COMPARE(app.navigator()->currentRouteName(), QStringLiteral("/book_detail"));
    auto *card = qobject_cast<BookDetailScreen *>(app.navigator()->currentPage());
    QVERIFY(card);
    QCOMPARE(card->book().title(), QStringLiteral("المجموع شرح المهذب"));
    // The assistant has to be handed on with the book, so that the card knows whose catalogue it
    // was opened from.
    QCOMPARE(card->agent()->agentId, QStringLiteral("fiqh_hanafi"));
    // A second tap at once is refused by the navigation guard.
    screen->list()->activateCard(2);
    // Depth 2 is the catalogue, which replaced the first page, and the one book card. A second
    // push would make it 3.
    QCOMPARE(app.navigator()->depth(), 2);
}

void BookCatalogScreenTest::holdsItsLayout()
{
    TestEnvironment env;
    FakeAssetBundle assets;
    assets.put(kSyafii, cardCatalogue());
    // Read once, so each screen shows its list as soon as it is made.
    awaitTask(CanonicalLibraryService::instance().loadSyafiiCatalog());
    // The function builds a fresh screen for each check, owned by the host it is given. Both
    // filters are set inside it, so the tag is laid out with its text in each language.
    ZQ_VERIFY_LAYOUT(LayoutCheck::inEveryLanguage([](QWidget *host) {
        auto *screen = new BookCatalogScreen(std::nullopt, host);
        screen->toggleSection(QStringLiteral("الفتاوى"));
        screen->toggleDeathPeriod(BookCatalogScreen::deathPeriodOptions().at(2));
        return screen;
    }));
    // The shipped Syafi'i catalogue, whole.
    CanonicalLibraryService::resetForTests();
    // The order matters: the reset drops the small catalogue held by the service, and clearing the
    // fake entry uncovers the shipped file for the read that follows.
    assets.clear(kSyafii);
    awaitTask(CanonicalLibraryService::instance().loadSyafiiCatalog());
    // A laptop's window too: the list scrolls, nothing below it is cut off.
    QList<QSize> sizes = LayoutCheck::standardSizes();
    sizes << QSize(1280, 720);
    ZQ_VERIFY_LAYOUT(
        LayoutCheck::inEveryLanguage([](QWidget *host) { return new BookCatalogScreen(std::nullopt, host); }, sizes));
}

QTEST_MAIN(BookCatalogScreenTest)
#include "book_catalog_screen_test.moc"
