/*
 * Drives the saved-notes screen as a user would, from notes put into fake preferences to what the
 * cards, chips, banner and opened pages show. NotesScreen builds a ZarqelinApp on a
 * TestEnvironment, goes to /bookmarks and waits until loading has ended, so notes and sign-in are
 * set up before that. The checks then read the model, the widgets, painted pixels or the fake
 * cloud's record of calls. The interface language and the navigation settings are static and
 * outlive a case, so open sets them again each time.
 */
#include "core/app_config.h"
#include "core/design/zq_button.h"
#include "core/design/zq_text.h"
#include "core/design/zq_text_field.h"
#include "core/navigation_guard.h"
#include "core/navigator.h"
#include "assembly/zarqelin_app.h"
#include "coro_test.h"
#include "layout_check.h"
#include "sample_notes.h"
#include "screens/bookmark_screen.h"
#include "screens/book_detail_screen.h"
#include "screens/note_reader_screen.h"
#include "screens/zarqelin_book_detail_page.h"
#include "services/canonical_library_service.h"
#include "services/zarqelin_catalog_repository.h"
#include "widgets/catalog/book_card_texts.h"
#include "widgets/catalog/library_book_texts.h"
#include "fake_asset_bundle.h"
#include "core/design/zq_button.h"
#include "services/bookmark_service.h"
#include "test_environment.h"
#include "widgets/notes/note_card_list.h"
#include "widgets/notes/note_list_model.h"
#include "widgets/pull_to_refresh.h"
#include "widgets/snack_bar_message.h"
#include "widgets/zq_chip.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

namespace {
using Json = nlohmann::ordered_json;

// Two books of the Shafi'i catalogue in its card form, the second with its
// full edition data.
QByteArray shafiiCatalogue()
{
    // The order matters: aSavedBookReopensItsOwnCard takes the second book with at(1), because its
    // edition data must survive saving. The JSON library turns the nested braces into objects,
    // since each inner pair starts with a string.
    Json list = Json::array();
    list.push_back({{"id", 1}, {"الكتاب", "المجموع شرح المهذب"}, {"المؤلف", "يحيى بن شرف النووي"},
                    {"القسم", "الفقه الشافعي"}, {"tahun_wafat", 676}});
    list.push_back({{"id", 2},
                    {"الكتاب", "روضة الطالبين وعمدة المفتين"},
                    {"الاسم_المختصر", "روضة الطالبين"},
                    {"المؤلف", "يحيى بن شرف النووي"},
                    {"القسم", "الفقه الشافعي"},
                    {"tahun_wafat", 676},
                    {"المحقق_أو_المعتني", "زهير الشاويش"},
                    {"الناشر", "المكتب الإسلامي، بيروت"},
                    {"سنة_الطبع_والطبعة", "الثالثة، 1412 هـ - 1991 م"},
                    {"عدد_الأجزاء", "12"}});
    return QByteArray::fromStdString(list.dump());
}

// The root view showing the saved notes as the route opens them.
struct NotesScreen {
    // Members are destroyed in reverse order, so the app goes before the environment whose fakes
    // it runs on. Keep this one first.
    TestEnvironment env;
    std::unique_ptr<ZarqelinApp> app;
    // A QPointer, because the page belongs to the app and can be deleted while this struct lives;
    // the pointer then turns null.
    QPointer<BookmarkScreen> screen;

    // The notes are stored before open, since the screen reads them as it is opened.
    explicit NotesScreen(const QList<BookmarkModel> &notes, QSize size = {920, 1000}, const QString &language = QStringLiteral("id"))
    {
        SampleNotes::store(*env.preferences, notes);
        open(size, language);
    }
    // For cases that first sign in, change the cloud's mode or store other data, and then call
    // open themselves.
    NotesScreen() = default;

