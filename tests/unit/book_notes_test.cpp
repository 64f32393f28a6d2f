// Books saved as notes: the canonical book card (save once, learn it was
// saved, remove, fail) and the research library's card (every press a
// further note, said only once written); copying citations; their layout.
#include "base/detached.h"
#include "core/app_config.h"
#include "core/navigator.h"
#include "assembly/zarqelin_app.h"
#include "coro_test.h"
#include "layout_check.h"
#include "models/agent_model.h"
#include "screens/book_detail_screen.h"
#include "screens/zarqelin_book_detail_page.h"
#include "services/bookmark_service.h"
#include "services/research_notes_service.h"
#include "services/telemetry_service.h"
#include "test_environment.h"
#include "widgets/catalog/book_card_texts.h"
#include "widgets/catalog/book_facts_card.h"
#include "widgets/catalog/library_book_texts.h"
#include "widgets/haptics.h"
#include "widgets/snack_bar_host.h"
#include "widgets/snack_bar_message.h"
#include "core/design/zq_button.h"

#include <QClipboard>
#include <QFloat16>
#include <QGuiApplication>
#include <QTest>

namespace {
using Json = nlohmann::ordered_json;

// The tests derive their expected values from these fields: id "7" gives the note id "book_7",
// volumesCount 1 the research note's book_volume "1", and the two labels its last two tags. Change
// a field here and those literals must follow.
CanonicalBookPresentation minhaj()
{
    CanonicalBookPresentation::Fields f;
    f.id = QStringLiteral("7");
    f.title = QStringLiteral("منهاج الطالبين");
    f.shortTitle = QStringLiteral("منهاج الطالبين");
    f.author = QStringLiteral("يحيى بن شرف النووي");
    f.section = QStringLiteral("الفقه الشافعي");
    f.deathYearHijri = 676;
    f.textTypeLabel = QStringLiteral("Matan");
    f.eraLabel = QStringLiteral("Muta'akhkhirin");
    f.publisher = QStringLiteral("دار المنهاج");
    f.volumesCount = 1;
    return CanonicalBookPresentation(f);
}

// The author carries a death note in brackets and pages is a bare digit string, because the
// library card test expects the note dropped from the book reference and 2400 written as ٢٬٤٠٠.
ZarqelinBook mughni()
{
    ZarqelinBook b;
    b.id = 41;
    b.title = QStringLiteral("مغني المحتاج");
    b.author = QStringLiteral("الخطيب الشربيني (ت 977 هـ)");
    b.section = QStringLiteral("الفقه الشافعي");
    b.pages = QStringLiteral("2400");
    return b;
}

// The root view with the notes service fresh and the cloud app up.
struct Fixture {
    // Must stay declared before app: members are built in declaration order and destroyed in
    // reverse, so the environment exists before the view and outlives it.
    TestEnvironment env;
    ZarqelinApp app;
    Fixture()
    {
        awaitTask(env.cloud->initializeDefault());
        // Gives each fixture a known start language. The notifier is reached through a static
        // call, and sectionLabelsFollowTheLanguage leaves it at "en".
        AppConfig::localeNotifier().setValue(QStringLiteral("id"));
        Navigator::setTransitionMsForTests(1);
        app.resize(600, 900);
        app.show();
        app.navigator()->pushReplacementNamed(QStringLiteral("/"));
    }
    // Yields an empty string when no message is current, so comparing with QString() is how a test
    // states that nothing was said.
    QString snack() const
    {
        SnackBarMessage *m = app.snackBarHost()->current();
        return m ? m->text() : QString();
    }
    QList<BookmarkModel> notes() { return awaitTask(BookmarkService::instance().getBookmarks()); }
    // Starts the push without waiting for it and returns whatever page is current right after. The
    // cast gives null if that page is of another type. The page may not be visible or loaded yet,
    // which is why callers poll with QTRY_ before relying on either.
    BookDetailScreen *openCard(std::optional<AgentModel> agent = std::nullopt)
    {
        QVariantMap arguments{{QStringLiteral("book"), QVariant::fromValue(minhaj())}};
        // Without an agent the key is left out of the arguments altogether, rather than sent with
        // an empty value.
        if (agent)
            arguments.insert(QStringLiteral("agent"), QVariant::fromValue(*agent));
        zq::runDetached(app.navigator()->pushNamed(QStringLiteral("/book_detail"), arguments));
        return qobject_cast<BookDetailScreen *>(app.navigator()->currentPage());
    }
};
} // namespace

