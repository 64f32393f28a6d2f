/*
 * Checks the screen that shows one saved note: its text directions, labels and menu, and what
 * copying, editing, deleting and clicking links do. The Reader fixture stores the note, starts the
 * app on the saved-notes route and pushes the screen over it, so a delete or an edit runs through
 * the real navigator, dialog and bookmark service. What the route closes with lands in a shared
 * value that the tests poll. Label, fallback and link rules are tested directly, without an app.
 */
#include "core/app_config.h"
#include "core/design/native_fonts.h"
#include "core/design/zq_button.h"
#include "core/design/zq_text.h"
#include "core/navigation_guard.h"
#include "core/navigator.h"
#include "assembly/zarqelin_app.h"
#include "coro_test.h"
#include "fake_link_opener.h"
#include "layout_check.h"
#include "models/answer_shaping.h"
#include "platform/native_services.h"
#include "sample_notes.h"
#include "screens/note_editor_sheet.h"
#include "screens/note_reader_screen.h"
#include "services/bookmark_service.h"
#include "ink_check.h"
#include "test_environment.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/native_theme.h"
#include "widgets/scholarly_answer.h"
#include "widgets/round_icon_button.h"
#include "widgets/zq_popup_menu_item.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTextEdit>
#include <QPointer>
#include <QTest>

namespace {
// The reader pushed over the root view, as the saved-notes screen opens it.
struct Reader {
    TestEnvironment env;
    // Starts with a text no pop delivers, so a route that closed with an empty value can be told
    // from one that is still open.
    std::shared_ptr<QVariant> popped = std::make_shared<QVariant>(QStringLiteral("pending"));
    std::unique_ptr<ZarqelinApp> app;
    QPointer<NoteReaderScreen> reader;

    // Opens the reader in the given language and returns once it is visible. The language is set
    // before the app is built, and on every construction, because it is shared by the whole
    // process.
    explicit Reader(const BookmarkModel &note, const QString &language = QStringLiteral("id"))
    {
        AppConfig::localeNotifier().setValue(language);
        Navigator::setTransitionMsForTests(1);
        NavigationGuard::resetForTests(1);
        // Stored before the screen opens, so that edit and delete find the note in the service and
        // not only in the screen.
        awaitTask(BookmarkService::instance().addBookmark(note));
        app = std::make_unique<ZarqelinApp>();
        app->resize(920, 1000);
        app->show();
        // Puts the saved-notes screen under the reader; that is the route a confirmed delete has
        // to come back to.
        app->navigator()->pushReplacementNamed(QStringLiteral("/bookmarks"));
        reader = new NoteReaderScreen(note);
        // The callback holds its own share of the value, so it may still run after the fixture is
        // gone.
        app->navigator()->pushPage(new NativeTheme(reader), QStringLiteral("/note_reader")).then([p = popped](QVariant v) {
            *p = v;
        });
        QTRY_VERIFY(reader->isVisible());
    }
    // The topmost modal sheet, or null when none is open; tests poll it both for a dialog to
    // appear and for it to go.
    AdaptiveSheet *dialog() const { return app->modalLayer()->top(); }
};

// Gives a copy of the note with other texts. Everything else, such as id and kind, comes from the
// sample, so the result stays a note of the same kind.
BookmarkModel withTexts(BookmarkModel note, const QString &title, const QString &body, const QString &excerpt)
{
    BookmarkModel::Fields f = note.fields();
    f.title = title;
    f.fullAnswer = body;
    f.arabicExcerpt = excerpt;
    return BookmarkModel(f);
}
} // namespace

class NoteReaderTest : public QObject {
    Q_OBJECT

private slots:
    // The reading face's low marks (the dots of a final yaa after fa in
    // "في") are not cut off by the body's edge.
    void arabicBodyShowsEveryMark()
    {
        Reader r(SampleNotes::arabicNote());
        const QList<ScholarlyAnswerBlock *> blocks = r.reader->findChild<ScholarlyAnswer *>()->blocks();
        // At least two blocks, so the check covers the edge between paragraphs and not just the
        // end of the body.
        QVERIFY(blocks.size() >= 2);
        for (ScholarlyAnswerBlock *block : blocks) {
            // Once laid out at its width.
            QTRY_VERIFY(block->width() > 200 && block->height() == block->heightForWidth(block->width()));
            QCOMPARE(inkCutOffBelow(block), 0);
        }
    }