    void open(QSize size = {920, 1000}, const QString &language = QStringLiteral("id"))
    {
        // Language, transition time and navigation guard are set before the app is built, so its
        // first page already runs with them.
        AppConfig::localeNotifier().setValue(language);
        Navigator::setTransitionMsForTests(1);
        NavigationGuard::resetForTests(1);
        app = std::make_unique<ZarqelinApp>();
        app->resize(size);
        app->show();
        app->navigator()->pushReplacementNamed(QStringLiteral("/bookmarks"));
        // The new page is current as soon as the push returns, though its notes may still be
        // loading. The cast gives null for a page of another type.
        screen = qobject_cast<BookmarkScreen *>(app->navigator()->currentPage());
        QVERIFY(screen);
        // Thousands of notes under the sanitizers on two busy cores take
        // several seconds to read.
        QTRY_VERIFY_WITH_TIMEOUT(!screen->loading(), 30000);
    }
    QString countText() const { return screen->findChild<ZQText *>(QStringLiteral("noteCount"))->text(); }
    QStringList chipLabels() const
    {
        QStringList labels;
        for (ZQChip *chip : screen->findChildren<ZQChip *>())
            labels << chip->property("category").toString();
        return labels;
    }
    ZQButton *emptyAction() const { return screen->findChild<ZQButton *>(QStringLiteral("emptyAction")); }
    // Cards are painted in the list's viewport and are not widgets of their own, so the click goes
    // to the viewport at the middle of the card's rectangle. The card must be in view.
    void clickCard(int index)
    {
        NoteCardList *list = screen->list();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->cardRect(index).center());
    }
};
} // namespace

// The cases share no widgets: each has its own TestEnvironment, directly or within NotesScreen.
// Results that arrive later are awaited with QTRY macros, which keep the event loop running
// between attempts.
class BookmarkScreenTest : public QObject {
    Q_OBJECT

private slots:
    void emptyCollectionOffersTheFixedCategoriesAndWriting()
    {
        NotesScreen s;
        s.open();
        // Semua and four fixed categories are offered although no note belongs to them yet.
        QCOMPARE(s.chipLabels(), (QStringList{QStringLiteral("Semua"), QStringLiteral("Fikih Syafi'i"),
                                              QStringLiteral("Fikih Vavezedaze"), QStringLiteral("Hadis"),
                                              QStringLiteral("Tafsir")}));
        QCOMPARE(s.countText(), QStringLiteral("0 catatan tersimpan"));
        // isVisibleTo looks only at what is hidden between the view and the screen, so the answer
        // does not depend on the state of the window.
        QVERIFY(s.screen->emptyView()->isVisibleTo(s.screen));
        QCOMPARE(s.emptyAction()->text(), QStringLiteral("Tulis catatan"));
        // The button opens the editor for a new note.
        s.emptyAction()->click();
        QTRY_COMPARE(s.app->navigator()->currentRouteName(), QStringLiteral("/note_editor"));
    }

