/*
 * Checks the cards, the corpus switch, the library figures and the picker sheet of the specialist
 * area by driving real widgets inside a test application. Most cases build a Stage, place one
 * widget on its page, click it, and compare texts, icons and callback counts with the expected
 * ones. Remote switches are put into the fake document store and synced, and cards then read them
 * when built or rebuild themselves. Sheets open and close through the event loop, so their state
 * is polled with QTRY macros instead of being read straight after a click. Callbacks capture
 * locals of the running slot by reference.
 */
#include "app_stage.h"
#include "base/detached.h"
#include "core/app_config.h"
#include "core/design/app_theme.h"
#include "core/design/zq_button.h"
#include "core/design/zq_icon_view.h"
#include "core/design/zq_text.h"
#include "core/navigator.h"
#include "assembly/zarqelin_app.h"
#include "coro_test.h"
#include "layout_check.h"
#include "services/agent_service.h"
#include "services/feature_flags_service.h"
#include "services/telemetry_service.h"
#include "test_environment.h"
#include "widgets/catalog/tahqiq_khazanah_dialog.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/apple_interactive_wrapper.h"
#include "widgets/haptics.h"
#include "widgets/specialists/assistant_grid_card.h"
#include "widgets/specialists/corpus_kind_control.h"
#include "widgets/specialists/specialist_card.h"
#include "widgets/specialists/vavezedaze_flagship_card.h"
#include "widgets/vavezedaze_ai_picker.h"

#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {

// Gives a copy of a default agent with the status replaced, so the shared definition stays
// untouched. An id that is not in the list yields an empty AgentModel instead of a failure, which
// means a mistyped id only shows up later in the checks.
AgentModel builtIn(const QString &id, const QString &status = QStringLiteral("active"))
{
    for (const AgentModel &a : AgentModel::defaultAgents())
        if (a.agentId == id)
            return a.copyWith({.status = status});
    return {};
}

// The shared stage, wide, with helpers for the cards and sheets tested here.
struct Stage : AppStage {
    // The language is set before any widget exists. The 920 pixel width leaves room for the 800
    // pixel flagship card and for a sheet of 760.
    explicit Stage(const QString &language = QStringLiteral("id")) : AppStage(language, QSize(920, 1000)) {}
    // Puts a widget on the page and settles its layout, so that geometry can be compared at once.
    // The page becomes the parent and owns the widget; the returned pointer is only for looking at
    // it.
    template<typename W>
    W *place(W *widget, QSize size = {400, 300})
    {
        // Setting a parent hides a widget in Qt, so show() has to come after it.
        widget->setParent(page);
        widget->resize(size);
        widget->show();
        // Delivers only the layout requests already queued. Without this, child positions could
        // still be those from before the resize.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return widget;
    }
    // Null while no sheet is open or the open sheet holds something else, so a test can poll it
    // with QTRY_VERIFY.
    VavezedazeAiPicker *picker() const { return sheet() ? sheet()->findChild<VavezedazeAiPicker *>() : nullptr; }
    // Returns an empty string while the dialog is not there, so a comparison with the expected
    // title fails normally instead of reading through a null pointer.
    QString comingSoonTitle() const
    {
        auto *title = sheet() ? sheet()->findChild<TahqiqKhazanahDialog *>() : nullptr;
        return title ? title->titleView()->text() : QString();
    }
    // Publishes new remote flags and waits until they are synced. The order matters: the cloud is
    // initialised first, the document is stored next, and the sync reads it last. The document is
    // written as a whole, so leaving out the list sets it to empty.
    void setFlags(bool introduction, const QStringList &soon = {})
    {
        awaitTask(env.cloud->initializeDefault());
        auto list = nlohmann::ordered_json::array();
        for (const QString &id : soon)
            list.push_back(id.toStdString());
        env.documents->put(QStringLiteral("app_config/features"),
                           DocumentData{{"soon_sub_agent_ids", list}, {"introduction_enabled", introduction}});
        awaitTask(FeatureFlagsService::sync(true));
    }
};

// Builds a sub-assistant whose non-Arabic description is a text the picker is not expected to
// show. If a row used it in place of the text for its position, the comparison would fail.
SubAgentModel sub(const QString &id, const QString &name, const QString &descriptionArabic)
{
    return SubAgentModel{id, name, name, QStringLiteral("Deskripsi sendiri"), descriptionArabic, QString()};
}

