/*
 * Runs the note editor sheet inside a real app window against a test preferences store and checks
 * what reaches the user, the draft store and the saved notes. The Editor fixture pushes the sheet
 * and records what the push completes with; a test then types, formats, closes or submits, and
 * waits on the event loop for the auto-save pause and the route change. Results are read from
 * three places: the recorded outcome, the preferences' values and write log, and the bookmark
 * service. Delays and failing keys have to be set on the store before the action they are meant to
 * disturb. The layout test builds the sheet alone, without the app.
 */
#include "core/app_config.h"
#include "core/design/zq_button.h"
#include "core/navigation_guard.h"
#include "core/navigator.h"
#include "assembly/zarqelin_app.h"
#include "base/keyed_lock.h"
#include "coro_test.h"
#include "layout_check.h"
#include "sample_notes.h"
#include "screens/note_editor_sheet.h"
#include "services/auth_service.h"
#include "services/bookmark_service.h"
#include "ink_check.h"
#include "test_environment.h"
#include "user_driver.h"
#include "screens/note_reader_screen.h"
#include "widgets/scholarly_answer.h"
#include "widgets/round_icon_button.h"

#include <QLineEdit>
#include <QTextEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <nlohmann/json.hpp>

namespace {
// The key the editor uses for a new note's draft while nobody is signed in. It is written out
// instead of taken from draftKey(), so a change of the key format, which would lose drafts already
// stored, fails here.
const QString kNewKey = QStringLiteral("zarqelin_draft_note_new");

// Builds a draft record with the keys the editor reads back. The ordered JSON type keeps title
// before body in the text, and a null savedAt leaves that key out instead of storing a null.
QString draftText(const QString &title, const QString &body, const char *savedAt)
{
    // toStdString() gives UTF-8, which dump() needs: it throws on bytes that are not valid UTF-8.
    nlohmann::ordered_json j = {{"title", title.toStdString()}, {"body", body.toStdString()}};
    if (savedAt)
        j["savedAt"] = savedAt;
    return QString::fromStdString(j.dump());
}

// The editor opened over the root view, as the notes screens open it.
struct Editor {
    // Declared first, so it is built before the app and destroyed after every other member; the
    // app and the sheet use its store for their whole life.
    TestEnvironment env;
    // What the push completed with; shared, because a push can complete
    // after this fixture is gone.
    std::shared_ptr<std::optional<std::optional<BookmarkModel>>> outcome =
        std::make_shared<std::optional<std::optional<BookmarkModel>>>();
    // Two levels: the outer optional is empty while the push has not completed, the inner one is
    // empty when the editor closed without saving. So !result means still open, result && !*result
    // means closed with nothing, and **result is the saved note.
    std::optional<std::optional<BookmarkModel>> &result = *outcome;
    std::unique_ptr<ZarqelinApp> app;
    // Becomes null once the sheet is deleted, which can follow a successful close or submit. After
    // those, tests read the result and the store, not the editor.
    QPointer<NoteEditorSheet> editor;

    // Cuts the auto-save pause to 15 ms. The fixture does this before open() creates the sheet, so
    // the tests need not wait out a user-sized pause.
    Editor() { NoteEditorSheet::setAutoSaveMsForTests(15); }
    ~Editor()
    {
        // Drafts written in the background by a removed editor land in this
        // test's store, not the next one's.
        app.reset();
        // Spins the event loop until no key is queued in the shared lock. The destructor body runs
        // before the members are destroyed, so env's store is still there for these last writes.
        QTRY_COMPARE(zq::KeyedLock::shared().queuedKeyCount(), 0);
        NoteEditorSheet::setAutoSaveMsForTests(0);
    }

    // Starts the app and pushes the editor, for a new note when item is empty. With waitForDraft
    // it returns only after the draft lookup has ended, so a late draft cannot mix with what the
    // test types; pass false to act while the lookup is still running.
    void open(std::optional<BookmarkModel> item = std::nullopt, bool waitForDraft = true,
              const QString &language = QStringLiteral("id"))
    {
        // Language, transition time and guard are static state shared by all tests in the process,
        // so they are set on each open, before the app that reads them is built.
        AppConfig::localeNotifier().setValue(language);
        Navigator::setTransitionMsForTests(1);
        NavigationGuard::resetForTests(1);
        app = std::make_unique<ZarqelinApp>();
        app->resize(920, 1000);
        app->show();
        NoteEditorSheet::show(app->navigator(), std::move(item)).then([outcome = outcome](std::optional<BookmarkModel> saved) {
            *outcome = saved;
        });
        // The sheet is already in the widget tree when show() returns, so it is looked up at once,
        // without waiting for the transition.
        editor = app->findChild<NoteEditorSheet *>();
        QVERIFY(editor);
        if (waitForDraft)
            QTRY_VERIFY(editor->draftLoadDone());
    }
    QList<BookmarkModel> stored() { return awaitTask(BookmarkService::instance().getBookmarks()); }
    // Sends one key press and release per character, so every letter goes through the field's own
    // key handling and change signals. The texts passed here are plain Latin; Arabic is put in
    // with setPlainText() or the user driver.
    void type(QWidget *field, const QString &text) { QTest::keyClicks(field, text); }
};
} // namespace