    void listsNotesOfEveryKindInStoredOrder_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("one") << 1;
        QTest::newRow("every kind") << int(SampleNotes::all().size());
        QTest::newRow("many") << 2500;
    }
    void listsNotesOfEveryKindInStoredOrder()
    {
        QFETCH(int, count);
        // A count of 1 or the size of the sample set picks SampleNotes' own notes; another count
        // is filled with generated ones. 2500 makes a list far longer than the window.
        const QList<BookmarkModel> notes =
            count == 1 ? QList<BookmarkModel>{SampleNotes::fiqhAnswer()}
                       : count == SampleNotes::all().size() ? SampleNotes::all() : SampleNotes::generated(count);
        NotesScreen s(notes);
        QCOMPARE(s.countText(), QStringLiteral("%1 catatan tersimpan").arg(count));
        QVERIFY(s.screen->list()->isVisibleTo(s.screen));
        QStringList ids;
        for (const BookmarkModel &n : notes)
            ids << n.id();
        QCOMPARE(s.screen->model()->shownIds(), ids);
        // Only the rows in view are painted.
        const auto [first, last] = s.screen->list()->visibleRange();
        QCOMPARE(first, 0);
        // With one note the last row can be at most 0, and with 2500 it must stay below 40, so
        // painting does not grow with the collection.
        QVERIFY(last < std::min(count, 40));
    }

    void cardTextsFollowTheKind()
    {
        NotesScreen s(SampleNotes::all());
        NoteListModel *model = s.screen->model();
        // Finds the row by id, so the checks do not depend on where a sample note stands in the
        // list.
        const auto kindOf = [model](const QString &id) {
            const int row = model->shownIds().indexOf(id);
            return model->data(model->index(row), NoteListModel::KindRole).toString();
        };
        // A book and a personal note are labelled by what they are, an answer by its subject, such
        // as Tafsir.
        QCOMPARE(kindOf(SampleNotes::bookCard().id()), QStringLiteral("Rujukan kitab"));
        QCOMPARE(kindOf(SampleNotes::personalNote().id()), QStringLiteral("Catatan"));
        QCOMPARE(kindOf(SampleNotes::tafsirAnswer().id()), QStringLiteral("Tafsir"));
        const int row = model->shownIds().indexOf(SampleNotes::fiqhAnswer().id());
        // An answer's title comes from its heading; its snippet has no Markdown marks.
        QCOMPARE(model->data(model->index(row), NoteListModel::TitleRole).toString(),
                 QStringLiteral("Air yang sah untuk bersuci"));
        const QString snippet = model->data(model->index(row), NoteListModel::SnippetRole).toString();
        QVERIFY2(snippet.startsWith(QStringLiteral("Menurut Matan Abi Syuja'")), qPrintable(snippet));
    }

    void twoColumnsFromAThousandPixels_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("999") << 999 << 1;
        QTest::newRow("1000") << 1000 << 2;
    }
    void twoColumnsFromAThousandPixels()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        NotesScreen s(SampleNotes::all(), QSize(width, 1000));
        NoteCardList *list = s.screen->list();
        QCOMPARE(list->columns(), columns);
        if (columns == 2) {
            // Row k holds cards 2k and 2k+1; an odd count leaves the last right cell empty.
            QCOMPARE(list->cardRect(2).top(), list->cardRect(3).top());
            QVERIFY(list->cardRect(2).left() < list->cardRect(3).left());
            // Card 6 stands at the left of row 3 with no card 7 beside it. The point takes its x
            // from card 5, in the right column, and its y from card 6, which is the empty cell,
            // and indexAt must report no card there.
            const QRect last = list->cardRect(6);
            QCOMPARE(list->indexAt(QPoint(list->cardRect(5).center().x(), last.center().y())), -1);
        } else {
            QVERIFY(list->cardRect(1).top() > list->cardRect(0).bottom());
        }
    }

    void rightToLeftPutsTheFirstCardOnTheRight()
    {
        // 1200 pixels give two columns; with one column there would be no left and right to
        // compare.
        NotesScreen s(SampleNotes::all(), QSize(1200, 1000), QStringLiteral("ar"));
        NoteCardList *list = s.screen->list();
        QVERIFY(list->cardRect(0).left() > list->cardRect(1).left());
        // The language outlives this app, so it is put back for whatever runs next.
        AppConfig::localeNotifier().setValue(QStringLiteral("id"));
    }

    // A snippet runs, like the note it comes from, in its own direction (its
    // first letter's) and is aligned to its start, whatever the interface
    // language: an Arabic paragraph's snippet sits at the card's right edge.
    void snippetsRunInTheirOwnDirection_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("body");
        QTest::newRow("Arabic note, English interface") << QStringLiteral("en") << SampleNotes::arabicNote().fullAnswer();
        QTest::newRow("Arabic note, Indonesian interface") << QStringLiteral("id") << SampleNotes::arabicNote().fullAnswer();
        // The text opens with a quotation mark and then an Arabic letter, while most of its words
        // are Latin. A direction taken from the interface or from the majority of letters would
        // put it on the left.
        QTest::newRow("Arabic first, then more Latin words")
            << QStringLiteral("en") << QStringLiteral("«قال المصنف» is how the commentary quotes the author of the Minhaj");
    }
    void snippetsRunInTheirOwnDirection()
    {
        QFETCH(QString, language);
        QFETCH(QString, body);
        BookmarkModel::Fields f = SampleNotes::arabicNote().fields();
        f.fullAnswer = body;
        NotesScreen s({BookmarkModel(f)}, QSize(920, 1000), language);
        NoteCardList *list = s.screen->list();
        const QRect card = list->cardRect(0);
        // The card as it stands once it has come in.
        list->viewport()->grab();
        QTRY_VERIFY(!list->animating());
        // The first grab only forces a paint, and its picture is dropped; this one is taken once
        // the cards stand still. Card rectangles serve as pixel positions below, which holds at a
        // device pixel ratio of 1.
        const QImage picture = list->viewport()->grab().toImage();
        // The snippet is the card's last line: ink in its lowest third.
        const int top = card.top() + 2 * card.height() / 3;
        const int bottom = card.bottom() - NoteCardList::kPadding / 2;
        // Sampled half a padding in from the left edge, where no text is painted, so it gives the
        // card's background to compare with.
        const QRgb fill = picture.pixel(card.left() + NoteCardList::kPadding / 2, top);
        // The bounds start crossed, so the first ink pixel sets both. If none is found, rightmost
        // stays left of leftmost and the check after the loops reports that no snippet was drawn.
        int leftmost = card.right();
        int rightmost = card.left();
        for (int y = top; y < bottom; ++y) {
            // Four pixels on either side are left out so that the card's edge does not count as
            // ink. The threshold of 60 grey levels out of 255 passes over faint smoothing around
            // the letters.
            for (int x = card.left() + 4; x < card.right() - 4; ++x) {
                const QRgb p = picture.pixel(x, y);
                if (std::abs(qGray(p) - qGray(fill)) > 60) {
                    leftmost = std::min(leftmost, x);
                    rightmost = std::max(rightmost, x);
                }
            }
        }
        QVERIFY2(rightmost > leftmost, "no snippet drawn");
        // Ink must reach to within 4 pixels of the right padding. The next check wants more than
        // 40 free pixels after the left padding, so a snippet that merely fills its line cannot
        // pass as aligned to the right.
        QVERIFY2(rightmost >= card.right() - NoteCardList::kPadding - 4, qPrintable(QString::number(rightmost)));
        QVERIFY2(leftmost > card.left() + NoteCardList::kPadding + 40, qPrintable(QString::number(leftmost)));
        AppConfig::localeNotifier().setValue(QStringLiteral("id"));
    }

    void searchIsArabicInsensitiveAndResets()
    {
        NotesScreen s(SampleNotes::all());
        s.screen->findChild<QAbstractButton *>(QStringLiteral("searchToggle"))->click();
        QVERIFY(s.screen->searchOpen());
        QVERIFY(s.screen->searchField()->isVisibleTo(s.screen));
        s.screen->searchField()->setText(QStringLiteral("المشمس"));
        QCOMPARE(s.screen->model()->shownIds(), QStringList{SampleNotes::arabicNote().id()});
        // The count follows the filter, not the number of stored notes.
        QCOMPARE(s.countText(), QStringLiteral("1 catatan tersimpan"));

        s.screen->searchField()->setText(QStringLiteral("zakat fitrah"));
        QVERIFY(s.screen->emptyView()->isVisibleTo(s.screen));
        // Notes exist but none match, so the button offers to remove the filter instead of writing
        // a note.
        QCOMPARE(s.emptyAction()->text(), QStringLiteral("Hapus filter"));
        // A category is chosen on top of the search, so that a single press has both to clear.
        s.screen->selectCategory(QStringLiteral("Tafsir"));
        s.emptyAction()->click();
        QCOMPARE(s.screen->selectedCategory(), QStringLiteral("Semua"));
        QCOMPARE(s.screen->query(), QString());
        QCOMPARE(s.screen->model()->shownCount(), SampleNotes::all().size());

        // Closing the search empties it.
        s.screen->searchField()->setText(QStringLiteral("Tafsir"));
        s.screen->findChild<QAbstractButton *>(QStringLiteral("searchToggle"))->click();
        QVERIFY(!s.screen->searchOpen());
        QCOMPARE(s.screen->searchField()->text(), QString());
        QCOMPARE(s.screen->model()->shownCount(), SampleNotes::all().size());
    }

    void serviceChangesReachTheOpenScreen()
    {
        NotesScreen s({SampleNotes::tafsirAnswer(), SampleNotes::fiqhAnswer()});
        s.screen->selectCategory(QStringLiteral("Tafsir"));
        QCOMPARE(s.screen->model()->shownCount(), 1);
        // A note saved elsewhere appears without any action here.
        awaitTask(BookmarkService::instance().addBookmark(SampleNotes::hadithAnswer()));
        // The fixed categories include Hadis but not Ilmu Hadits, so this name shows that the new
        // note has reached the screen.
        QTRY_VERIFY(s.screen->categories().contains(QStringLiteral("Ilmu Hadits")));
        // Deleting the only note of the chosen category goes back to "Semua".
        awaitTask(BookmarkService::instance().deleteBookmark(SampleNotes::tafsirAnswer().id()));
        QTRY_COMPARE(s.screen->selectedCategory(), QStringLiteral("Semua"));
        // The newly added note stands first, ahead of the one that was there before.
        QCOMPARE(s.screen->model()->shownIds(),
                 (QStringList{SampleNotes::hadithAnswer().id(), SampleNotes::fiqhAnswer().id()}));
    }

    void damagedListShowsAnEmptyCollection()
    {
        NotesScreen s;
        SampleNotes::storeDamaged(*s.env.preferences);
        // Copied before the screen opens, since loading puts the text under another key.
        // keyFor(std::nullopt) is the key used with nobody signed in.
        const QString damaged = s.env.preferences->values.value(BookmarkService::keyFor(std::nullopt)).toString();
        s.open();
        QCOMPARE(s.countText(), QStringLiteral("0 catatan tersimpan"));
        QVERIFY(s.screen->emptyView()->isVisibleTo(s.screen));
        // The damaged text is kept aside, not lost.
        bool backedUp = false;
        // The backup's full key is not known here, so the entries are searched for one that has
        // the marker in its key and exactly the same text.
        for (auto it = s.env.preferences->values.cbegin(); it != s.env.preferences->values.cend(); ++it)
            backedUp = backedUp || (it.key().contains(QLatin1String("_corrupt_")) && it.value().toString() == damaged);
        QVERIFY(backedUp);
    }

    void pendingNotesShowTheBannerAndSyncOnRequest()
    {
        NotesScreen s;
        awaitTask(s.env.cloud->initializeDefault());
        BookmarkService::setCloudWaitMsForTests(40);
        const QString uid = QStringLiteral("uid-banner");
        s.env.auth->signIn(uid, QStringLiteral("aisyah@example.com"));
        s.env.documents->mode = FakeCloudDocuments::Mode::Offline;
        // The notes go under this user's key while the cloud is offline, so all three wait for
        // upload and the banner counts three.
        SampleNotes::store(*s.env.preferences,
                           {SampleNotes::fiqhAnswer(), SampleNotes::personalNote(), SampleNotes::bookCard()}, uid);
        s.open();
        QTRY_VERIFY(s.screen->pendingBanner()->isVisible());
        auto *text = s.screen->pendingBanner()->findChild<ZQText *>();
        QTRY_COMPARE(text->text(), QStringLiteral("3 catatan tersimpan di perangkat dan menunggu koneksi."));
        // The start's triggers (the sign-in, the user's profile read offline,
        // the screen) have each tried once before the connection comes back.
        QTRY_COMPARE(int(s.env.documents->callsOf(QStringLiteral("list")).size()), 3);
        // A synchronisation still running would blur the count of list calls taken next.
        QTRY_VERIFY(!BookmarkService::instance().isSyncing());

        // Two quick presses start one synchronisation.
        s.env.documents->mode = FakeCloudDocuments::Mode::Normal;
        // The delay holds back the cloud's answer, so the busy state of the button can be checked
        // before the work is done.
        s.env.documents->delayMs = 20;
        const int listsBefore = int(s.env.documents->callsOf(QStringLiteral("list")).size());
        auto *button = s.screen->pendingBanner()->findChild<ZQButton *>(QStringLiteral("syncNow"));
        button->click();
        QVERIFY(s.screen->syncing());
        QVERIFY(!button->isEnabled());
        QCOMPARE(button->text(), QStringLiteral("Menyinkronkan…"));
        // Calls the screen directly, since the button is disabled by now and would ignore a second
        // click.
        s.screen->syncBookmarks();
        QTRY_VERIFY(!s.screen->syncing());
        // Exactly one more list call means that the second request started no synchronisation of
        // its own.
        QCOMPARE(int(s.env.documents->callsOf(QStringLiteral("list")).size()), listsBefore + 1);
        QTRY_VERIFY(!s.screen->pendingBanner()->isVisible());
    }

    // Pulling past the top of the cards (or of the empty view), or F5,
    // synchronises with the indicator showing until the reload is in.
    void pullAndTheKeySynchronise_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("withNotes");
        QTest::newRow("wheel over the cards") << "wheel" << true;
        QTest::newRow("touchpad over the empty view") << "touchpad" << false;
        QTest::newRow("F5") << "key" << true;
    }
    void pullAndTheKeySynchronise()
    {
        QFETCH(QString, how);
        QFETCH(bool, withNotes);
        NotesScreen s;
        awaitTask(s.env.cloud->initializeDefault());
        const QString uid = QStringLiteral("uid-pull");
        s.env.auth->signIn(uid, QStringLiteral("aisyah@example.com"));
        if (withNotes)
            SampleNotes::store(*s.env.preferences, {SampleNotes::fiqhAnswer(), SampleNotes::personalNote()}, uid);
        s.open();
        // Opening the screen can start a synchronisation by itself. It has to end first, or it
        // could be taken for the one asked for below.
        QTRY_VERIFY(!BookmarkService::instance().isSyncing());
        QWidget *view = withNotes ? s.screen->list()->viewport() : s.screen->emptyView();
        QTRY_VERIFY(view->isVisible());
        s.env.documents->delayMs = 60;
        const int lists = int(s.env.documents->callsOf(QStringLiteral("list")).size());
        PullToRefresh *refresher = s.screen->refresher();
        if (how == QLatin1String("key")) {
            // The window is made active so that the list can take the keyboard focus before the
            // key is sent.
            QApplication::setActiveWindow(s.app.get());
            s.screen->list()->setFocus();
            QTest::keyClick(s.screen->list(), PullToRefresh::kKey);
        } else {
            const bool pad = how == QLatin1String("touchpad");
            const QPointF at(view->width() / 2.0, 20);
            // Positive deltas scroll up, here past the top. A mouse notch is 120 angle units with
            // no pixels and no phase, while the touchpad step is 40 pixels in the ScrollUpdate
            // phase. At most four steps are sent, and the loop ends once the pull has set off the
            // refresh.
            for (int step = 0; step < 4 && !refresher->refreshing(); ++step) {
                QWheelEvent up(at, view->mapToGlobal(at), pad ? QPoint(0, 40) : QPoint(), QPoint(0, pad ? 40 : 120),
                               Qt::NoButton, Qt::NoModifier, pad ? Qt::ScrollUpdate : Qt::NoScrollPhase, false);
                QCoreApplication::sendEvent(view, &up);
                // The indicator has to show from the first step, before the pull is long enough,
                // unless that step already started the refresh.
                if (step == 0)
                    QVERIFY(refresher->isVisible() || refresher->refreshing());
            }
        }
        QVERIFY(refresher->refreshing());
        QVERIFY(s.screen->syncing());
        QVERIFY(refresher->isVisible());
        QCOMPARE(refresher->geometry().top(), PullToRefresh::kDisplacement);
        QTRY_VERIFY(!refresher->refreshing());
        QVERIFY(!s.screen->syncing());
        // At least one further list call shows that the cloud was really asked and the indicator
        // was not just for show.
        QVERIFY(int(s.env.documents->callsOf(QStringLiteral("list")).size()) > lists);
        QTRY_VERIFY(!s.app->findChildren<SnackBarMessage *>().isEmpty());
        QCOMPARE(s.app->findChildren<SnackBarMessage *>().last()->property("text").toString(),
                 QStringLiteral("Catatan berhasil disinkronkan ke cloud."));
        QTRY_VERIFY(!refresher->isVisible());
    }

    void cardsOpenTheReaderOrTheBookCard()
    {
        NotesScreen s({SampleNotes::personalNote()});
        s.clickCard(0);
        QTRY_COMPARE(s.app->navigator()->currentRouteName(), QStringLiteral("/note_reader"));
        // The route's page wraps the reader: findChild searches below the page and would not
        // return the page itself.
        auto *reader = s.app->navigator()->currentPage()->findChild<NoteReaderScreen *>();
        QVERIFY(reader);
        QCOMPARE(reader->item().id(), SampleNotes::personalNote().id());
    }

    // A book saved from either book card, opened again from the notes, shows
    // that card with the same facts and citation.
    void aSavedBookReopensItsOwnCard_data()
    {
        QTest::addColumn<bool>("library");
        QTest::newRow("catalogue book card") << false;
        QTest::newRow("research-library book card") << true;
    }
    void aSavedBookReopensItsOwnCard()
    {
        QFETCH(bool, library);
        // Starts from a stored empty list, so the book saved below becomes note 0.
        NotesScreen s(QList<BookmarkModel>{});
        awaitTask(s.env.cloud->initializeDefault());
        // The bundle must be filled before either branch loads its books, since both read the same
        // asset.
        FakeAssetBundle assets;
        // The Shafi'i catalogue, read by both the catalogue and the research library.
        assets.put(QString::fromLatin1(CanonicalLibraryService::kSyafiiAsset), shafiiCatalogue());

        if (library) {
            const ZarqelinBook saved = awaitTask(ZarqelinCatalogRepository::instance().loadBooksForModule(
                                                     QStringLiteral("fiqh_syafii")))
                                           .at(1);
            QCOMPARE(saved.title, QStringLiteral("روضة الطالبين وعمدة المفتين"));
            ZarqelinBookDetailPage card(saved);
            QVERIFY(awaitTask(card.saveAsNote()));
            // The card on the stack is not connected to the open screen here; the note arrives
            // there through the service, hence the wait.
            QTRY_COMPARE(s.screen->model()->shownCount(), 1);
            const BookmarkModel note = s.screen->model()->noteAt(0);
            s.clickCard(0);
            ZarqelinBookDetailPage *reopened = nullptr;
            // Each attempt repeats the cast, which gives null until the book's card is the current
            // page. The assignment needs its own parentheses inside the macro.
            QTRY_VERIFY((reopened = qobject_cast<ZarqelinBookDetailPage *>(s.app->navigator()->currentPage())));
            // The reopened book must equal the one before saving, so the note has to hold enough
            // to find or rebuild it in full.
            QCOMPARE(reopened->book(), saved);
            QCOMPARE(ZarqelinBookDetailPage::editionFacts(reopened->book()), ZarqelinBookDetailPage::editionFacts(saved));
            QCOMPARE(ZarqelinBookDetailPage::statsFor(reopened->book()), ZarqelinBookDetailPage::statsFor(saved));
            // The note's text is the citation itself, so it must match the one made from the
            // reopened book.
            QCOMPARE(LibraryBookTexts::citation(reopened->book()), note.fullAnswer());
            reopened->copyButton()->click();
            QCOMPARE(QGuiApplication::clipboard()->text(), LibraryBookTexts::clipboardText(saved));
        } else {
            const CanonicalBookPresentation saved =
                awaitTask(CanonicalLibraryService::instance().loadSyafiiCatalog()).at(1);
            const AgentModel shafii = AgentModel::defaultAgents().at(1);
            // Guards the at(1) above: if the order of the default agents changes, the failure
            // shows here and not later as a wrong card.
            QCOMPARE(shafii.agentId, QStringLiteral("fiqh_syafii"));
            BookDetailScreen card(saved, shafii);
            // Toggling a book that is not saved yet saves it, which isSaved confirms before the
            // note is looked for.
            awaitTask(card.toggleSave());
            QVERIFY(card.isSaved());
            QTRY_COMPARE(s.screen->model()->shownCount(), 1);
            s.clickCard(0);
            BookDetailScreen *reopened = nullptr;
            QTRY_VERIFY((reopened = qobject_cast<BookDetailScreen *>(s.app->navigator()->currentPage())));
            QCOMPARE(reopened->book(), saved);
            QCOMPARE(reopened->agent()->agentId, shafii.agentId);
            reopened->copyButton()->click();
            QCOMPARE(QGuiApplication::clipboard()->text(), BookCardTexts::citation(saved));
            // The editor's name stands only in the second book's edition data, so finding it shows
            // that these data survived saving and reopening.
            QVERIFY(QGuiApplication::clipboard()->text().contains(QStringLiteral("زهير الشاويش")));
        }
    }

    // A book note whose book is in no catalogue opens in the reader with the
    // citation it was saved with, not as a card claiming the data are missing.
    void aBookFoundNowhereOpensInTheReader_data()
    {
        // The catalogue supplied below holds the ids 1 and 2, so neither row can find its book
        // there.
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("agentId");
        QTest::newRow("catalogue book") << QStringLiteral("book_not_in_any_catalogue") << QStringLiteral("fiqh_syafii");
        QTest::newRow("research-library book") << QStringLiteral("book_999_1765000000000") << QStringLiteral("pustaka_turats");
    }
    void aBookFoundNowhereOpensInTheReader()
    {
        QFETCH(QString, id);
        QFETCH(QString, agentId);
        BookmarkModel::Fields f = SampleNotes::bookCard().fields();
        f.id = id;
        f.agentId = agentId;
        NotesScreen s({BookmarkModel(f)});
        // The catalogue is in place before the click, so the lookup fails for want of a matching
        // book and not for want of a catalogue.
        FakeAssetBundle assets;
        assets.put(QString::fromLatin1(CanonicalLibraryService::kSyafiiAsset), shafiiCatalogue());
        s.clickCard(0);
        QTRY_COMPARE(s.app->navigator()->currentRouteName(), QStringLiteral("/note_reader"));
        auto *reader = s.app->navigator()->currentPage()->findChild<NoteReaderScreen *>();
        QVERIFY(reader);
        // The id and agent were changed but not the answer, so the reader must show the sample's
        // own text.
        QCOMPARE(NoteReaderScreen::body(reader->item()), SampleNotes::bookCard().fullAnswer());
    }

    void layoutHoldsInEveryLanguage_data()
    {
        QTest::addColumn<int>("state");
        QTest::newRow("notes") << 0;
        QTest::newRow("empty") << 1;
    }
    void layoutHoldsInEveryLanguage()
    {
        QFETCH(int, state);
        // State 1 stores nothing in this fresh environment, so the screen shows its empty view.
        TestEnvironment env;
        if (state == 0)
            SampleNotes::store(*env.preferences, SampleNotes::all());
        // The screen is built here without the app, as a child of host, which thereby owns it.
        // Loading should be over when it is returned, or the layout would be measured without its
        // notes.
        ZQ_VERIFY_LAYOUT(LayoutCheck::inEveryLanguage([](QWidget *host) {
            auto *screen = new BookmarkScreen(host);
            // The stored notes may already be read by now.
            if (screen->loading())
                QSignalSpy(screen, &BookmarkScreen::loaded).wait(2000);
            return screen;
        }));
    }
};

// These cases show widgets and therefore need the QApplication that QTEST_MAIN creates when Qt
// Widgets is in use.
QTEST_MAIN(BookmarkScreenTest)
#include "bookmark_screen_test.moc"
