/*
 * Checks the dashboard's tiles: library totals, the guideline of the day and the latest note.
 * Totals and the daily choice come from static functions, tested with built lists and fixed dates.
 * The note tile is driven through BookmarkService and catches up later, so its tests wait for it.
 * A TestEnvironment is created before any tile, since tiles depend on the language, the clock and
 * the stored notes it prepares. The last test places two tiles on a page and switches its theme.
 */
#include "core/app_config.h"
#include "core/design/app_theme.h"
#include "core/design/zq_text.h"
#include "coro_test.h"
#include "layout_check.h"
#include "services/bookmark_service.h"
#include "test_environment.h"
#include "widgets/dashboard_tiles.h"

#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using Modules = QList<std::pair<qint64, qint64>>;

namespace {
// Each pair gets its own id, module_1, module_2 and so on; with equal ids the map would keep one
// entry and the totals would come out too small.
AiLibraryMetadataMap figuresMap(const QList<std::pair<qint64, qint64>> &booksAndPages)
{
    AiLibraryMetadataMap map;
    int i = 0;
    for (const auto &[books, pages] : booksAndPages) {
        AiLibraryMetadata m;
        m.moduleId = QStringLiteral("module_%1").arg(++i);
        m.totalBooks = books;
        m.totalPages = pages;
        map.insert(m.moduleId, m);
    }
    return map;
}

// Two sections without an icon around eight that have one.
QList<LegalLinks::Section> guideline()
{
    QList<LegalLinks::Section> sections{{QStringLiteral("guideline_01"), QStringLiteral("Pengantar"), QStringLiteral("x")}};
    // Stops at 9, so the fixed "0" before the number always gives two digits. Titles carry a " · "
    // separator and bodies a blank line, the two places where the tile cuts its title and teaser.
    for (int i = 2; i <= 9; ++i)
        sections.append({QStringLiteral("guideline_0%1").arg(i), QStringLiteral("Adab %1 · Judul %1").arg(i),
                         QStringLiteral("Paragraf pertama %1.\n\nParagraf kedua.").arg(i)});
    sections.append({QStringLiteral("guideline_10"), QStringLiteral("Penutup"), QStringLiteral("y")});
    return sections;
}
} // namespace

class DashboardTilesTest : public QObject {
    Q_OBJECT
private slots:
    void figuresInEachLanguage_data();
    void figuresInEachLanguage();
    void arabicFiguresAreIsolatedLowerBounds();
    void guidelineOfTheDayTurnsDaily_data();
    void guidelineOfTheDayTurnsDaily();
    void guidelineSectionParts();
    void guidelineTileHidesWithoutIconSections();
    void shippedGuidelineFeedsTheTile_data();
    void shippedGuidelineFeedsTheTile();
    void latestNoteFollowsNotesService();
    void latestNoteTitleFallsBackToAnswer();
    void tilesTakeTheThemeTheyAreShownIn();
};

void DashboardTilesTest::figuresInEachLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<Modules>("modules");
    QTest::addColumn<QString>("libraries");
    QTest::addColumn<QString>("entries");
    QTest::addColumn<QString>("pages");
    using L = Modules;
    // Books add up to 12345 and are cut to 12300; pages add up to 123456789 and are cut to 123.4
    // million. Rounding to nearest would give 123.5 and claim more than there is.
    QTest::newRow("en, rounded down") << "en" << L{{12000, 123000000}, {345, 456789}} << "2" << "12,300+"
                                      << "123.4 million+";
    // The same totals in one module, so only the separators and the unit word differ from the row
    // above.
    QTest::newRow("id, grouping and decimal comma") << "id" << L{{12345, 123456789}} << "1" << "12.300+"
                                                    << "123,4 juta+";
    // 99 and 1 make exactly 100, which needs no cutting. 10099999 pages are 10.09 million, cut to
    // 10.0 and shown as "10".
    QTest::newRow("shortest form, no trailing zero") << "en" << L{{99, 10099999}, {1, 0}} << "2" << "100+"
                                                     << "10 million+";
    // Totals below the smallest step become 0 and still keep the plus sign.
    QTest::newRow("below a hundred and a tenth of a million") << "id" << L{{99, 99999}} << "1" << "0+" << "0 juta+";
}