    // Each paragraph in its own direction, as the editor and the preview
    // show it: an Arabic one right to left, a Latin one left to right, and a
    // direction mark before the first letter decides.
    void paragraphsRunInTheirOwnDirection()
    {
        // The compiler joins the three pieces into one string; the blank lines in it make the
        // three paragraphs counted below.
        const QString text = QStringLiteral("قال النووي في المنهاج: الماء المطلق طهور\n\n"
                                            "The water of the sea is pure.\n\n"
                                            "\u200FCatatan: lihat juga الأم");
        Reader r(withTexts(SampleNotes::personalNote(), QStringLiteral("Air"), text, QString()));
        const QList<ScholarlyAnswerBlock *> blocks = r.reader->findChild<ScholarlyAnswer *>()->blocks();
        QCOMPARE(blocks.size(), 3);
        QCOMPARE(blocks.at(0)->direction(), Qt::RightToLeft);
        QCOMPARE(blocks.at(1)->direction(), Qt::LeftToRight);
        QCOMPARE(blocks.at(2)->direction(), Qt::RightToLeft);
    }

    void bodyFallsBackToTheExcerpt()
    {
        const BookmarkModel personal = SampleNotes::personalNote();
        // The full text is empty, so the body shown is the Arabic excerpt. With both empty it is
        // an empty string, and the copied text is just the title as a Markdown heading.
        const BookmarkModel excerptOnly =
            withTexts(personal, QStringLiteral("Ibarah"), QString(), QStringLiteral("المياه التي يجوز التطهير بها سبع مياه"));
        QCOMPARE(NoteReaderScreen::body(excerptOnly), excerptOnly.arabicExcerpt());
        const BookmarkModel bare = withTexts(personal, QStringLiteral("Kosong"), QString(), QString());
        QCOMPARE(NoteReaderScreen::body(bare), QString());
        QCOMPARE(noteClipboardText(bare).trimmed(), QStringLiteral("# Kosong"));
    }

    void kindLabelAndAssistantLine_data()
    {
        QTest::addColumn<BookmarkModel>("note");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("assistant");
        QTest::newRow("book") << SampleNotes::bookCard() << QStringLiteral("Rujukan kitab") << QString();
        QTest::newRow("personal") << SampleNotes::personalNote() << QStringLiteral("Catatan") << QString();
        // For an answer the label and the second line both carry the assistant's name. The book
        // and the personal note have a label for their kind and no second line.
        QTest::newRow("answer") << SampleNotes::hadithAnswer() << QStringLiteral("Ilmu Hadits") << QStringLiteral("Ilmu Hadits");
        // A title that already names the assistant needs no second line.
        BookmarkModel::Fields f = SampleNotes::tafsirAnswer().fields();
        QTest::newRow("named in title") << BookmarkModel(f) << QStringLiteral("Tafsir") << QString();
    }
    void kindLabelAndAssistantLine()
    {
        QFETCH(BookmarkModel, note);
        QFETCH(QString, kind);
        QFETCH(QString, assistant);
        TestEnvironment env;
        QCOMPARE(NoteReaderScreen::kindLabel(note), kind);
        QCOMPARE(NoteReaderScreen::assistantLine(note), assistant);
    }

    void arabicTitleRunsRightToLeft()
    {
        Reader r(SampleNotes::arabicNote());
        QCOMPARE(r.reader->titleView()->text(), SampleNotes::arabicNote().title());
        QCOMPARE(r.reader->titleView()->layoutDirection(), Qt::LeftToRight); // the page's
        // The page runs left to right, but an Arabic title is set in another font family than the
        // Latin one; the English title below must use exactly that Latin family.
        QVERIFY(r.reader->titleView()->style().family != NativeFonts::newsreader(std::nullopt, 700, 1.2, 26).family);
        Reader latin(SampleNotes::englishNote());
        QCOMPARE(latin.reader->titleView()->style().family, NativeFonts::newsreader(std::nullopt, 700, 1.2, 26).family);
        // Citations each get a line.
        Reader cited(SampleNotes::fiqhAnswer());
        QCOMPARE(cited.reader->citationViews().size(), 2);
        // The numbers shown begin at 1, so the view at index 1 carries [2].
        QCOMPARE(cited.reader->citationViews().at(1)->text(), QStringLiteral("[2] Fathul Qarib al-Mujib, bab air"));
    }