// Qt Test runs the private slots as tests, and calls a slot named like a test plus _data first to
// fill its rows. Every test makes its own environment, so no stored note or draft passes from one
// to the next.
class NoteEditorTest : public QObject {
    Q_OBJECT

private slots:
    // Filling the fields is not an edit: no dirt, no timer, no status.
    void openingAnExistingNoteIsNotAnEdit()
    {
        Editor e;
        e.open(SampleNotes::personalNote());
        QCOMPARE(e.editor->titleField()->text(), SampleNotes::personalNote().title());
        QCOMPARE(e.editor->bodyField()->toPlainText(), SampleNotes::personalNote().fullAnswer());
        QVERIFY(!e.editor->isDirty());
        QVERIFY(!e.editor->autoSavePending());
        QCOMPARE(e.editor->draftStatusText(), QString());
        QCOMPARE(e.editor->bodyDirection(), Qt::LeftToRight);
        // Closing without an edit writes nothing and returns none.
        awaitTask(e.editor->close());
        QTRY_VERIFY(e.result.has_value());
        QVERIFY(!e.result->has_value());
        // The log has an entry for a removal too, the key with a minus in front, so contains()
        // rules out both writing and removing a draft.
        for (const QString &write : e.env.preferences->writeLog)
            QVERIFY2(!write.contains(QLatin1String("draft_note")), qPrintable(write));
    }

    void arabicNoteOpensRightToLeft()
    {
        Editor e;
        // The app runs in Indonesian here, a left-to-right language, so the right-to-left result
        // can only come from the note's own text.
        e.open(SampleNotes::arabicNote());
        QCOMPARE(e.editor->bodyDirection(), Qt::RightToLeft);
        QCOMPARE(e.editor->titleField()->layoutDirection(), Qt::RightToLeft);
    }

    void blankNoteIsNotSaved()
    {
        Editor e;
        e.open();
        // Spaces, a newline and a tab are real edits to the fields, yet a note made only of white
        // space counts as blank when it is submitted.
        e.type(e.editor->titleField(), QStringLiteral("   "));
        e.editor->bodyField()->setPlainText(QStringLiteral(" \n\t "));
        awaitTask(e.editor->submit());
        QVERIFY(e.stored().isEmpty());
        // The outer optional is still empty: the push has not completed and the editor stays on
        // top. Saving must be off again as well, or the user could not submit after adding text.
        QVERIFY(!e.result.has_value());
        QCOMPARE(e.app->navigator()->currentRouteName(), QStringLiteral("/note_editor"));
        QVERIFY(!e.editor->isSaving());
    }