// Collects the description of each row in display order. The label is found by its object name,
// and each row must have one because the result is used without a null check.
QStringList rowDescriptions(VavezedazeAiPicker *picker)
{
    QStringList out;
    for (AppleInteractiveWrapper *row : picker->rows())
        out << row->findChild<ZQText *>(QStringLiteral("pickerDescription"))->text();
    return out;
}

} // namespace

// Qt Test runs each private slot as one case, and a slot ending in _data supplies the rows for the
// slot of the same name. Each case makes its own Stage or TestEnvironment, so widgets and stored
// values are not carried from one to the next.
class SpecialistWidgetsTest : public QObject {
    Q_OBJECT
private slots:
    // ---- grid card ----------------------------------------------------------

    void aComingSoonCardLocksAndStillCallsOpen()
    {
        Stage stage;
        int opened = 0, references = 0;
        // Both callbacks are passed on purpose: the missing references button below is then due to
        // the status and not to a missing callback.
        auto *card = stage.place(new AssistantGridCard(builtIn(QStringLiteral("hadits"), QStringLiteral("coming_soon")),
                                                       [&] { ++opened; }, [&] { ++references; }));
        QVERIFY(card->comingSoon());
        QCOMPARE(card->openButton()->iconName(), QStringLiteral("lock_rounded"));
        QVERIFY(card->comingSoonCaption());
        QCOMPARE(card->comingSoonCaption()->text(), QStringLiteral("Belum tersedia"));
        QVERIFY(!card->referencesButton());
        QCOMPARE(card->openButton()->toolTip(), QStringLiteral("Belum tersedia"));
        // The lock is only a display. The click still reaches the owner, who decides what a locked
        // assistant does.
        card->openButton()->click();
        QCOMPARE(opened, 1);
        QCOMPARE(references, 0);
    }

    void anOpenCardOffersItsReferencesOnlyWithACallback()
    {
        Stage stage(QStringLiteral("en"));
        int references = 0;
        auto *withRefs = stage.place(new AssistantGridCard(builtIn(QStringLiteral("hadits")), [] {}, [&] { ++references; }));
        QCOMPARE(withRefs->openButton()->iconName(), QStringLiteral("chat_bubble_outline"));
        QCOMPARE(withRefs->openButton()->toolTip(), QStringLiteral("Open AI Hadith"));
        QVERIFY(!withRefs->comingSoonCaption());
        QVERIFY(withRefs->referencesButton());
        QCOMPARE(withRefs->referencesButton()->accessibleName(), QStringLiteral("View references AI Hadith"));
        withRefs->referencesButton()->click();
        QCOMPARE(references, 1);

        // Without a references callback the open button stands alone, centred.
        auto *alone = stage.place(new AssistantGridCard(builtIn(QStringLiteral("hadits")), [] {}));
        QVERIFY(!alone->referencesButton());
        // The button's centre is mapped into the card's coordinates before comparing. One pixel of
        // slack covers integer centres: a rect 400 wide has its centre at 199, not 200.
        const QPoint centre = alone->openButton()->mapTo(alone, alone->openButton()->rect().center());
        QVERIFY(qAbs(centre.x() - alone->rect().center().x()) <= 1);

        // The texts follow the language.
        AppConfig::localeNotifier().setValue(QStringLiteral("ar"));
        // This card was built in English and is still the same object, so the Arabic texts show
        // that a placed card retranslates itself when the locale changes.
        QCOMPARE(withRefs->titleView()->text(), QStringLiteral("AI الحديث الشريف"));
        QCOMPARE(withRefs->openButton()->toolTip(), QStringLiteral("افتح AI الحديث الشريف"));
    }

    // ---- dashboard card --------------------------------------------------------