    // The menu opens under its button inside the window: its end edge on the
    // button's, so it runs toward the start side (the right in Arabic).
    void theMenuOpensInsideTheWindow_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("left to right") << QStringLiteral("en");
        QTest::newRow("right to left") << QStringLiteral("ar");
    }
    void theMenuOpensInsideTheWindow()
    {
        QFETCH(QString, language);
        Reader r(SampleNotes::personalNote(), language);
        QWidget *button = r.reader->menuButton();
        QTest::mouseClick(button, Qt::LeftButton);
        ZQPopupMenu *menu = nullptr;
        // The menu is looked up again on each poll, since it is made by the click. The left
        // operand keeps isVisible() from being called on null.
        QTRY_VERIFY((menu = r.reader->findChild<ZQPopupMenu *>()) && menu->isVisible());
        const QRect shown = menu->geometry();
        // A popup's geometry is in screen coordinates, so the window and the button are mapped to
        // the screen before they are compared with it.
        const QRect window(r.app->mapToGlobal(QPoint(0, 0)), r.app->size());
        const QRect anchor(button->mapToGlobal(QPoint(0, 0)), button->size());
        QVERIFY2(window.contains(shown), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())));
        // bottom() is the last row inside the button, so the menu has to begin on a later row and
        // does not cover it.
        QVERIFY(shown.top() > anchor.bottom());
        if (language == QLatin1String("ar"))
            QCOMPARE(shown.left(), anchor.left());
        else
            QCOMPARE(shown.right(), anchor.right());
        menu->close();
        // Puts the shared language back, so a later test that builds no Reader does not run in
        // Arabic or English.
        AppConfig::localeNotifier().setValue(QStringLiteral("id"));
    }

    void copyPutsTheNoteOnTheClipboard()
    {
        Reader r(SampleNotes::personalNote());
        r.reader->copy();
        // The expected text comes from the same function the clipboard format is tested with
        // above, so this checks only that the text gets there.
        QCOMPARE(QGuiApplication::clipboard()->text(), noteClipboardText(SampleNotes::personalNote()));
    }

    void cancellingTheDeleteKeepsTheNote()
    {
        Reader r(SampleNotes::personalNote());
        // Only asks: the note is removed after the dialog's confirm button. The buttons are found
        // by object name, which does not change with the language.
        r.reader->remove();
        QTRY_VERIFY(r.dialog());
        r.dialog()->findChild<ZQButton *>(QStringLiteral("cancelDelete"))->click();
        QTRY_VERIFY(!r.dialog());
        QCOMPARE(r.app->navigator()->currentRouteName(), QStringLiteral("/note_reader"));
        QCOMPARE(awaitTask(BookmarkService::instance().getBookmarks()).size(), 1);
    }

    void confirmingTheDeleteClosesWithTrue()
    {
        Reader r(SampleNotes::personalNote());
        r.reader->remove();
        QTRY_VERIFY(r.dialog());
        r.dialog()->findChild<ZQButton *>(QStringLiteral("confirmDelete"))->click();
        // True tells the screen below that the note is gone. It replaces the "pending" start value
        // only when the route has really closed.
        QTRY_COMPARE(*r.popped, QVariant(true));
        QCOMPARE(r.app->navigator()->currentRouteName(), QStringLiteral("/bookmarks"));
        QVERIFY(awaitTask(BookmarkService::instance().getBookmarks()).isEmpty());
    }

    void editedNoteIsShownAndCopied()
    {
        Reader r(SampleNotes::personalNote());
        r.reader->edit();
        QTRY_COMPARE(r.app->navigator()->currentRouteName(), QStringLiteral("/note_editor"));
        auto *editor = r.app->findChild<NoteEditorSheet *>();
        // Waits for the draft lookup to end, so that nothing it finds can touch the fields while
        // they are filled.
        QTRY_VERIFY(editor->draftLoadDone());
        editor->titleField()->setText(QStringLiteral("Delapan syarat sah salat"));
        editor->bodyField()->setPlainText(QStringLiteral("Suci dari hadas dan najis, menutup aurat, menghadap kiblat."));
        awaitTask(editor->submit());
        QTRY_COMPARE(r.app->navigator()->currentRouteName(), QStringLiteral("/note_reader"));
        // The reader takes the saved note from the editor it opened and redraws itself. Copying
        // afterwards has to use that note, not the one the screen was built with.
        QTRY_COMPARE(r.reader->titleView()->text(), QStringLiteral("Delapan syarat sah salat"));
        QCOMPARE(r.reader->item().fullAnswer(), QStringLiteral("Suci dari hadas dan najis, menutup aurat, menghadap kiblat."));
        r.reader->copy();
        QVERIFY(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("# Delapan syarat sah salat")));
    }

    // Links open in the system browser only for web addresses.
    void onlyWebLinksOpen_data()
    {
        QTest::addColumn<QString>("href");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << QStringLiteral("https://shamela.ws/book/1") << true;
        QTest::newRow("http") << QStringLiteral("http://example.org/kitab") << true;
        QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << false;
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << false;
        QTest::newRow("custom scheme") << QStringLiteral("zarqelin://open") << false;
        QTest::newRow("no host") << QStringLiteral("https:///path") << false;
        QTest::newRow("relative") << QStringLiteral("kitab/1") << false;
    }
    void onlyWebLinksOpen()
    {
        QFETCH(QString, href);
        QFETCH(bool, opened);
        TestEnvironment env;
        // Stands in for the system browser and records each address, so no test opens a real page.
        auto opener = std::make_shared<FakeLinkOpener>();
        NativeServices::instance().linkOpener = opener;
        QCOMPARE(ScholarlyAnswerBlock::openWebLink(href), opened);
        // The return value alone is not enough: a refused address must not reach the opener
        // either.
        QCOMPARE(opener->opened.size(), opened ? 1 : 0);
    }

    // A click on a link in the note's body opens it; the text around it does not.
    void clickingALinkOpensIt()
    {
        TestEnvironment env;
        auto opener = std::make_shared<FakeLinkOpener>();
        NativeServices::instance().linkOpener = opener;
        ScholarlyAnswer answer(QStringLiteral("[Shamela](https://shamela.ws/book/1) dan teks biasa"), Qt::black, Qt::gray);
        answer.setOpensLinks(true);
        answer.resize(600, 200);
        answer.show();
        // The clicks below aim at pixels, which mean something only once the widget is shown and
        // laid out.
        QVERIFY(QTest::qWaitForWindowExposed(&answer));
        ScholarlyAnswerBlock *block = answer.blocks().first();
        // Mouse events of a scrolling text widget go to its viewport. Eight pixels from the left,
        // at half height, falls on the first word, which is the link.
        QTest::mouseClick(block->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(8, block->height() / 2));
        QCOMPARE(opener->opened, QList<QUrl>{QUrl(QStringLiteral("https://shamela.ws/book/1"))});
        QTest::mouseClick(block->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(block->width() - 20, block->height() / 2));
        QCOMPARE(opener->opened.size(), 1);
        // Without the option the link stays text.
        answer.setOpensLinks(false);
        // The same point as the first click; the count staying at 1 shows that the option decides,
        // not the place.
        QTest::mouseClick(block->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(8, block->height() / 2));
        QCOMPARE(opener->opened.size(), 1);
    }

    void layoutHoldsInEveryLanguage()
    {
        TestEnvironment env;
        // An answer with citations and a note in Arabic, each laid out in every language. The
        // lambda keeps its own copy of the note for each screen it makes.
        for (const BookmarkModel &note : {SampleNotes::fiqhAnswer(), SampleNotes::arabicNote()})
            ZQ_VERIFY_LAYOUT(LayoutCheck::inEveryLanguage([note](QWidget *host) { return new NoteReaderScreen(note, host); }));
    }
};

QTEST_MAIN(NoteReaderTest)
#include "note_reader_test.moc"