    void untitledNoteTakesItsTitleFromTheBody_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("title");
        // The sentence has 62 characters, enough for left() to cut bodies of exactly 60 and 50.
        // The 60-character body gives its first 50, ending in "Qas", plus three dots. The
        // 50-character one fits whole and gets no dots.
        const QString sixty = QStringLiteral("Ringkasan bab air dari Fathul Qarib karya Ibnu Qasim al-Ghazzi");
        QTest::newRow("60") << sixty.left(60) << sixty.left(50) + QStringLiteral("...");
        QTest::newRow("50") << sixty.left(50) << sixty.left(50);
        const QString emoji = QString::fromUtf8("\xF0\x9F\x93\x96");
        // The emoji is one code point but two UTF-16 units, at index 49 and 50. A plain cut after
        // 50 units would keep only its first half, so the title stops one unit earlier, after the
        // 49 letters.
        QTest::newRow("emoji at the cut") << QString(49, QLatin1Char('x')) + emoji + QStringLiteral(" sisa")
                                          << QString(49, QLatin1Char('x')) + QStringLiteral("...");
    }
    void untitledNoteTakesItsTitleFromTheBody()
    {
        QFETCH(QString, body);
        QFETCH(QString, title);
        Editor e;
        e.open();
        e.editor->bodyField()->setPlainText(body);
        awaitTask(e.editor->submit());
        // submit() can finish before the route has completed its pop, so the outcome is polled
        // instead of read at once.
        QTRY_VERIFY(e.result.has_value());
        QVERIFY(e.result->has_value());
        const BookmarkModel saved = **e.result;
        QCOMPARE(saved.title(), title);
        // Fails on a lone surrogate, which is what a cut through the emoji would leave.
        QVERIFY(saved.title().isValidUtf16());
        QCOMPARE(saved.documentKind(), BookmarkDocumentKind::personalNote);
        QCOMPARE(saved.agentId(), QStringLiteral("catatan_mandiri"));
        QCOMPARE(saved.fieldName(), QStringLiteral("Catatan Pribadi"));
        QVERIFY(saved.id().startsWith(QLatin1String("note_")));
        const QList<BookmarkModel> stored = e.stored();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().title(), title);
        // A saved note leaves no draft behind; otherwise the next new note would open with this
        // text.
        QVERIFY(!e.env.preferences->values.contains(kNewKey));
    }

    void editKeepsEveryOtherField()
    {
        Editor e;
        const BookmarkModel answer = SampleNotes::fiqhAnswer();
        // The answer is stored first, so the submit below changes an entry that exists, as it does
        // when a user edits a saved answer.
        awaitTask(BookmarkService::instance().addBookmark(answer));
        e.open(answer);
        e.editor->titleField()->setText(QStringLiteral("Tujuh macam air"));
        awaitTask(e.editor->submit());
        // The first operand guards the second: while the push is open the outer optional is empty
        // and must not be dereferenced.
        QTRY_VERIFY(e.result && e.result->has_value());
        const BookmarkModel saved = **e.result;
        QCOMPARE(saved.id(), answer.id());
        QCOMPARE(saved.title(), QStringLiteral("Tujuh macam air"));
        // The editor has fields only for title and body. The id, the citations and the kind
        // therefore have to be carried over from the item it was opened with, and an edited answer
        // does not turn into a personal note.
        QCOMPARE(saved.citations(), answer.citations());
        QCOMPARE(saved.documentKind(), BookmarkDocumentKind::aiAnswer);
        QVERIFY(saved.updatedAt().has_value());
    }

    void draftIsRestoredOnlyWhenNewerAndDifferent_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QString>("draft");
        QTest::addColumn<bool>("restored");
        const BookmarkModel note = SampleNotes::personalNote(); // changed 2026-12-16T07:45
        // A draft's savedAt is weighed against the note's last change at 07:45. 08:00 is 15
        // minutes newer and is restored, 07:00 is 45 minutes older and is not. The 09:00 draft is
        // newer, but its text equals the note's, so there is nothing to restore. A new note has no
        // time to compare with.
        QTest::newRow("new note") << false << draftText(QStringLiteral("Batas aurat"), QStringLiteral("Antara pusar dan lutut"), "2026-12-16T08:00:00") << true;
        QTest::newRow("newer than the note") << true << draftText(note.title(), QStringLiteral("Isi baru"), "2026-12-16T08:00:00") << true;
        QTest::newRow("older than the note") << true << draftText(note.title(), QStringLiteral("Isi lama"), "2026-12-16T07:00:00") << false;
        QTest::newRow("same as the note") << true << draftText(note.title(), note.fullAnswer(), "2026-12-16T09:00:00") << false;
        // The first text does not parse; the second parses but holds a number where a string
        // belongs. Both must open an empty editor instead of raising an error.
        QTest::newRow("not json") << false << QStringLiteral("{title") << false;
        QTest::newRow("wrong type") << false << QStringLiteral("{\"title\": 7, \"body\": \"x\"}") << false;
    }
    void draftIsRestoredOnlyWhenNewerAndDifferent()
    {
        QFETCH(bool, existing);
        QFETCH(QString, draft);
        QFETCH(bool, restored);
        Editor e;
        const std::optional<BookmarkModel> item = existing ? std::optional(SampleNotes::personalNote()) : std::nullopt;
        // The key is made from the owner and the note id. Without an id it is the key for a new
        // note, so each existing note has a draft of its own.
        const QString key = NoteEditorSheet::draftKey(std::nullopt, item ? std::optional(item->id()) : std::nullopt);
        // Has to be stored before open(), which looks the draft up while the editor starts.
        e.env.preferences->values.insert(key, draft);
        e.open(item);
        QCOMPARE(e.editor->draftRestored(), restored);
        // A restored draft is text the saved note does not have yet, so the editor counts as dirty
        // from the start; with nothing restored it is clean.
        QCOMPARE(e.editor->isDirty(), restored);
        if (restored) {
            QCOMPARE(e.editor->draftStatusText(), QStringLiteral("Draf dipulihkan"));
            const auto record = nlohmann::ordered_json::parse(draft.toStdString());
            QCOMPARE(e.editor->bodyField()->toPlainText(), QString::fromStdString(record["body"].get<std::string>()));
        } else {
            QCOMPARE(e.editor->bodyField()->toPlainText(), item ? item->fullAnswer() : QString());
        }
        // A draft that is not restored stays stored.
        QCOMPARE(e.env.preferences->values.value(key).toString(), draft);
    }

    void typingBeforeTheStoreAnswersWins()
    {
        Editor e;
        e.env.preferences->loadDelayMs = 150;
        e.env.preferences->values.insert(kNewKey, draftText(QStringLiteral("Lama"), QStringLiteral("Draf lama"), "2026-12-16T08:00:00"));
        // Returns while the store is still holding the draft back for 150 ms, so the typing below
        // comes first.
        e.open(std::nullopt, false);
        e.type(e.editor->titleField(), QStringLiteral("Baru"));
        QTRY_VERIFY_WITH_TIMEOUT(e.editor->draftLoadDone(), 3000);
        // The draft does arrive, but the field was touched by then. Restoring it would replace
        // "Baru" with "Lama" under the user's hands.
        QVERIFY(!e.editor->draftRestored());
        QCOMPARE(e.editor->titleField()->text(), QStringLiteral("Baru"));
    }

    void editsWriteADraftAfterAPause()
    {
        Editor e;
        e.open();
        // Nine keys, each a change of the text; every one restarts the pause, so only the last is
        // followed by a write.
        e.type(e.editor->bodyField(), QStringLiteral("Niat wudu"));
        QVERIFY(e.editor->isDirty());
        QVERIFY(e.editor->autoSavePending());
        QTRY_COMPARE(e.editor->draftStatusText(), QStringLiteral("Draf tersimpan"));
        const auto record = nlohmann::ordered_json::parse(e.env.preferences->values.value(kNewKey).toString().toStdString());
        QCOMPARE(QString::fromStdString(record["body"].get<std::string>()), QStringLiteral("Niat wudu"));
        // Parsed with the ordered type on purpose: the plain JSON type sorts its keys, which would
        // put body first whatever the stored order was.
        QCOMPARE(QString::fromStdString(record.begin().key()), QStringLiteral("title"));
        // The stamp has to be readable again, because restoring depends on comparing it with the
        // note's last change.
        QVERIFY(zq::DateTime::parse(QString::fromStdString(record["savedAt"].get<std::string>())).has_value());
        // Typing writes once per pause, not once per key.
        int writes = 0;
        // An entry for a removal starts with a minus, so startsWith() counts writes only.
        for (const QString &w : e.env.preferences->writeLog)
            writes += w.startsWith(kNewKey) ? 1 : 0;
        QCOMPARE(writes, 1);

        // Moving the cursor counts as an edit.
        QTextCursor cursor = e.editor->bodyField()->textCursor();
        // The text stays as it is; a new cursor position alone clears the status line and starts
        // the pause again.
        cursor.setPosition(2);
        e.editor->bodyField()->setTextCursor(cursor);
        QCOMPARE(e.editor->draftStatusText(), QString());
        QVERIFY(e.editor->autoSavePending());
    }

    void refusedDraftWriteShowsAndKeepsTheEditorOpen()
    {
        Editor e;
        e.open();
        e.type(e.editor->bodyField(), QStringLiteral("Catatan"));
        e.env.preferences->failingKeys.insert(kNewKey);
        QTRY_COMPARE(e.editor->draftStatusText(), QStringLiteral("Belum dapat menyimpan. Coba lagi."));
        // Closing stores the draft first. As that write is refused, the push stays open and the
        // closing state is taken back, so the text is not lost and the user can try again.
        awaitTask(e.editor->close());
        QVERIFY(!e.result.has_value());
        QVERIFY(!e.editor->isClosing());
        // A failed write does not block the next one.
        e.env.preferences->failingKeys.clear();
        QVERIFY(awaitTask(e.editor->saveDraft()));
        awaitTask(e.editor->close());
        QTRY_VERIFY(e.result.has_value());
        // Closing is not discarding: the draft stays stored, to be offered when a new note is
        // opened next.
        QVERIFY(e.env.preferences->values.contains(kNewKey));
    }

    // The save waits for draft writes already under way before it removes
    // the draft, so no earlier write can store it again afterwards.
    void saveRemovesTheDraftAfterWritesUnderWay()
    {
        Editor e;
        e.open();
        e.type(e.editor->titleField(), QStringLiteral("Rukun wudu"));
        e.env.preferences->writeDelayMs = 60;
        // Started but not awaited: with the 60 ms write delay, this write is still under way when
        // submit() begins.
        e.editor->saveDraft();
        awaitTask(e.editor->submit());
        QTRY_VERIFY(e.result.has_value());
        // The log is in order of writing, so its last entry must be the removal, the key with a
        // minus in front. An earlier draft write finishing late would stand there without the
        // minus.
        QTRY_VERIFY(!e.env.preferences->writeLog.isEmpty() && e.env.preferences->writeLog.last() == QLatin1Char('-') + kNewKey);
        QVERIFY(!e.env.preferences->values.contains(kNewKey));
    }

    void failedSaveKeepsTheEditorAndTheDraft()
    {
        Editor e;
        e.open();
        e.type(e.editor->bodyField(), QStringLiteral("Syarat wajib zakat"));
        // Waits until the draft is really stored, so the last check shows that the failed save
        // left it alone and not that it was written later.
        QTRY_COMPARE(e.editor->draftStatusText(), QStringLiteral("Draf tersimpan"));
        // Only the list of notes for the signed-out user refuses writes; the draft key still
        // works.
        e.env.preferences->failingKeys.insert(BookmarkService::keyFor(std::nullopt));
        awaitTask(e.editor->submit());
        QVERIFY(!e.result.has_value());
        QVERIFY(!e.editor->isSaving());
        QVERIFY(e.editor->saveButton()->isEnabled());
        // The draft may go only after the note is stored. Removing it first would lose the text
        // whenever the save fails.
        QVERIFY(e.env.preferences->values.contains(kNewKey));
    }

    // The owner is fixed when the editor opens: a user who signs in later
    // neither gets the note nor moves the draft.
    void ownerChangeKeepsTheTextWithTheFirstOwner()
    {
        Editor e;
        e.open();
        QCOMPARE(e.editor->draftOwnerId(), std::nullopt);
        e.type(e.editor->bodyField(), QStringLiteral("Catatan tamu"));
        awaitTask(AuthService::establishVerifiedWebUser(QStringLiteral("fatimah@example.com")));
        // Makes sure the change took effect: the service now answers with the new user, while the
        // open editor still belongs to nobody.
        QCOMPARE(BookmarkService::instance().resolveCurrentUserId(), std::optional<QString>(QStringLiteral("web_fatimah@example.com")));
        awaitTask(e.editor->submit());
        // The submit is refused instead of storing a guest's text for the new user, and the editor
        // stays open.
        QVERIFY(!e.result.has_value());
        QVERIFY(e.stored().isEmpty());
        // The text is found under the signed-out key, and the new user's own draft key does not
        // exist.
        const auto record = nlohmann::ordered_json::parse(e.env.preferences->values.value(kNewKey).toString().toStdString());
        QCOMPARE(QString::fromStdString(record["body"].get<std::string>()), QStringLiteral("Catatan tamu"));
        QVERIFY(!e.env.preferences->values.contains(QStringLiteral("zarqelin_web_fatimah@example.com_draft_note_new")));
    }

    void formatButtonsWrapTheSelectionOrAPlaceholder()
    {
        Editor e;
        e.open();
        QTextEdit *body = e.editor->bodyField();
        // With nothing selected, the placeholder goes between the marks and is left selected, so
        // the next key typed replaces it and the marks stay.
        e.editor->applyFormat(QStringLiteral("**"), QStringLiteral("**"), QStringLiteral("teks tebal"));
        QCOMPARE(body->toPlainText(), QStringLiteral("**teks tebal**"));
        QCOMPARE(body->textCursor().selectedText(), QStringLiteral("teks tebal"));

        body->setPlainText(QStringLiteral("air mutlak suci"));
        QTextCursor cursor = body->textCursor();
        // In "air mutlak suci" the middle word covers positions 4 to 10, the end not included. The
        // marks go around it and the selection stays on the word alone.
        cursor.setPosition(4);
        cursor.setPosition(10, QTextCursor::KeepAnchor);
        body->setTextCursor(cursor);
        e.editor->toolbarButtons().at(0)->click();
        QCOMPARE(body->toPlainText(), QStringLiteral("air **mutlak** suci"));
        QCOMPARE(body->textCursor().selectedText(), QStringLiteral("mutlak"));
        // The quotation button starts a new line.
        cursor = body->textCursor();
        // Moving without KeepAnchor drops the selection, so the quotation button inserts its
        // placeholder and does not wrap "mutlak".
        cursor.movePosition(QTextCursor::End);
        body->setTextCursor(cursor);
        e.editor->toolbarButtons().at(3)->click();
        QCOMPARE(body->toPlainText(), QStringLiteral("air **mutlak** suci\n> kutipan ibarah"));
        QVERIFY(e.editor->isDirty());
    }

    void directionButtonsMarkTheSelectionOrOnlySwitch()
    {
        Editor e;
        e.open();
        QTextEdit *body = e.editor->bodyField();
        body->setPlainText(QStringLiteral("Lihat قال المصنف di sini"));
        // Without a selection the button changes only the body's base direction and puts no mark
        // into the text.
        e.editor->toolbarButtons().at(7)->click(); // right to left, no selection
        QCOMPARE(e.editor->bodyDirection(), Qt::RightToLeft);
        QCOMPARE(body->toPlainText(), QStringLiteral("Lihat قال المصنف di sini"));

        QTextCursor cursor = body->textCursor();
        // "Lihat " takes 6 characters and the Arabic phrase 10, so 6 to 16 selects just the
        // phrase.
        cursor.setPosition(6);
        cursor.setPosition(16, QTextCursor::KeepAnchor);
        body->setTextCursor(cursor);
        e.editor->applyDirection(Qt::RightToLeft);
        // A right-to-left mark, invisible in the text, is put before the phrase, and the selection
        // grows from 10 to 11 characters to take it in.
        QCOMPARE(body->toPlainText(), QStringLiteral("Lihat \u200Fقال المصنف di sini"));
        QCOMPARE(body->textCursor().selectedText(), QStringLiteral("\u200Fقال المصنف"));
        e.editor->toolbarButtons().at(6)->click();
        QCOMPARE(e.editor->bodyDirection(), Qt::LeftToRight);
    }

    // Each paragraph runs in its own direction (its first letter, or a
    // direction mark, decides; a paragraph without a letter takes the body's)
    // and is aligned to its start, in the editor as in the preview.
    void paragraphsRunInTheirOwnDirectionAlignedToTheirStart()
    {
        Editor e;
        e.open();
        QTextEdit *body = e.editor->bodyField();
        // The third paragraph begins with a Latin letter, but the direction mark stands before it
        // and decides, so it runs right to left.
        const QStringList paragraphs{QStringLiteral("قال النووي في المنهاج: الماء المطلق طهور"),
                                     QStringLiteral("The water of the sea is pure, as the Minhaj says."),
                                     QStringLiteral("\u200FCatatan: lihat juga الأم karya Imam Syafi'i")};
        body->setPlainText(paragraphs.join(QStringLiteral("\n\n")));
        e.editor->applyDirection(Qt::RightToLeft); // the body's direction, no selection
        body->moveCursor(QTextCursor::End);
        body->insertPlainText(QStringLiteral("\n"));
        // Joining three paragraphs with blank lines gives five blocks, and the added newline a
        // sixth. Blocks 1, 3 and 5, counted from 0, are empty and take the body's right-to-left
        // direction; only block 2, the English one, runs left to right.
        const QList<Qt::LayoutDirection> expected{Qt::RightToLeft, Qt::RightToLeft, Qt::LeftToRight, Qt::RightToLeft,
                                                  Qt::RightToLeft, Qt::RightToLeft};
        // The document's text width includes the margin on both sides, while the line positions
        // below are measured within the text area.
        const qreal width = body->document()->textWidth() - 2 * body->document()->documentMargin();
        // The lambda is run again on every poll until all six blocks have their direction. The
        // count is compared too, so a missing or extra block fails.
        QTRY_VERIFY([&] {
            int i = 0;
            for (QTextBlock block = body->document()->begin(); block.isValid(); block = block.next(), ++i) {
                if (i >= expected.size() || block.textDirection() != expected.at(i))
                    return false;
            }
            return i == expected.size();
        }());
        int i = 0;
        for (QTextBlock block = body->document()->begin(); block.isValid(); block = block.next(), ++i) {
            if (block.text().isEmpty())
                continue;
            // The natural rectangle is as wide as the text itself, not as the line, so its edge
            // shows the alignment. It may miss the border by up to two pixels.
            const QRectF line = block.layout()->lineAt(0).naturalTextRect();
            if (expected.at(i) == Qt::RightToLeft)
                QVERIFY2(line.right() > width - 2, qPrintable(block.text()));
            else
                QVERIFY2(line.left() < 2, qPrintable(block.text()));
        }

        e.editor->setPreview(true);
        const QList<ScholarlyAnswerBlock *> shown = e.editor->findChild<ScholarlyAnswer *>()->blocks();
        // Six blocks in the editor become three in the preview, since blank lines only separate
        // paragraphs there.
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown.at(0)->direction(), Qt::RightToLeft);
        QCOMPARE(shown.at(1)->direction(), Qt::LeftToRight);
        QCOMPARE(shown.at(2)->direction(), Qt::RightToLeft);
    }

    // Enter on an empty line keeps that line: a line typed after a list is
    // a paragraph of its own in the stored text, the preview and the reader,
    // not part of the list's last item.
    void enterOnAnEmptyLineKeepsIt_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("after");
        QTest::newRow("id") << QStringLiteral("id") << QStringLiteral("- niat") << QStringLiteral("Lihat juga bab tayamum");
        QTest::newRow("en") << QStringLiteral("en") << QStringLiteral("- intention") << QStringLiteral("See also the chapter");
        QTest::newRow("ar") << QStringLiteral("ar") << QStringLiteral("- النية") << QStringLiteral("انظر باب التيمم");
    }
    void enterOnAnEmptyLineKeepsIt()
    {
        QFETCH(QString, language);
        QFETCH(QString, item);
        QFETCH(QString, after);
        Editor e;
        e.open(std::nullopt, true, language);
        QTextEdit *body = e.editor->bodyField();
        UserDriver user(e.app.get(), QStringLiteral("note-editor-enter"));
        user.click(QStringLiteral("noteBody"));
        // Keys go to whichever widget has the focus, so typing before the click has taken effect
        // would be lost.
        user.waitUntil(QStringLiteral("the text has the keys"), [body] { return body->hasFocus(); });
        user.type(item);
        user.press(Qt::Key_Return);
        user.press(Qt::Key_Return);
        user.type(after);
        // Twice more on a line already empty, then Backspace takes one back.
        user.press(Qt::Key_Return);
        user.press(Qt::Key_Return);
        user.press(Qt::Key_Return);
        user.press(Qt::Key_Backspace);
        user.type(item);
        QVERIFY2(!user.failed(), qPrintable(user.failure()));
        // Three Returns after the paragraph give three line breaks and Backspace takes one, which
        // leaves a single empty line before the second item.
        const QString expected = item + QStringLiteral("\n\n") + after + QStringLiteral("\n\n") + item;
        QTRY_COMPARE(body->toPlainText(), expected);
        // Enter in place of a whole line's selected text leaves that line empty.
        QTextCursor line = body->textCursor();
        // Selects the second item, the last line. Return replaces its text with a line break, so
        // that line stays empty and the item is typed on the one below.
        line.movePosition(QTextCursor::StartOfBlock);
        line.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        body->setTextCursor(line);
        user.press(Qt::Key_Return);
        user.type(item);
        QTRY_COMPARE(body->toPlainText(), expected.chopped(item.size()) + QStringLiteral("\n") + item);
        // One undo takes back the typed item, the other the Return with the text it replaced.
        body->undo();
        body->undo();
        QTRY_COMPARE(body->toPlainText(), expected);

        // A paragraph after the list, not a continuation of its item.
        const auto separate = [&](ScholarlyAnswer *shown) {
            QVERIFY(shown);
            QCOMPARE(shown->text(), expected);
            // Counts text blocks that belong to a list. Two are right, one item on each side of
            // the paragraph. Had the Return swallowed the empty line, Markdown would read the
            // paragraph as more of the first item, and no block would equal it.
            int lists = 0;
            bool paragraph = false;
            for (ScholarlyAnswerBlock *block : shown->blocks()) {
                for (QTextBlock b = block->document()->begin(); b.isValid(); b = b.next()) {
                    if (b.textList())
                        ++lists;
                    else if (b.text().trimmed() == after)
                        paragraph = true;
                }
            }
            QVERIFY2(paragraph, qPrintable(shown->text()));
            QCOMPARE(lists, 2);
        };
        e.editor->setPreview(true);
        separate(e.editor->findChild<ScholarlyAnswer *>());

        awaitTask(e.editor->submit());
        QTRY_VERIFY(e.result.has_value());
        QVERIFY(e.result->has_value());
        QCOMPARE((*e.result)->fullAnswer(), expected);
        const QList<BookmarkModel> stored = e.stored();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().fullAnswer(), expected);
        // The reader is built straight from the stored note, so the same check now covers the text
        // after saving and loading.
        NoteReaderScreen reader(stored.first());
        separate(reader.findChild<ScholarlyAnswer *>());
    }

    // The reading face's low marks (the dots of a final yaa after fa in
    // "في") are not cut off by the preview's edge.
    void thePreviewDrawsEveryMarkOfArabicText()
    {
        Editor e;
        e.open(SampleNotes::arabicNote());
        e.editor->setPreview(true);
        const QList<ScholarlyAnswerBlock *> shown = e.editor->findChild<ScholarlyAnswer *>()->blocks();
        QVERIFY(!shown.isEmpty());
        for (ScholarlyAnswerBlock *block : shown) {
            // Once laid out at its width.
            QTRY_VERIFY(block->width() > 200 && block->height() == block->heightForWidth(block->width()));
            QCOMPARE(inkCutOffBelow(block), 0);
        }
    }

    void busyEditorRefusesASecondPress()
    {
        Editor e;
        e.open();
        e.type(e.editor->bodyField(), QStringLiteral("Sunah wudu"));
        e.env.preferences->writeDelayMs = 80;
        // Kept as a task and not awaited, so the 80 ms write leaves the editor in its closing
        // state for the checks below.
        auto closing = e.editor->close();
        QVERIFY(e.editor->isClosing());
        QVERIFY(!e.editor->saveButton()->isEnabled());
        QVERIFY(e.editor->bodyField()->isReadOnly());
        awaitTask(e.editor->submit()); // ignored while closing
        awaitTask(std::move(closing));
        QTRY_VERIFY(e.result.has_value());
        // The close won: the push completes without a note and nothing is stored as one, so the
        // ignored submit left no trace.
        QVERIFY(!e.result->has_value());
        QVERIFY(e.stored().isEmpty());
    }

    void previewRendersTheBody()
    {
        Editor e;
        e.open(SampleNotes::personalNote());
        e.editor->setPreview(true);
        QVERIFY(e.editor->isPreview());
        // isVisibleTo() tells whether the button would show if the editor did, so the answer does
        // not depend on the window's own state.
        QVERIFY(!e.editor->toolbarButtons().first()->isVisibleTo(e.editor));
        e.editor->setPreview(false);
        QVERIFY(e.editor->toolbarButtons().first()->isVisibleTo(e.editor));
    }

    // Back in the preview with nothing changed, the student sees the same
    // rendering again; any change to the title or the text renders anew.
    void thePreviewIsKeptOnlyWhileNothingChanged_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("kept");
        QTest::newRow("unchanged") << QString() << true;
        QTest::newRow("text edited") << QStringLiteral("body") << false;
        QTest::newRow("title edited") << QStringLiteral("title") << false;
    }
    void thePreviewIsKeptOnlyWhileNothingChanged()
    {
        QFETCH(QString, edit);
        QFETCH(bool, kept);
        Editor e;
        e.open(SampleNotes::personalNote());
        e.editor->setPreview(true);
        // A guarded pointer turns null when the old preview is deleted, so a new one that happens
        // to get the same address cannot pass for it in the comparison below.
        QPointer<ScholarlyAnswer> first = e.editor->findChild<ScholarlyAnswer *>();
        QVERIFY(first);
        e.editor->setPreview(false);
        if (edit == QLatin1String("body")) {
            e.editor->bodyField()->moveCursor(QTextCursor::End);
            e.type(e.editor->bodyField(), QStringLiteral(" Lihat juga Fathul Qarib."));
        } else if (edit == QLatin1String("title")) {
            e.type(e.editor->titleField(), QStringLiteral(" (ringkasan)"));
        }
        e.editor->setPreview(true);
        // findChildren() also finds hidden widgets, so a count of one means the old preview was
        // deleted and not merely hidden.
        QCOMPARE(e.editor->findChildren<ScholarlyAnswer *>().size(), 1); // an old preview is gone
        ScholarlyAnswer *shown = e.editor->findChild<ScholarlyAnswer *>();
        QCOMPARE(shown == first.data(), kept);
        QCOMPARE(shown->text(), e.editor->bodyField()->toPlainText());
        QVERIFY(shown->isVisibleTo(e.editor));
    }

    void layoutHoldsInEveryLanguage_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<bool>("preview");
        QTest::newRow("new") << false << false;
        QTest::newRow("edit") << true << false;
        QTest::newRow("preview") << true << true;
    }
    void layoutHoldsInEveryLanguage()
    {
        QFETCH(bool, existing);
        QFETCH(bool, preview);
        TestEnvironment env;
        ZQ_VERIFY_LAYOUT(LayoutCheck::inEveryLanguage([existing, preview](QWidget *host) {
            // The factory makes a fresh sheet under the given host for the layout check. Existing
            // rows use an Arabic note, so right-to-left text is also laid out within left-to-right
            // languages.
            auto *editor = new NoteEditorSheet(existing ? std::optional(SampleNotes::arabicNote()) : std::nullopt, host);
            if (preview)
                editor->setPreview(true);
            return editor;
        }));
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included below the class; without it the test does not link.
QTEST_MAIN(NoteEditorTest)
#include "note_editor_test.moc"