void DashboardTilesTest::figuresInEachLanguage()
{
    TestEnvironment env;
    QFETCH(QString, language);
    QFETCH(Modules, modules);
    // Notifier and argument get the same language, so words and number format cannot disagree.
    AppConfig::localeNotifier().setValue(language);
    const LibraryNumbersTile::Figures f = LibraryNumbersTile::figures(figuresMap(modules), language);
    QTEST(f.libraries, "libraries");
    QTEST(f.entries, "entries");
    QTEST(f.pages, "pages");
}

void DashboardTilesTest::arabicFiguresAreIsolatedLowerBounds()
{
    TestEnvironment env;
    AppConfig::localeNotifier().setValue(QStringLiteral("ar"));
    const LibraryNumbersTile::Figures f = LibraryNumbersTile::figures(figuresMap({{12345, 123456789}}), QStringLiteral("ar"));
    // The expected digits come from the tile's own locale, so the test does not depend on which
    // digit shapes Arabic uses there.
    const QLocale ar = LibraryNumbersTile::locale(QStringLiteral("ar"));
    // U+2066 and U+2069 enclose the number as a left-to-right unit, which keeps the plus sign in
    // front of it within right-to-left text. 12345 is cut to 12300 as in the other languages.
    QCOMPARE(f.entries, QStringLiteral("\u2066+%1\u2069").arg(ar.toString(12300)));
    QVERIFY2(f.pages.endsWith(QStringLiteral(" مليون")), qPrintable(f.pages));
    QVERIFY(f.pages.startsWith(QStringLiteral("\u2066+")));
    QVERIFY(f.pages.contains(ar.toString(123.4, 'f', 1)));
}

void DashboardTilesTest::guidelineOfTheDayTurnsDaily_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<int>("index");
    // The index is the day of the year minus one, modulo the eight kept sections: 1 January gives
    // 0, 8 January gives 7, and 9 January gives 8 % 8 = 0.
    QTest::newRow("1 January, first moment") << QDateTime(QDate(2026, 1, 1), QTime(0, 0, 1)) << 0;
    QTest::newRow("1 January, last minute") << QDateTime(QDate(2026, 1, 1), QTime(23, 59)) << 0;
    QTest::newRow("2 January") << QDateTime(QDate(2026, 1, 2), QTime(0, 0)) << 1;
    QTest::newRow("8 January, last kept section") << QDateTime(QDate(2026, 1, 8), QTime(12, 0)) << 7;
    QTest::newRow("9 January starts again") << QDateTime(QDate(2026, 1, 9), QTime(8, 0)) << 0;
    // Day 366 gives 365 % 8 = 5.
    QTest::newRow("31 December of a leap year") << QDateTime(QDate(2024, 12, 31), QTime(20, 0)) << 365 % 8;
    // Drops from 5 back to 0 overnight, because the count starts anew with each year.
    QTest::newRow("new year restarts") << QDateTime(QDate(2025, 1, 1), QTime(9, 0)) << 0;
}

void DashboardTilesTest::guidelineOfTheDayTurnsDaily()
{
    QFETCH(QDateTime, now);
    const std::optional<AdabOfDayTile::Choice> c = AdabOfDayTile::choose(guideline(), now);
    QVERIFY(c);
    // Ten sections go in; the first and the last have no icon and are left out.
    QCOMPARE(c->count, 8);
    QTEST(c->index, "index");
    // Index 0 is guideline_02, hence the offset of two.
    QCOMPARE(c->section.id, QStringLiteral("guideline_0%1").arg(c->index + 2));
}