// A slot whose name ends in _data supplies the rows for the test of the same name; Qt Test runs
// that test once per row.
class BookNotesTest : public QObject {
    Q_OBJECT
private slots:
    void savesOnceWhenPressedTwice();
    void aSavedBookOffersRemoval();
    void aFailedSaveSaysSoAndKeepsTheState_data();
    void aFailedSaveSaysSoAndKeepsTheState();
    void theCardsAssistant();
    void copiesTheCitation();
    void libraryCardSavesAFurtherNoteEachTime();
    void libraryCardSaysNothingWhenTheNoteIsNotWritten();
    void sectionLabelsFollowTheLanguage();
    void bookCardHoldsItsLayout();
};

// The second press lands while the first is still writing. It must neither add another note nor
// undo the first, so one note, one haptic and the saved state are expected at the end.
void BookNotesTest::savesOnceWhenPressedTwice()
{
    Fixture fx;
    BookDetailScreen *card = fx.openCard();
    QVERIFY(card);
    QTRY_VERIFY(card->isVisible());
    QCOMPARE(card->saveButton()->text(), QStringLiteral("حفظ في الملاحظات"));
    QList<HapticFeedbackType> haptics;
    Haptics::setObserver([&](HapticFeedbackType t) { haptics << t; });
    // A scope guard: a failing QCOMPARE returns from the function at once, and the observer holds
    // a reference to the local list, so it has to be cleared on every way out. The pointer serves
    // only to be non-null, since unique_ptr skips its deleter for null. Declared after the list,
    // it is destroyed before it.
    const std::unique_ptr<void, void (*)(void *)> stopWatching(&haptics, [](void *) { Haptics::setObserver(nullptr); });
    // Slows the write so that the first save is still pending when the second press comes. It has
    // to be set before the first toggle.
    fx.env.preferences->writeDelayMs = 30;
    zq::runDetached(card->toggleSave());
    // Busy must already be true when the detached call returns, that is, before the write has
    // finished; this flag is what the second press meets.
    QVERIFY(card->isBusy());
    zq::runDetached(card->toggleSave());
    QTRY_VERIFY(!card->isBusy());
    QVERIFY(card->isSaved());
    QCOMPARE(card->saveButton()->text(), QStringLiteral("إزالة من الملاحظات"));
    QCOMPARE(fx.snack(), QStringLiteral("حُفظ في الملاحظات."));
    // Two presses, one entry: the ignored press gives no haptic either.
    QCOMPARE(haptics, QList<HapticFeedbackType>{HapticFeedbackType::Medium});

    const QList<BookmarkModel> notes = fx.notes();
    QCOMPARE(notes.size(), 1);
    const BookmarkModel &note = notes.at(0);
    QCOMPARE(note.id(), QStringLiteral("book_7"));
    QCOMPARE(note.fieldName(), QStringLiteral("بطاقة كتاب"));
    QCOMPARE(note.fullAnswer(), BookCardTexts::noteSentence(minhaj()));
    QCOMPARE(note.documentKind(), BookmarkDocumentKind::bookReference);
    // A canonical card's note starts as needing review, whereas the library card's note for
    // mughni() starts as unverified.
    QCOMPARE(note.verificationStatus(), BookmarkVerificationStatus::needsReview);
    QCOMPARE(note.author(), std::optional<QString>(QStringLiteral("يحيى بن شرف النووي")));

    // The research note beside it, under the shared list (no cloud account).
    const Json research = Json::parse(
        fx.env.preferences->values.value(QString::fromLatin1(ResearchNotesService::kSharedKey)).toString().toStdString());
    QCOMPARE(research.size(), std::size_t(1));
    QCOMPARE(research[0]["id"].get<std::string>(), std::string("book_7"));
    QCOMPARE(research[0]["book_volume"].get<std::string>(), std::string("1"));
    // The tags are the card caption, the text type and the era. JSON arrays compare element by
    // element, so their order is part of the check.
    QCOMPARE(research[0]["tags"], Json::array({"بطاقة كتاب", "Matan", "Muta'akhkhirin"}));
}

// The note is put into the service before the card opens, so the card has to discover it by
// itself; nothing was pressed on this card.
void BookNotesTest::aSavedBookOffersRemoval()
{
    Fixture fx;
    // Building the note with the card's own noteFor gives it the id the card looks for, "book_7"
    // for this book.
    awaitTask(BookmarkService::instance().addBookmark(
        BookDetailScreen::noteFor(minhaj(), BookDetailScreen::resolveTargetAgent(std::nullopt), zq::DateTime::now())));
    BookDetailScreen *card = fx.openCard();
    // Polled, because the card may learn of the stored note only after it has opened.
    QTRY_VERIFY(card->isSaved());
    QCOMPARE(card->saveButton()->text(), QStringLiteral("إزالة من الملاحظات"));
    // The same toggle that saves an unsaved book removes a saved one; the state found on loading
    // decides which.
    awaitTask(card->toggleSave());
    QVERIFY(!card->isSaved());
    QCOMPARE(card->saveButton()->text(), QStringLiteral("حفظ في الملاحظات"));
    QCOMPARE(fx.snack(), QStringLiteral("حُذفت الملاحظة."));
    QVERIFY(fx.notes().isEmpty());
}

