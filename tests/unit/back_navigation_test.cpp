// Going back from a pushed page: Escape (once a search is cleared), Alt+Left
// and the mouse's back button, as the shell goes back; pages with a back of
// their own keep it.
#include "core/app_config.h"
#include "core/design/zq_text_field.h"
#include "core/navigator.h"
#include "assembly/zarqelin_app.h"
#include "coro_test.h"
#include "fake_asset_bundle.h"
#include "models/agent_model.h"
#include "sample_notes.h"
#include "screens/book_catalog_screen.h"
#include "screens/note_editor_sheet.h"
#include "screens/note_reader_screen.h"
#include "services/canonical_library_service.h"
#include "test_environment.h"
#include "widgets/native_theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTextEdit>
#include <QTest>

namespace {

// Served as the library asset. Its second book, id 2, has the same title and author as the one the
// book card case opens.
const QByteArray kCatalogue = QStringLiteral("[{\"id\": 1, \"الكتاب\": \"المجموع شرح المهذب\", \"المؤلف\": \"يحيى بن شرف النووي\"},"
                                             " {\"id\": 2, \"الكتاب\": \"روضة الطالبين\", \"المؤلف\": \"يحيى بن شرف النووي\"}]")
                                  .toUtf8();

enum class Input { Escape, AltLeft, MouseBack };

// The app on its first page, with the fakes it runs on. Members are destroyed in reverse order, so
// app, declared last, goes before the environment and the assets.
struct Stage {
    TestEnvironment env;
    FakeAssetBundle assets;
    std::unique_ptr<ZarqelinApp> app;

    Stage()
    {
        AppConfig::localeNotifier().setValue(QStringLiteral("id"));
        Navigator::setTransitionMsForTests(1);
        env.display->reduce = true;
        // The asset and the settings above are in place before the app is built, so that it finds
        // them from its first read.
        assets.put(QString::fromLatin1(CanonicalLibraryService::kSyafiiAsset), kCatalogue);
        app = std::make_unique<ZarqelinApp>();
        app->resize(920, 900);
        app->show();
        // Replacing rather than pushing leaves a depth of 1, the floor the tests count from.
        app->navigator()->pushReplacementNamed(QStringLiteral("/bookmarks"));
        QTRY_VERIFY(!app->navigator()->transitionRunning());
    }
    Navigator *navigator() const { return app->navigator(); }
    QWidget *top() const { return navigator()->currentPage(); }
    // Returns false on timeout rather than failing the test itself, so callers wrap it in QVERIFY.
    bool settled() const { return QTest::qWaitFor([this] { return !navigator()->transitionRunning(); }); }

    // As the window would deliver it: to its focus widget when that is on the
    // page, else to the page; the mouse's button over the page's middle.
    void send(Input input)
    {
        QWidget *page = top();
        QWidget *focus = app->focusWidget();
        // Focus can still be on a widget of another page; a key sent there would not test the page
        // on top.
        QWidget *target = focus && page->isAncestorOf(focus) ? focus : page;
        switch (input) {
        case Input::Escape:
            QTest::keyClick(target, Qt::Key_Escape);
            break;
        case Input::AltLeft:
            QTest::keyClick(target, Qt::Key_Left, Qt::AltModifier);
            break;
        case Input::MouseBack: {
            const QPoint middle = page->rect().center();
            QWidget *under = page->childAt(middle);
            // childAt gives null where no child covers the middle, and the page then takes the
            // click itself. Mouse positions are local to the receiver, hence the mapping from page
            // coordinates.
            QWidget *at = under ? under : page;
            QTest::mouseClick(at, Qt::BackButton, Qt::NoModifier, at->mapFrom(page, middle));
            break;
        }
        }
    }
};

} // namespace

// QTest columns and QFETCH need the enum as a metatype, and the macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(Input)