void DashboardTilesTest::guidelineSectionParts()
{
    TestEnvironment env;
    AppConfig::localeNotifier().setValue(QStringLiteral("en"));
    // Frozen before the tile is built, because the tile takes the day from this clock. 3 January
    // gives index 2, which is guideline_04 and explains "Judul 4".
    env.clock->freeze(QDateTime(QDate(2026, 1, 3), QTime(10, 0)));
    AdabOfDayTile tile([] { return guideline(); });
    QVERIFY(!tile.isHidden());
    QCOMPARE(tile.choice()->displayTitle, QStringLiteral("Judul 4"));
    QCOMPARE(tile.choice()->teaser, QStringLiteral("Paragraf pertama 4."));
    auto *position = tile.findChild<ZQText *>(QStringLiteral("adabPosition"));
    QVERIFY(position);
    // The position is shown counting from one, so index 2 reads 3 of 8. The isolating marks keep
    // the two numbers in order in any text direction.
    QCOMPARE(position->text(), QStringLiteral("Guide to using AI · \u20663/8\u2069"));
    // A title without the separator is shown whole.
    const auto whole = AdabOfDayTile::choose({{QStringLiteral("guideline_05"), QStringLiteral("Jujur"), QStringLiteral("Isi")}},
                                             QDateTime(QDate(2026, 5, 5), QTime(1, 0)));
    // With a single kept section the index is 0 on any date, so the day chosen here does not
    // matter.
    QCOMPARE(whole->displayTitle, QStringLiteral("Jujur"));
    QCOMPARE(whole->teaser, QStringLiteral("Isi"));
}

void DashboardTilesTest::guidelineTileHidesWithoutIconSections()
{
    TestEnvironment env;
    AdabOfDayTile tile([] {
        return QList<LegalLinks::Section>{{QStringLiteral("guideline_01"), QStringLiteral("A"), QStringLiteral("B")}};
    });
    // No section with an icon means no choice at all, and the tile hides instead of showing an
    // empty frame.
    QVERIFY(!tile.choice());
    QVERIFY(tile.isHidden());
}

void DashboardTilesTest::shippedGuidelineFeedsTheTile_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("id") << QStringLiteral("id");
    QTest::newRow("en") << QStringLiteral("en");
    QTest::newRow("ar") << QStringLiteral("ar");
}