void BookNotesTest::aFailedSaveSaysSoAndKeepsTheState_data()
{
    // The column name must match the variable named in QFETCH, which looks the value up by that
    // name and type.
    QTest::addColumn<bool>("onlyTheNoteList");
    QTest::newRow("nothing is written") << false;
    // The research note is written first; the note itself still fails.
    QTest::newRow("the note list is not written") << true;
}

void BookNotesTest::aFailedSaveSaysSoAndKeepsTheState()
{
    QFETCH(bool, onlyTheNoteList);
    Fixture fx;
    BookDetailScreen *card = fx.openCard();
    QTRY_VERIFY(card->isVisible());
    if (onlyTheNoteList)
        fx.env.preferences->failingKeys.insert(QString::fromLatin1(BookmarkService::kLegacyKey));
    else
        fx.env.preferences->failWrites = true;
    // Awaited rather than detached, so the checks below run once the failure has been dealt with.
    // The failure shows as a message and an unchanged state, not as an exception out of the task.
    awaitTask(card->toggleSave());
    QVERIFY(!card->isSaved());
    QVERIFY(!card->isBusy());
    QCOMPARE(fx.snack(), QStringLiteral("تعذّر الحفظ. حاول مجددًا."));
    QCOMPARE(card->saveButton()->text(), QStringLiteral("حفظ في الملاحظات"));
    QVERIFY(fx.notes().isEmpty());
    // The flag doubles as the expected value. When only the note list fails, the research note
    // written before it stays in the preferences; when all writes fail, its key never appears.
    QCOMPARE(fx.env.preferences->values.contains(QString::fromLatin1(ResearchNotesService::kSharedKey)), onlyTheNoteList);
}

// Covers only the static helpers, so no view or navigator is set up.
void BookNotesTest::theCardsAssistant()
{
    TestEnvironment env;
    AppConfig::localeNotifier().setValue(QStringLiteral("id"));
    const AgentModel fallback = BookDetailScreen::resolveTargetAgent(std::nullopt);
    // With no agent given, the choice falls on this catalogue key; the book itself is not passed
    // in and cannot influence it.
    QCOMPARE(fallback.catalogKey, std::optional<QString>(QStringLiteral("canonical_syafii")));
    const BookmarkModel filed = BookDetailScreen::noteFor(minhaj(), fallback, zq::DateTime::now());
    QCOMPARE(filed.agentId(), fallback.agentId);
    QCOMPARE(filed.agentTitle(), fallback.title());
    QCOMPARE(filed.fieldId(), QStringLiteral("fiqh"));

    // Starts from a default agent so that only the two fields changed below differ. value(0) would
    // give a default-built agent instead of failing if the list were empty.
    AgentModel hanafi = AgentModel::defaultAgents().value(0);
    hanafi.agentId = QStringLiteral("fiqh_hanafi");
    hanafi.fieldId = QString();
    QCOMPARE(BookDetailScreen::resolveTargetAgent(hanafi).agentId, QStringLiteral("fiqh_hanafi"));
    // An assistant without a field files the note under "fiqh".
    QCOMPARE(BookDetailScreen::noteFor(minhaj(), hanafi, zq::DateTime::now()).fieldId(), QStringLiteral("fiqh"));
}

void BookNotesTest::copiesTheCitation()
{
    Fixture fx;
    BookDetailScreen *card = fx.openCard();
    // click() runs the connected slots before it returns, so the clipboard can be read on the next
    // line.
    card->copyButton()->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), BookCardTexts::citation(minhaj()));
    QCOMPARE(fx.snack(), QStringLiteral("نُسخ توثيق الكتاب"));

    auto *page = new ZarqelinBookDetailPage(mughni());
    zq::runDetached(fx.app.navigator()->pushPage(page));
    page->copyButton()->click();
    // The library card adds a line with "[Zarqelin]" after its citation; the canonical card above
    // copies the citation alone.
    QCOMPARE(QGuiApplication::clipboard()->text(), LibraryBookTexts::citation(mughni()) + QStringLiteral("\n[Zarqelin]"));
    QCOMPARE(fx.snack(), QStringLiteral("تم نسخ الإحالة"));
}