class BackNavigationTest : public QObject {
    Q_OBJECT
private slots:
    // Three pages by three inputs make nine rows; the page name picks the branch in the test.
    void pushedPagesGoBack_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<Input>("input");
        for (const char *page : {"catalogue", "book card", "note reader"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, Escape").arg(QLatin1String(page)))) << QString::fromLatin1(page) << Input::Escape;
            QTest::newRow(qPrintable(QStringLiteral("%1, Alt+Left").arg(QLatin1String(page)))) << QString::fromLatin1(page) << Input::AltLeft;
            QTest::newRow(qPrintable(QStringLiteral("%1, mouse back").arg(QLatin1String(page)))) << QString::fromLatin1(page) << Input::MouseBack;
        }
    }
    void pushedPagesGoBack()
    {
        QFETCH(QString, page);
        QFETCH(Input, input);
        Stage s;
        // Holds the pending push for the length of the test. Its result is not read; depth and
        // route name tell of the return.
        std::optional<QCoro::Task<QVariant>> pushed;
        if (page == QLatin1String("catalogue")) {
            pushed = s.navigator()->pushNamed(QStringLiteral("/catalog"), QVariant::fromValue(AgentModel::defaultAgents().at(1)));
        } else if (page == QLatin1String("book card")) {
            const CanonicalBookPresentation book(QStringLiteral("2"), QStringLiteral("روضة الطالبين"),
                                                 QStringLiteral("يحيى بن شرف النووي"));
            pushed = s.navigator()->pushNamed(QStringLiteral("/book_detail"), QVariant::fromValue(book));
        } else {
            pushed = s.navigator()->pushPage(new NativeTheme(new NoteReaderScreen(SampleNotes::personalNote())),
                                             QStringLiteral("/note_reader"));
        }
        // The depth rises on the push itself, before the transition ends; input is sent only once
        // the page has settled.
        QCOMPARE(s.navigator()->depth(), 2);
        QVERIFY(s.settled());
        // A user who moved the focus to a button (which takes Left as a focus move).
        for (QAbstractButton *button : s.top()->findChildren<QAbstractButton *>()) {
            // Only the first button that can take focus is used. On a page without one, focus
            // stays as it was and send picks the target.
            if (button->isVisible() && button->focusPolicy() != Qt::NoFocus) {
                button->setFocus();
                break;
            }
        }
        s.send(input);
        QTRY_COMPARE(s.navigator()->depth(), 1);
        QCOMPARE(s.navigator()->currentRouteName(), QStringLiteral("/bookmarks"));

        // The first page has nothing to go back to.
        QVERIFY(s.settled());
        s.send(input);
        QCOMPARE(s.navigator()->depth(), 1);
    }

    void escapeInTheCatalogueClearsTheSearchFirst()
    {
        Stage s;
        BookCatalogScreen::setDebounceMsForTests(1);
        auto pushed = s.navigator()->pushNamed(QStringLiteral("/catalog"), QVariant::fromValue(AgentModel::defaultAgents().at(1)));
        QVERIFY(s.settled());
        auto *catalogue = qobject_cast<BookCatalogScreen *>(s.top());
        QVERIFY(catalogue);
        QTRY_VERIFY(!catalogue->isLoading());
        QLineEdit *edit = catalogue->searchField()->lineEdit();
        edit->setFocus();
        edit->insert(QStringLiteral("Nawawi"));
        // The query follows the text after the debounce, so this wait makes sure that a search is
        // in force before Escape.
        QTRY_COMPARE(catalogue->searchQuery(), QStringLiteral("Nawawi"));
        s.send(Input::Escape);
        QCOMPARE(edit->text(), QString());
        // The first Escape is used up by the search and the page stays; with the field empty, the
        // second one goes back.
        QCOMPARE(s.navigator()->depth(), 2);
        s.send(Input::Escape);
        QTRY_COMPARE(s.navigator()->depth(), 1);
    }

    // The editor goes back through its own close, which keeps the draft.
    void theEditorClosesThroughItsOwnBack_data()
    {
        QTest::addColumn<Input>("input");
        QTest::newRow("Escape") << Input::Escape;
        QTest::newRow("Alt+Left") << Input::AltLeft;
        QTest::newRow("mouse back") << Input::MouseBack;
    }
    void theEditorClosesThroughItsOwnBack()
    {
        QFETCH(Input, input);
        Stage s;
        // A minute is far longer than the test should take, so the draft found at the end comes
        // from the close and not from the auto-save timer.
        NoteEditorSheet::setAutoSaveMsForTests(60000);
        // Starts with a note so that the check for an absent result proves the callback set it.
        std::optional<BookmarkModel> saved = SampleNotes::personalNote();
        bool closed = false;
        QCoro::Task<std::optional<BookmarkModel>> editing = NoteEditorSheet::show(s.top(), std::nullopt);
        auto watched = editing.then([&](std::optional<BookmarkModel> note) {
            saved = note;
            closed = true;
        });
        QVERIFY(s.settled());
        auto *editor = s.top()->findChild<NoteEditorSheet *>();
        QVERIFY(editor);
        auto *body = editor->findChild<QTextEdit *>(QStringLiteral("noteBody"));
        body->setFocus();
        body->insertPlainText(QStringLiteral("Catatan yang belum disimpan"));
        // Read before the input is sent, since the editor may be gone once it has closed.
        const QString draftKey = editor->currentDraftKey();
        s.send(input);
        QTRY_VERIFY(closed);
        QVERIFY(!saved);
        QCOMPARE(s.navigator()->depth(), 1);
        QVERIFY(s.env.preferences->values.value(draftKey).toString().contains(QStringLiteral("Catatan yang belum disimpan")));
        NoteEditorSheet::setAutoSaveMsForTests(0);
    }
};

QTEST_MAIN(BackNavigationTest)
#include "back_navigation_test.moc"