// The tile reads the built-in guideline: every language yields the same
// section ids, and the day's section has a title and a teaser.
void DashboardTilesTest::shippedGuidelineFeedsTheTile()
{
    QFETCH(QString, language);
    TestEnvironment env;
    // The reference ids must be collected before the language changes, as guidelineSections
    // answers for the current one.
    AppConfig::localeNotifier().setValue(QStringLiteral("id"));
    QStringList baseIds;
    for (const LegalLinks::Section &s : LegalLinks::guidelineSections())
        baseIds << s.id;
    AppConfig::localeNotifier().setValue(language);
    const QList<LegalLinks::Section> sections = LegalLinks::guidelineSections();
    QStringList ids;
    for (const LegalLinks::Section &s : sections)
        ids << s.id;
    QCOMPARE(ids, baseIds);
    const auto c = AdabOfDayTile::choose(sections, QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
    QVERIFY(c);
    // With only one section the tile would show the same text every day.
    QVERIFY(c->count > 1);
    QVERIFY(!c->displayTitle.trimmed().isEmpty());
    QVERIFY(!c->teaser.trimmed().isEmpty());
}

void DashboardTilesTest::latestNoteFollowsNotesService()
{
    TestEnvironment env;
    AppConfig::localeNotifier().setValue(QStringLiteral("id"));
    int opened = 0;
    RecentNoteTile tile([&] { ++opened; });
    QSignalSpy loaded(&tile, &RecentNoteTile::loaded);
    // The first load ends after the constructor has returned, so a spy attached now still catches
    // it. Checking earlier could mistake "not loaded" for "no note".
    QVERIFY(loaded.wait(2000));
    QVERIFY(!tile.note());
    QVERIFY(tile.isHidden());

    BookmarkModel::Fields f;
    f.id = QStringLiteral("n1");
    // The padding is there to show that the tile trims the title it displays.
    f.title = QStringLiteral("  Syarat sah salat Jumat  ");
    f.fullAnswer = QStringLiteral("Isi catatan");
    f.createdAt = zq::DateTime::now();
    // Added through the service, without touching the tile, which has to notice the change by
    // itself.
    awaitTask(BookmarkService::instance().addBookmark(BookmarkModel(f)));
    QTRY_VERIFY(tile.note().has_value());
    QCOMPARE(tile.note()->id(), QStringLiteral("n1"));
    QVERIFY(!tile.isHidden());
    auto *title = tile.findChild<ZQText *>(QStringLiteral("recentNoteTitle"));
    QVERIFY(title);
    QCOMPARE(title->text(), QStringLiteral("Syarat sah salat Jumat"));
    tile.activate();
    QCOMPARE(opened, 1);

    // Outside the shell a tap does nothing and nothing breaks.
    RecentNoteTile outside;
    outside.activate();

    // Removing the only note must take the tile back to its hidden state, not leave the old title
    // standing.
    awaitTask(BookmarkService::instance().deleteBookmark(QStringLiteral("n1")));
    QTRY_VERIFY(!tile.note().has_value());
    QVERIFY(tile.isHidden());
}

void DashboardTilesTest::latestNoteTitleFallsBackToAnswer()
{
    BookmarkModel::Fields f;
    // A title of spaces counts as missing. The answer takes its place, with the line breaks and
    // spaces around it removed.
    f.title = QStringLiteral("   ");
    f.fullAnswer = QStringLiteral("\n  Jawaban tentang niat puasa  \n");
    QCOMPARE(RecentNoteTile::titleFor(BookmarkModel(f)), QStringLiteral("Jawaban tentang niat puasa"));
    f.title = QStringLiteral("Judul");
    QCOMPARE(RecentNoteTile::titleFor(BookmarkModel(f)), QStringLiteral("Judul"));
}

// The dashboard builds its tiles before it places them, at start and again
// when the theme changes: in the dark theme they must not keep the light
// theme's ink, and a live switch turns them over with the page.
void DashboardTilesTest::tilesTakeTheThemeTheyAreShownIn()
{
    TestEnvironment env;
    AppConfig::localeNotifier().setValue(QStringLiteral("ar"));
    BookmarkModel::Fields f;
    f.id = QStringLiteral("n1");
    f.title = QStringLiteral("Niat puasa Ramadan di malam hari");
    f.fullAnswer = QStringLiteral("Isi catatan");
    f.createdAt = zq::DateTime::now();
    // Stored before the tile exists, so its first load already finds a note.
    awaitTask(BookmarkService::instance().addBookmark(BookmarkModel(f)));

    QWidget page;
    // The page counts as shown and is laid out, but no window appears on the screen.
    page.setAttribute(Qt::WA_DontShowOnScreen);
    page.setAutoFillBackground(true);
    page.setLayoutDirection(Qt::RightToLeft);
    // The page is dark before the tiles are made. They are created without a parent and so start
    // outside its theme; adding them to the layout is what brings them under it.
    AppTheme::applyTo(&page, true);
    auto *column = new QVBoxLayout(&page);
    auto *recent = new RecentNoteTile;
    auto *adab = new AdabOfDayTile(guideline);
    column->addWidget(recent);
    column->addWidget(adab);
    column->addStretch(1);
    page.resize(600, 500);
    page.show();
    // The note tile stays hidden until its note arrives; checking sooner would leave it out of the
    // layout check.
    QTRY_VERIFY(recent->note().has_value());
    QTRY_VERIFY(recent->isVisible());
    ZQ_VERIFY_LAYOUT(LayoutCheck::problems(&page));

    // The page is dark at this point, so light comes first to make both steps real changes.
    for (bool dark : {false, true}) {
        AppTheme::applyTo(&page, dark);
        ZQ_VERIFY_LAYOUT(LayoutCheck::problems(&page));
    }
}

QTEST_MAIN(DashboardTilesTest)
#include "dashboard_tiles_test.moc"