// Unlike the canonical card, whose note id is fixed per book and whose button toggles, each press
// here adds a note with its own id.
void BookNotesTest::libraryCardSavesAFurtherNoteEachTime()
{
    Fixture fx;
    auto *page = new ZarqelinBookDetailPage(mughni());
    zq::runDetached(fx.app.navigator()->pushPage(page));
    fx.env.clock->advance(5);
    QVERIFY(awaitTask(page->saveAsNote()));
    QCOMPARE(fx.snack(), QStringLiteral("تم الحفظ في الملاحظات"));
    // Moves the test clock on between the two saves, so the second note is made at a different
    // time from the first; their ids are then expected to differ.
    fx.env.clock->advance(1000);
    QVERIFY(awaitTask(page->saveAsNote()));
    const QList<BookmarkModel> notes = fx.notes();
    QCOMPARE(notes.size(), 2);
    QVERIFY(notes.at(0).id() != notes.at(1).id());
    for (const BookmarkModel &note : notes) {
        QVERIFY(note.id().startsWith(QStringLiteral("book_41_")));
        QCOMPARE(note.agentId(), QStringLiteral("pustaka_turats"));
        QCOMPARE(note.fieldId(), QStringLiteral("pustaka"));
        // The agent title is the book's section, while the agent and field ids are constants
        // shared by the library's notes.
        QCOMPARE(note.agentTitle(), QStringLiteral("الفقه الشافعي"));
        QCOMPARE(note.fullAnswer(), LibraryBookTexts::citation(mughni()));
        QCOMPARE(note.bookReference(), QStringLiteral("مغني المحتاج - الخطيب الشربيني"));
        QCOMPARE(note.pageNumber(), QStringLiteral("الصفحات: ٢٬٤٠٠"));
        QCOMPARE(note.verificationStatus(), BookmarkVerificationStatus::unverified);
    }
    ZarqelinBook doubtful = mughni();
    // Only the page count differs from mughni(), so 50001 pages alone turns the status from
    // unverified to needs review. The exact limit is not pinned down here.
    doubtful.pages = QStringLiteral("50001");
    QCOMPARE(ZarqelinBookDetailPage::noteFor(doubtful, zq::DateTime::now()).verificationStatus(),
             BookmarkVerificationStatus::needsReview);
}

void BookNotesTest::libraryCardSaysNothingWhenTheNoteIsNotWritten()
{
    Fixture fx;
    std::exception_ptr reported;
    // Catches what the page reports in the background, since saveAsNote itself only answers false.
    zq::setAsyncErrorHandler([&](std::exception_ptr e) { reported = e; });
    auto *page = new ZarqelinBookDetailPage(mughni());
    zq::runDetached(fx.app.navigator()->pushPage(page));
    fx.env.preferences->failWrites = true;
    // The task ends normally with false instead of throwing into the caller.
    QVERIFY(!awaitTask(page->saveAsNote()));
    QCOMPARE(fx.snack(), QString());
    QVERIFY(reported);
    QVERIFY(fx.notes().isEmpty());
    zq::setAsyncErrorHandler(nullptr);
}

void BookNotesTest::sectionLabelsFollowTheLanguage()
{
    Fixture fx;
    BookDetailScreen *card = fx.openCard();
    // Searches the card's children afresh on every call, so it stays valid if rows are replaced
    // when the language changes. It gives an empty string when no row has the label.
    const auto sectionRowValue = [card] {
        for (BookFactRow *row : card->findChildren<BookFactRow *>())
            if (row->fact().label == QStringLiteral("القسم العلمي"))
                return row->fact().value;
        return QString();
    };
    QCOMPARE(sectionRowValue(), QStringLiteral("Fikih Syafi'i"));
    AppConfig::localeNotifier().setValue(QStringLiteral("en"));
    // QTRY_COMPARE evaluates the lambda again and again until it matches or times out, so the card
    // may update after the notifier has changed.
    QTRY_COMPARE(sectionRowValue(), QStringLiteral("Shafi'i jurisprudence"));
    // Everything else stays Arabic.
    QCOMPARE(card->saveButton()->text(), QStringLiteral("حفظ في الملاحظات"));
    QCOMPARE(card->layoutDirection(), Qt::RightToLeft);
}

void BookNotesTest::bookCardHoldsItsLayout()
{
    TestEnvironment env;
    awaitTask(env.cloud->initializeDefault());
    ZQ_VERIFY_LAYOUT(LayoutCheck::inEveryLanguage([](QWidget *host) { return new BookDetailScreen(minhaj(), std::nullopt, host); }));
    // Only id, title and author are set, so the second layout run covers a card lacking its
    // section, death year, labels, publisher and volumes.
    CanonicalBookPresentation::Fields bare;
    bare.id = QStringLiteral("1");
    bare.title = QStringLiteral("الأم");
    bare.author = QStringLiteral("محمد بن إدريس الشافعي");
    ZQ_VERIFY_LAYOUT(LayoutCheck::inEveryLanguage(
        [&](QWidget *host) { return new BookDetailScreen(CanonicalBookPresentation(bare), std::nullopt, host); }));
}

// Supplies main() with an application object for the widgets. The moc include after it is needed
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(BookNotesTest)
#include "book_notes_test.moc"