    void theDashboardCardShowsALockForComingSoonOrALabel_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("comingSoon");
        // The expected result: a lock appears when either of the other two columns asks for it.
        QTest::addColumn<bool>("lock");
        QTest::newRow("no label, open") << "" << false << false;
        QTest::newRow("no label, coming soon") << "" << true << true;
        // The label alone brings the lock, although the model does not say coming soon.
        QTest::newRow("a label, open") << "Belum tersedia" << false << true;
    }
    void theDashboardCardShowsALockForComingSoonOrALabel()
    {
        QFETCH(QString, label);
        QFETCH(bool, comingSoon);
        QFETCH(bool, lock);
        Stage stage;
        int taps = 0;
        SpecialistCard::Data data;
        data.title = QStringLiteral("Hadits");
        data.titleArabic = QStringLiteral("الحديث الشريف");
        // The label stays unset instead of being set to an empty string, as in a card that has no
        // status at all.
        if (!label.isEmpty())
            data.statusLabel = label;
        data.comingSoon = comingSoon;
        data.onTap = [&] { ++taps; };
        auto *card = stage.place(new SpecialistCard(data), {360, 100});
        QCOMPARE(card->lockIcon() != nullptr, lock);
        // The status text depends on the label only. The second row has a lock but no status view.
        QCOMPARE(card->statusView() != nullptr, !label.isEmpty());
        // The tap must arrive in all three rows, with or without a lock.
        card->wrapper()->click();
        QCOMPARE(taps, 1);
    }

    // Covers three sources for an Arabic title: the text table for a known Latin title, the Latin
    // title itself when the table has no entry, and the card's own Arabic title when it is given.
    // One Data object is changed step by step, and each card is checked before the next change.
    void theDashboardCardFallsBackToTheLatinTitleInArabic()
    {
        Stage stage(QStringLiteral("ar"));
        SpecialistCard::Data data;
        data.title = QStringLiteral("Hadits");
        auto *latin = stage.place(new SpecialistCard(data), {360, 100});
        QCOMPARE(latin->titleView()->text(), QStringLiteral("الحديث الشريف")); // the text table's Arabic
        data.title = QStringLiteral("Kitab Baru");
        auto *unknown = stage.place(new SpecialistCard(data), {360, 100});
        QCOMPARE(unknown->titleView()->text(), QStringLiteral("Kitab Baru"));
        data.titleArabic = QStringLiteral("كتاب جديد");
        auto *arabic = stage.place(new SpecialistCard(data), {360, 100});
        QCOMPARE(arabic->titleView()->text(), QStringLiteral("كتاب جديد"));
    }

    // ---- corpus switch ---------------------------------------------------------

    void everyTabTapCallsBackWithItsKind()
    {
        Stage stage;
        QList<CorpusKind> chosen;
        QList<HapticFeedbackType> haptics;
        // The observer is shared by the whole program and not tied to the control, so it has to be
        // removed again before the list it captures goes out of scope.
        Haptics::setObserver([&](HapticFeedbackType t) { haptics << t; });
        auto *control = stage.place(new CorpusKindControl(CorpusKind::discipline, [&](CorpusKind k) { chosen << k; }));
        QCOMPARE(control->tab(CorpusKind::discipline)->text(), QStringLiteral("Bidang ilmu"));
        QCOMPARE(control->tab(CorpusKind::scholar)->text(), QStringLiteral("Khazanah ulama"));
        // Tapping the selected tab is not swallowed: it gives a callback and a haptic like the
        // other one, hence two entries in both lists below.
        control->tab(CorpusKind::discipline)->click(); // already selected
        control->tab(CorpusKind::scholar)->click();
        // Removed before the list comparisons, because a failing QCOMPARE returns from the slot at
        // once and would skip a later cleanup.
        Haptics::setObserver({});
        QCOMPARE(chosen, (QList<CorpusKind>{CorpusKind::discipline, CorpusKind::scholar}));
        QCOMPARE(haptics, (QList<HapticFeedbackType>{HapticFeedbackType::Selection, HapticFeedbackType::Selection}));
        // The control shows what its owner says, not what was tapped.
        QVERIFY(control->tab(CorpusKind::discipline)->selected());
        // Only this call moves the selection. An owner that ignores the callback leaves the switch
        // where it was.
        control->setCurrent(CorpusKind::scholar);
        QVERIFY(control->tab(CorpusKind::scholar)->selected());
        QVERIFY(!control->tab(CorpusKind::discipline)->selected());
    }

    // ---- library figures -------------------------------------------------------

    void libraryFiguresBecomeCountsWithUnits_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<qint64>("books");
        // Free text as stored in the metadata, unlike the other figures, which are numbers.
        QTest::addColumn<QString>("volumes");
        QTest::addColumn<qint64>("pages");
        QTest::addColumn<qint64>("lectures"); // -1: none
        // One entry per figure shown, value and unit joined by a blank, in the order books,
        // volumes, pages, lectures.
        QTest::addColumn<QStringList>("expected");
        // Zero pages and unset lectures give no entry, so only two of the four figures remain. The
        // unit is shown in the app's own spelling, here in lower case.
        QTest::newRow("volumes as written") << "id" << qint64(120) << "1.250+ Jilid" << qint64(0) << qint64(-1)
                                            << QStringList{"120 kitab", "1.250+ jilid"};
        // Counts take the locale's digits; the volumes figure stays as written.
        // In Arabic a count from 11 to 99, by its last two digits, takes the
        // unit word in the accusative singular; a whole hundred the singular.
        QTest::newRow("Arabic counts, volumes as written") << "ar" << qint64(67) << "75+ jilid" << qint64(3600) << qint64(-1)
                                                           << QStringList{"٦٧ كتابًا", "75+ مجلدًا", "٣٬٦٠٠ صفحة"};
        QTest::newRow("Arabic, grouped volumes as written") << "ar" << qint64(0) << "1.250+ Jilid" << qint64(0)
                                                            << qint64(-1) << QStringList{"1.250+ مجلدًا"};
        // 100 and 22500 both end in 00 and take the singular. 111 ends in 11 and so takes the
        // accusative, although it is above a hundred.
        QTest::newRow("Arabic, a hundred and more") << "ar" << qint64(100) << "" << qint64(22500) << qint64(111)
                                                    << QStringList{"١٠٠ كتاب", "٢٢٬٥٠٠ صفحة", "١١١ محاضرةً مسجّلةً"};
        // Two takes the dual, and 3 to 10 by the last two digits the plural.
        QTest::newRow("Arabic, dual and plurals") << "ar" << qint64(3) << "2 jilid" << qint64(10) << qint64(103)
                                                  << QStringList{"٣ كتب", "2 مجلدان", "١٠ صفحات", "١٠٣ محاضرات مسجّلة"};
        // Blanks before the number are dropped and do not hide the figure.
        QTest::newRow("leading blanks") << "id" << qint64(0) << "  30 jilid" << qint64(0) << qint64(-1)
                                        << QStringList{"30 jilid"};
        // Without the word jilid the text is not read as a volume count, and the figure is left
        // out even though a number is there.
        QTest::newRow("no volume word") << "id" << qint64(0) << "30 volumes" << qint64(0) << qint64(-1) << QStringList{};
        // Lectures are set to 0 here, not left unset, and still give no entry. An empty volumes
        // text gives none either.
        QTest::newRow("grouped in English") << "en" << qint64(12345) << "" << qint64(2500000) << qint64(0)
                                            << QStringList{"12,345 works", "2,500,000 pages"};
        QTest::newRow("grouped in Indonesian, lectures") << "id" << qint64(0) << "" << qint64(48000) << qint64(37)
                                                         << QStringList{"48.000 halaman", "37 arsip kajian"};
    }
    void libraryFiguresBecomeCountsWithUnits()
    {
        QFETCH(QString, language);
        QFETCH(qint64, books);
        QFETCH(QString, volumes);
        QFETCH(qint64, pages);
        QFETCH(qint64, lectures);
        QFETCH(QStringList, expected);
        TestEnvironment env;
        // Set before the conversion, since digits, grouping and unit words are expected in this
        // language.
        AppConfig::localeNotifier().setValue(language);
        AiLibraryMetadata m;
        m.totalBooks = books;
        m.totalVolumes = volumes;
        m.totalPages = pages;
        // The marker -1 leaves the optional unset. Zero is a real value and is assigned.
        if (lectures >= 0)
            m.totalLectures = lectures;
        QStringList shown;
        for (const LibraryStat &s : LibraryStat::from(m))
            shown << s.value + QLatin1Char(' ') + s.unit;
        QCOMPARE(shown, expected);
        // No metadata at all gives an empty list, so callers need no check of their own.
        QVERIFY(LibraryStat::from(std::nullopt).isEmpty());
    }

    // ---- flagship card -----------------------------------------------------------

    void theIntroductionFollowsTheRemoteSwitch()
    {
        Stage stage;
        // The switch is off before the card is built, so the first hero already shows the
        // introduction as coming soon.
        stage.setFlags(false);
        // Neither a references callback nor library metadata is given, which is why the hero has
        // no references button and no figures.
        auto *card = stage.place(new VavezedazeFlagshipCard(builtIn(QStringLiteral("fiqh_vavezedaze")), {}),
                                 {600, 400});
        VavezedazeHero *hero = card->hero();
        QVERIFY(hero->introChip());
        QVERIFY(hero->introButton()->isEnabled());
        // The label is dimmed to 70 percent while the button stays enabled, because a tap still
        // has to open the coming-soon dialog. The comparison has a tolerance since colours store
        // alpha with limited precision.
        QVERIFY(qAbs(hero->introLabel()->style().color->alphaF() - 0.7) < 0.01);
        QVERIFY(!hero->referencesButton());
        QVERIFY(hero->statViews().isEmpty());
        hero->introButton()->click();
        QTRY_VERIFY(stage.sheet());
        QCOMPARE(stage.comingSoonTitle(), QStringLiteral("Mengenal Fikih Vavezedaze"));
        // The sheet must be gone before the flags change, so that the rebuild is seen on the card
        // alone.
        stage.sheet()->dismiss();
        QTRY_VERIFY(!stage.sheet());

        // New flags rebuild the card.
        stage.setFlags(true);
        // The old hero may already be deleted at this point. Its address is only compared and must
        // not be dereferenced.
        QVERIFY(card->hero() != hero);
        QVERIFY(!card->hero()->introChip());
        QCOMPARE(card->hero()->introLabel()->style().color->alphaF(), 1.0f);
    }

    // Tests a width above the limit and the last one below it: 800 gives the wide hero with a 36
    // title, 719 the narrow one with 26.
    void theHeroIsWideFrom720Pixels()
    {
        Stage stage(QStringLiteral("en"));
        AiLibraryMetadata m;
        // Books is the one figure set, so exactly one stat is expected.
        m.totalBooks = 87;
        auto *card = stage.place(new VavezedazeFlagshipCard(builtIn(QStringLiteral("fiqh_vavezedaze")), {}, [] {}, m),
                                 {800, 400});
        // Polled, because the hero may settle its arrangement only after the resize has gone
        // through the event loop. The hero is also fetched afresh for each check, so no pointer
        // from before a resize is used.
        QTRY_VERIFY(card->hero()->wide());
        QCOMPARE(*card->hero()->titleView()->style().size, 36.0);
        QVERIFY(card->hero()->referencesButton());
        QCOMPARE(card->hero()->statViews().size(), 1);
        QCOMPARE(card->hero()->statViews().first()->text(), QStringLiteral("87 works"));
        card->resize(719, 400);
        QTRY_VERIFY(!card->hero()->wide());
        QCOMPARE(*card->hero()->titleView()->style().size, 26.0);
    }

    void theOpenActionShowsThePickerWithTheFlagsComingSoonTest()
    {
        Stage stage;
        // Names the second sub-assistant of the built-in agent, so row 1 is coming soon and row 0
        // is not.
        stage.setFlags(true, {QStringLiteral("fiqh_vavezedaze_bayan")});
        QList<QString> picked;
        auto *card = stage.place(new VavezedazeFlagshipCard(builtIn(QStringLiteral("fiqh_vavezedaze")),
                                                            [&](const SubAgentModel &s) { picked << s.id; }),
                                 {600, 400});
        card->hero()->openButton()->click();
        QTRY_VERIFY(stage.picker());
        VavezedazeAiPicker *picker = stage.picker();
        QCOMPARE(picker->rows().size(), 5);
        QCOMPARE(picker->rowIsComingSoon(0), false);
        QCOMPARE(picker->rowIsComingSoon(1), true);
        // A coming-soon row is still picked and reported. The sheet closes first, and the callback
        // follows.
        picker->rows().at(1)->click();
        QTRY_VERIFY(!stage.sheet());
        QTRY_COMPARE(picked, QList<QString>{QStringLiteral("fiqh_vavezedaze_bayan")});

        // No sub-assistants: a picker with no rows.
        AgentModel bare = builtIn(QStringLiteral("fiqh_vavezedaze"));
        // Works on a private copy, so the built-in agent keeps its sub-assistants.
        bare.subAgents.reset();
        auto *empty = stage.place(new VavezedazeFlagshipCard(bare, {}), {600, 400});
        empty->hero()->openButton()->click();
        QTRY_VERIFY(stage.picker());
        QVERIFY(stage.picker()->rows().isEmpty());
        // isVisible() is true only if all parents are shown too, so this also proves that the
        // empty picker is really on screen.
        QVERIFY(stage.picker()->titleView()->isVisible());
        QVERIFY(stage.picker()->subtitleView()->isVisible());
    }

    // ---- picker --------------------------------------------------------------------

    void pickerDescriptionsComeFromPositionsExceptInArabic_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("expected");
        // Six entries, and the sixth repeats the first: there are five texts by position, and they
        // start over after that.
        QTest::newRow("id") << "id"
                            << QStringList{"Telusuri teks kitab dan ibarah rujukan.",
                                           "Pahami konsep dan istilah dengan penjelasan ringkas.",
                                           "Uji pemahaman lewat evaluasi konsep.",
                                           "Telusuri arsip kajian dan ceramah tentang Kitab Al-Fitan karya Nu'aim bin Hammad.",
                                           "Susun bahan dakwah dan khutbah.", "Telusuri teks kitab dan ibarah rujukan."};
        QTest::newRow("en") << "en"
                            << QStringList{"Explore source texts and book references.",
                                           "Understand concepts through concise explanations.",
                                           "Test your understanding with interactive exercises.",
                                           "Explore the archive of lectures on Kitab al-Fitan by Nu'aim ibn Hammad.",
                                           "Prepare material for talks and sermons.",
                                           "Explore source texts and book references."};
        // In Arabic the rows show each model's own description, so nothing repeats.
        QTest::newRow("ar") << "ar" << QStringList{"و١", "و٢", "و٣", "و٤", "و٥", "و٦"};
    }
    void pickerDescriptionsComeFromPositionsExceptInArabic()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, expected);
        Stage stage(language);
        QList<SubAgentModel> subs;
        const QStringList arabic{"و١", "و٢", "و٣", "و٤", "و٥", "و٦"};
        // Six sub-assistants, one more than there are texts, so the wrap to the first text is
        // reached.
        for (int i = 0; i < 6; ++i)
            subs << sub(QStringLiteral("s%1").arg(i), QStringLiteral("Nama %1").arg(i), arabic.at(i));
        // The picker's task runs until the sheet closes, so it is started without waiting for it,
        // and the sheet is polled for.
        zq::runDetached(VavezedazeAiPicker::show(stage.page, subs, {}, {}));
        QTRY_VERIFY(stage.picker());
        QCOMPARE(rowDescriptions(stage.picker()), expected);
        // The sixth row starts the icons over.
        QCOMPARE(VavezedazeAiPicker::iconFor(5), VavezedazeAiPicker::iconFor(0));
        QCOMPARE(VavezedazeAiPicker::iconFor(3), QStringLiteral("mic_none_outlined"));
    }

    // The order is measured from inside the callback: it records how many sheets are open at that
    // moment, and the count must be 0.
    void aPickedRowClosesTheSheetBeforeTheCallback()
    {
        Stage stage;
        const QList<SubAgentModel> subs = *builtIn(QStringLiteral("fiqh_vavezedaze")).subAgents;
        QString picked;
        // Starts at -1, a count that cannot occur, so a callback that did not run is not mistaken
        // for one that saw no sheet.
        int sheetsDuringPick = -1;
        bool done = false;
        const VavezedazeAiPicker::ComingSoonTest soon = [](const SubAgentModel &s) { return s.id.endsWith("khatib"); };
        const VavezedazeAiPicker::OnPick pick = [&](const SubAgentModel &s) {
            picked = s.id;
            sheetsDuringPick = stage.app->modalLayer()->count();
        };
        auto task = VavezedazeAiPicker::show(stage.page, subs, soon, pick);
        // Marks the end of the whole task, after both the closing and the callback. Waiting for it
        // makes the values below final.
        task.then([&] { done = true; });
        QTRY_VERIFY(stage.picker());
        QVERIFY(stage.picker()->rowIsComingSoon(4));
        stage.picker()->rows().at(4)->click(); // coming soon, still picked
        QTRY_VERIFY(done);
        QCOMPARE(picked, QStringLiteral("fiqh_vavezedaze_khatib"));
        QCOMPARE(sheetsDuringPick, 0);
    }

    // Three ways to leave the sheet without choosing a row. In each the task must finish, and the
    // pick callback must stay silent.
    void closingThePickerOtherwisePicksNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("escape") << "escape";
        QTest::newRow("outside") << "outside";
        QTest::newRow("drag down") << "drag";
    }
    void closingThePickerOtherwisePicksNothing()
    {
        QFETCH(QString, how);
        Stage stage;
        // Wider than the sheet's limit, so the cap shows: (1000 - 760) / 2 gives the x of 120
        // checked below.
        stage.app->resize(1000, 900);
        const QList<SubAgentModel> subs = *builtIn(QStringLiteral("fiqh_vavezedaze")).subAgents;
        int picks = 0;
        bool done = false;
        const VavezedazeAiPicker::OnPick pick = [&](const SubAgentModel &) { ++picks; };
        auto task = VavezedazeAiPicker::show(stage.page, subs, {}, pick);
        task.then([&] { done = true; });
        QTRY_VERIFY(stage.picker());
        // A bottom sheet, at most 760 wide, centred on the bottom edge.
        AdaptiveSheet *sheet = stage.sheet();
        // QRect::bottom() is the last row inside the rectangle, top + height - 1, hence the - 1 on
        // the other side.
        QCOMPARE(sheet->geometry().bottom(), stage.app->modalLayer()->height() - 1);
        QCOMPARE(sheet->width(), 760);
        QCOMPARE(sheet->x(), 120);
        if (how == QLatin1String("escape")) {
            QTest::keyClick(stage.app->modalLayer(), Qt::Key_Escape);
        } else if (how == QLatin1String("outside")) {
            // x = 20 lies left of the sheet, which begins at 120, so the click lands on the layer
            // around it.
            QTest::mouseClick(stage.app->modalLayer(), Qt::LeftButton, {}, QPoint(20, 20));
        } else {
            QWidget *handle = stage.picker()->handle();
            const QPoint at = handle->rect().center();
            QTest::mousePress(handle, Qt::LeftButton, {}, at);
            // The moves are built by hand so that they carry the left button as held, together
            // with a matching global position, as in a real drag. sendEvent delivers them at once,
            // so the sheet can be checked right after.
            QMouseEvent small(QEvent::MouseMove, QPointF(at + QPoint(0, 10)), handle->mapToGlobal(QPointF(at + QPoint(0, 10))),
                              Qt::NoButton, Qt::LeftButton, {});
            QCoreApplication::sendEvent(handle, &small);
            QVERIFY(stage.sheet()); // a short pull keeps it open
            // 60 pixels from the press point is enough to close, and no button release is needed.
            QMouseEvent far(QEvent::MouseMove, QPointF(at + QPoint(0, 60)), handle->mapToGlobal(QPointF(at + QPoint(0, 60))),
                            Qt::NoButton, Qt::LeftButton, {});
            QCoreApplication::sendEvent(handle, &far);
        }
        QTRY_VERIFY(done);
        QCOMPARE(picks, 0);
    }

    void thePickerHoldsItsLayoutInEveryLanguage()
    {
        TestEnvironment env;
        // With reduced motion the layout is not measured in the middle of an animation.
        env.display->reduce = true;
        ZQ_VERIFY_LAYOUT(LayoutCheck::inEveryLanguage([](QWidget *host) {
            auto *app = new ZarqelinApp(host);
            const QList<SubAgentModel> subs = *builtIn(QStringLiteral("fiqh_vavezedaze")).subAgents;
            // Opening waits for the event loop, so the application has been returned to the
            // checker first. With app as context, the timer is dropped if the application is
            // destroyed before it fires.
            QTimer::singleShot(0, app, [app, subs] {
                zq::runDetached(VavezedazeAiPicker::show(
                    app->navigator(), subs, [](const SubAgentModel &s) { return s.id.endsWith("habib"); }, {}));
            });
            return app;
        }));
    }
};

// Supplies main(). The class uses Q_OBJECT inside a source file, so its generated moc code has to
// be included below, after the class is complete.
QTEST_MAIN(SpecialistWidgetsTest)
#include "specialist_widgets_test.moc"
