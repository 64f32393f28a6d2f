/*
 * Tests the login screen from its parts up to its place in the running app. The library figures,
 * the canvas rule and the legal line are checked through direct calls, while layout, sign-in and
 * links run on a Login fixture, which starts the real root view and puts the login page on it. The
 * fixture sets text scale, splash time and transition time before the app is built. Sign-in is
 * followed through the navigator's route names, and dialogs are looked up in the modal layer above
 * the page.
 */
#include "core/app_config.h"
#include "core/design/app_theme.h"
#include "core/design/zq_button.h"
#include "core/design/zq_text.h"
#include "core/loc.h"
#include "core/navigation_guard.h"
#include "core/navigator.h"
#include "core/text_keys.h"
#include "assembly/zarqelin_app.h"
#include "coro_test.h"
#include "fake_asset_bundle.h"
#include "layout_check.h"
#include "screens/login_screen.h"
#include "screens/splash_screen.h"
#include "services/zarqelin_catalog_repository.h"
#include "sheet_stage.h"
#include "test_environment.h"
#include "widgets/legal_document_sheet.h"
#include "widgets/login_guidance.h"
#include "core/motion/motion_clock.h"
#include "widgets/zq_reveal.h"

#include <QGraphicsEffect>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <memory>

namespace {
const QString kLri(QChar(0x2066));
const QString kPdi(QChar(0x2069));

AiLibraryMetadataMap figures(int modules, qint64 books, qint64 pages)
{
    AiLibraryMetadataMap map;
    // Each module gets its own id, m0, m1 and so on, because equal keys would overwrite one
    // another and lower the library count. At least one module is needed to carry the totals.
    for (int i = 0; i < modules; ++i) {
        AiLibraryMetadata m;
        m.moduleId = QStringLiteral("m%1").arg(i);
        // Everything in the first module: the sums are what count.
        m.totalBooks = i == 0 ? books : 0;
        m.totalPages = i == 0 ? pages : 0;
        map.insert(m.moduleId, m);
    }
    return map;
}

// The root view with the login screen on top.
struct Login {
    // Declared before the app, so it is built first and destroyed last; the app lives entirely
    // inside it.
    TestEnvironment env;
    std::unique_ptr<ZarqelinApp> app;
    // The navigator holds the page, so the fixture just observes it. The pointer turns null if the
    // page is deleted.
    QPointer<LoginScreen> screen;

    explicit Login(QSize size = {600, 900}, double textScale = 1.0)
    {
        env.display->scale = textScale;
        // The splash is held for 60,000 ms, far longer than a test should take, so that it does
        // not move on by itself while the login page is in use. Transitions are cut to 1 ms to
        // keep the waits short.
        LaunchTimings held;
        held.minimumMs = 60000;
        SplashScreen::setTimingsForTests(held);
        Navigator::setTransitionMsForTests(1);
        app = std::make_unique<ZarqelinApp>();
        app->resize(size);
        app->show();
        // Replaces the first route instead of adding to it, so the route list starts with "/login"
        // and the sign-in test can compare the whole list.
        app->navigator()->pushReplacementNamed(QStringLiteral("/login"));
        screen = qobject_cast<LoginScreen *>(app->navigator()->currentPage());
        QTRY_VERIFY(screen && screen->isVisible() && screen->signInButton());
    }
    QStringList routes() const { return app->navigator()->routeNames(); }
    // Looked up anew on each call, because a language change rebuilds the texts and a stored
    // pointer could be out of date.
    ZQText *title() const { return screen->findChild<ZQText *>(QStringLiteral("login-title")); }
};
} // namespace

class LoginScreenTest : public QObject {
    Q_OBJECT
private slots:
    // Books rounded down to hundreds, pages cut to tenths of a million, in
    // each language's number format, as lower bounds.
    void theLibraryFiguresRoundDown_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("modules");
        QTest::addColumn<qint64>("books");
        QTest::addColumn<qint64>("pages");
        QTest::addColumn<QString>("libraries");
        QTest::addColumn<QString>("entries");
        QTest::addColumn<QString>("pagesText");
        // 12,345 books are cut to 12,300, and 23,456,789 pages to 23.4 million. The LL suffix
        // makes the values match the qint64 columns; Qt Test rejects a row value of another type.
        QTest::newRow("en example") << "en" << 18 << 12345LL << 23456789LL << "18" << "12,300+" << "23.4 million+";
        QTest::newRow("id example") << "id" << 18 << 12345LL << 23456789LL << "18" << "12.300+" << "23,4 juta+";
        // The library count is exact and has no plus. In the two lower bounds the plus leads
        // inside the isolate, with Arabic digits and separators, and the word for million stays
        // outside.
        QTest::newRow("ar example") << "ar" << 18 << 12345LL << 23456789LL << "١٨" << kLri + "+١٢٬٣٠٠" + kPdi
                                    << kLri + "+٢٣٫٤" + kPdi + " مليون";
        // Cutting down can reach zero: 99 books hold no full hundred, and 99,999 pages no full
        // tenth of a million.
        QTest::newRow("en under a hundred") << "en" << 1 << 99LL << 99999LL << "1" << "0+" << "0.0 million+";
        QTest::newRow("en at the edges") << "en" << 2 << 100LL << 100000LL << "2" << "100+" << "0.1 million+";
        // Rounding to the nearest step would give 2,000 and 2.0 million, more than the library
        // holds, and "+" would then promise too much.
        QTest::newRow("en just below") << "en" << 3 << 1999LL << 1999999LL << "3" << "1,900+" << "1.9 million+";
        QTest::newRow("id at a million") << "id" << 4 << 1000LL << 1000000LL << "4" << "1.000+" << "1,0 juta+";
        QTest::newRow("id just below") << "id" << 4 << 1099LL << 2099999LL << "4" << "1.000+" << "2,0 juta+";
        QTest::newRow("ar just below") << "ar" << 2 << 199LL << 199999LL << "٢" << kLri + "+١٠٠" + kPdi
                                       << kLri + "+٠٫١" + kPdi + " مليون";
    }
    void theLibraryFiguresRoundDown()
    {
        QFETCH(QString, language);
        QFETCH(int, modules);
        QFETCH(qint64, books);
        QFETCH(qint64, pages);
        QFETCH(QString, libraries);
        QFETCH(QString, entries);
        QFETCH(QString, pagesText);
        TestEnvironment env;
        AppConfig::localeNotifier().setValue(language);
        const LibraryFigures f = LibraryFigures::from(figures(modules, books, pages));
        QCOMPARE(f.libraries, libraries);
        QCOMPARE(f.entries, entries);
        QCOMPARE(f.pages, pagesText);
    }

    void theFiguresFollowTheData_data()
    {
        QTest::addColumn<QByteArray>("file"); // empty: the file is missing
        QTest::addColumn<int>("state");
        // "shipped" is a marker for the test body, not file content: it leaves the bundle as it
        // is, so the real file is read.
        QTest::newRow("shipped file") << QByteArray("shipped") << int(LoginLibraryTotals::State::Shown);
        QTest::newRow("no file") << QByteArray() << int(LoginLibraryTotals::State::Failed);
        QTest::newRow("empty map") << QByteArray("{}") << int(LoginLibraryTotals::State::Empty);
    }
    void theFiguresFollowTheData()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, state);
        TestEnvironment env;
        FakeAssetBundle bundle;
        const QString path = QString::fromLatin1(ZarqelinCatalogRepository::kMetadataAsset);
        // The bundle and the expected warning are prepared before the widget exists, because the
        // widget starts loading without a further call from the test.
        if (file.isEmpty())
            bundle.markMissing(path);
        else if (file != "shipped")
            bundle.put(path, file);
        if (file.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[LoginScreen\\] Library figures could not be loaded")));
        QWidget window;
        auto *totals = new LoginLibraryTotals(Qt::white, Qt::gray, &window);
        window.show();
        // The result may arrive later, so the test waits for the loading state to end. This also
        // means that the default branch below is reached just for Empty.
        QTRY_VERIFY(totals->state() != LoginLibraryTotals::State::Loading);
        QCOMPARE(int(totals->state()), state);
        const QList<ZQText *> texts = totals->findChildren<ZQText *>();
        switch (LoginLibraryTotals::State(state)) {
        case LoginLibraryTotals::State::Shown:
            QCOMPARE(texts.size(), 6);
            QCOMPARE(totals->figures().libraries, QStringLiteral("18"));
            break;
        case LoginLibraryTotals::State::Failed:
            // A failed load leaves one text, the message. It is expected in Indonesian, as this
            // test sets no language.
            QCOMPARE(texts.size(), 1);
            QCOMPARE(texts.first()->text(), QStringLiteral("Rujukan belum dapat dimuat. Coba lagi."));
            break;
        default:
            // With no data there are no texts, but the widget keeps a set minimum height instead
            // of collapsing.
            QVERIFY(texts.isEmpty());
            QCOMPARE(totals->minimumHeight(), LoginLibraryTotals::kBlankHeight);
        }
    }

    void theLayoutFollowsTheWidth_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("textScale");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<bool>("canvas");
        // The wide layout begins at exactly 900. These are window sizes and cannot be read against
        // the heights in theCanvasRule: a window 520 high shows no canvas here, while canvasFits
        // accepts 520 at the same scale.
        QTest::newRow("899 wide") << QSize(899, 900) << 1.0 << false << true;
        QTest::newRow("900 wide") << QSize(900, 900) << 1.0 << true << false;
        QTest::newRow("short panel, large text") << QSize(600, 680) << 1.2 << false << false;
        QTest::newRow("short panel, normal text") << QSize(600, 680) << 1.0 << false << true;
        QTest::newRow("low window") << QSize(600, 520) << 1.0 << false << false;
    }
    void theLayoutFollowsTheWidth()
    {
        QFETCH(QSize, size);
        QFETCH(double, textScale);
        QFETCH(bool, wide);
        QFETCH(bool, canvas);
        Login login(size, textScale);
        QTRY_COMPARE(login.screen->isWide(), wide);
        // The aside must be absent in the narrow layout, not just hidden, since findChild finds
        // hidden widgets too.
        QCOMPARE(bool(login.screen->findChild<QWidget *>(QStringLiteral("login-aside"))), wide);
        QTRY_COMPARE(login.screen->narrowCanvasShown(), canvas);
        if (wide)
            return;
        // The content sits on the dark panel, scrolling or not: beside the
        // title the panel's own colour shows, not the page's.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The call above carries out pending deletions first, so the lookups below cannot return a
        // panel or title that a rebuild has already replaced.
        auto *panel = login.screen->findChild<QWidget *>(QStringLiteral("login-panel"));
        ZQText *title = login.title();
        QVERIFY(panel && title);
        const QImage shot = panel->grab().toImage();
        // The point lies 24 pixels from the panel's left edge at the height of the title's middle,
        // where the background shows beside the text.
        const QPoint beside(24, title->mapTo(panel, title->rect().center()).y());
        QCOMPARE(shot.pixelColor(beside).name(), ZQColors::ink(false).name());
    }

    void theCanvasRule_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("fits");
        // The rows fix both sides of each limit. A height of 640 passes even at scale 2.0, 600
        // passes at 1.15 but not at 1.2, and at 1.0 the limit lies between 519 and 520.
        QTest::newRow("tall") << 640 << 2.0 << true;
        QTest::newRow("600 at 1.2") << 600 << 1.2 << false;
        QTest::newRow("600 at 1.15") << 600 << 1.15 << true;
        QTest::newRow("520 at 1.0") << 520 << 1.0 << true;
        QTest::newRow("519 at 1.0") << 519 << 1.0 << false;
    }
    void theCanvasRule()
    {
        QFETCH(int, height);
        QFETCH(double, scale);
        QFETCH(bool, fits);
        QCOMPARE(LoginScreen::canvasFits(height, scale), fits);
    }

    // Once shown, the screen readies the web engine for the page its button
    // opens, once; a screen not shown readies nothing.
    void showingReadiesTheWebEngine()
    {
        TestEnvironment env;
        LoginScreen screen;
        screen.resize(600, 900);
        // Gives queued work time to run; without the pause a count of 0 would prove little.
        QTest::qWait(20);
        QCOMPARE(env.web->warmUpCalls, 0);
        screen.show();
        QTRY_COMPARE(env.web->warmUpCalls, 1);
        screen.hide();
        screen.show();
        // There is no event to wait for when nothing should happen, so a fixed pause stands in
        // before the count is read again.
        QTest::qWait(20);
        QCOMPARE(env.web->warmUpCalls, 1);
    }

    // Two quick presses open the sign-in screen once; coming back without
    // signing in lets the user press again.
    void theSignInScreenOpensOnce()
    {
        Login login;
        QTest::mouseClick(login.screen->signInButton(), Qt::LeftButton);
        // The busy state has to be set within the click itself. If it came later, the second press
        // below could still get through.
        QVERIFY(login.screen->busy());
        QTest::mouseClick(login.screen->signInButton(), Qt::LeftButton);
        // Calls the action directly, past the button, so the screen's own check is tested and not
        // just the disabled button.
        login.screen->signIn();
        QTRY_COMPARE(login.routes(), (QStringList{QStringLiteral("/login"), QStringLiteral("/google_session_auth")}));
        QVERIFY(login.screen->signInButton()->busy());
        QCOMPARE(login.screen->signInButton()->label(), QStringLiteral("Menghubungkan ke Google…"));
        QVERIFY(!login.screen->signInButton()->isEnabled());

        // Leaving the sign-in page ends the wait for it: the busy state is cleared and the button
        // gets back its label and can be pressed.
        login.app->navigator()->pop();
        QTRY_VERIFY(!login.screen->busy());
        QCOMPARE(login.screen->signInButton()->label(), QStringLiteral("Lanjutkan dengan Google"));
        QVERIFY(login.screen->signInButton()->isEnabled());
        NavigationGuard::resetForTests(1); // the guard's window has passed
        QTest::qWait(5);
        QTest::mouseClick(login.screen->signInButton(), Qt::LeftButton);
        QTRY_COMPARE(login.routes().size(), 2);
    }

    // Pressed before its entrance has ended, the button turns busy in place
    // and the entrance finishes around it.
    void thePressDuringTheEntranceIsTaken()
    {
        Login login(QSize(920, 900)); // wide: the content makes its entrance
        QTest::mouseClick(login.screen->signInButton(), Qt::LeftButton);
        QVERIFY(login.screen->busy());
        const auto reveals = login.screen->findChildren<ZQReveal *>();
        // Needed because none_of is true for an empty list, so without reveals the wait below
        // would pass at once and test nothing.
        QVERIFY(!reveals.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(std::none_of(reveals.begin(), reveals.end(),
                                              [](ZQReveal *r) { return r->clock()->isRunning(); }),
                                 5000);
        GoogleSignInButton *button = login.screen->signInButton();
        QVERIFY(button->busy());
        QVERIFY(button->isVisibleTo(login.screen)); // the sign-in screen now lies above the login screen
        QVERIFY(!button->graphicsEffect() || !button->graphicsEffect()->isEnabled()); // not left faded
    }

    void theLegalLineJoinsItsLinks_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("terms");
        QTest::addColumn<QString>("joined");
        // A no-break space, which keeps the words of a document's name together on one line.
        const QString nb(QChar(0x00A0));
        QTest::newRow("id") << "id" << "Ketentuan" + nb + "Layanan" << "</a> dan <a";
        QTest::newRow("en") << "en" << "Terms" + nb + "of" + nb + "Service" << "</a> and <a";
        // The Arabic word for "and" is written against the word that follows, so there is a space
        // before it but none before the link.
        QTest::newRow("ar") << "ar" << "شروط" + nb + "الخدمة" << "</a> و<a";
    }
    void theLegalLineJoinsItsLinks()
    {
        QFETCH(QString, language);
        QFETCH(QString, terms);
        QFETCH(QString, joined);
        TestEnvironment env;
        AppConfig::localeNotifier().setValue(language);
        // The language is taken from the notifier set above. The targets "terms" and "privacy" are
        // the same strings that theLinksOpenTheirDocuments sends.
        const QString html = LoginScreen::legalLineHtml(Qt::gray, Qt::black);
        QVERIFY2(html.contains(QStringLiteral("href=\"terms\"")) && html.contains(QStringLiteral("href=\"privacy\"")), qPrintable(html));
        QVERIFY2(html.contains(terms), qPrintable(html));
        QVERIFY2(html.contains(joined), qPrintable(html));
    }

    void theLinksOpenTheirDocuments_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<LegalDocumentId>("id");
        QTest::newRow("terms") << "terms" << LegalDocumentId::terms;
        QTest::newRow("privacy") << "privacy" << LegalDocumentId::privacy;
    }
    void theLinksOpenTheirDocuments()
    {
        QFETCH(QString, link);
        QFETCH(LegalDocumentId, id);
        Login login(QSize(920, 1000));
        // Emits the label's signal by name, as a click on the link would, without having to find
        // where the link lies in the wrapped text. The connected code runs within this call, so
        // the sheet can be looked up right after it.
        QVERIFY(QMetaObject::invokeMethod(login.screen->legalLine(), "linkActivated", Q_ARG(QString, link)));
        auto *sheet = login.app->modalLayer()->findChild<LegalDocumentSheet *>();
        QVERIFY(sheet);
        QCOMPARE(sheet->id(), id);
    }

    // Always light; a language change rebuilds every text at once.
    void theScreenIsLightAndFollowsTheLanguage()
    {
        Login login(QSize(920, 1000));
        // The app itself turns dark, which is checked first; otherwise a light title would not
        // show that the screen departs from the app's theme.
        AppConfig::themeNotifier().setValue(ThemeMode::Dark);
        QVERIFY(login.app->isDark());
        QVERIFY(!AppTheme::isDarkAt(login.title()));
        QCOMPARE(login.title()->text(), QStringLiteral("Masuk ke Zarqelin"));
        AppConfig::localeNotifier().setValue(QStringLiteral("en"));
        QTRY_COMPARE(login.title()->text(), QStringLiteral("Sign in to Zarqelin"));
        QCOMPARE(login.screen->signInButton()->label(), QStringLiteral("Continue with Google"));
        QVERIFY(login.screen->legalLine()->text().contains(QStringLiteral("Terms")));
        QVERIFY(!AppTheme::isDarkAt(login.title()));
    }

    void theScreenHoldsItsLayout()
    {
        TestEnvironment env;
        // The screen is built directly in the host, without app or navigator. No sizes are given,
        // so the checker uses its own.
        ZQ_VERIFY_LAYOUT(LayoutCheck::inEveryLanguage([](QWidget *host) { return new LoginScreen(host); }));
    }

    // The guidance and its dialog: the seven paragraphs in order, the
    // privacy policy over the dialog, and the close action.
    void theGuidanceExplainsTheSignIn()
    {
        TestEnvironment env;
        AppConfig::localeNotifier().setValue(QStringLiteral("en"));
        SheetStage stage;
        AppTheme::applyTo(&stage, true);
        stage.resize(920, 1000);
        auto *guidance = new LoginGuidance(stage.page);
        guidance->setGeometry(40, 40, 400, 300);
        stage.show();
        QTest::mouseClick(guidance->detailsButton(), Qt::LeftButton);
        QWidget *details = stage.layer->findChild<QWidget *>(QStringLiteral("loginDetailsDialog"));
        QVERIFY(details);
        const QList<ZQText *> texts = details->findChildren<ZQText *>();
        QStringList shown;
        for (ZQText *t : texts)
            shown << t->text();
        // The title comes first, then the seven paragraphs. The lookup returns the texts in child
        // order, so the comparison covers their order as well as their wording.
        QStringList expected{QStringLiteral("Why sign in twice?")};
        for (const QString &key : {TextKeys::loginStageOneTitle, TextKeys::loginStageOneBody, TextKeys::loginStageTwoTitle,
                                   TextKeys::loginStageTwoBody, TextKeys::loginGoogleSecurityDetails,
                                   TextKeys::loginPrivacyFacts, TextKeys::loginOptionalContinue})
            expected << Loc::tr(key);
        QCOMPARE(shown, expected);
        // The paragraphs lie on the dialog's surface, like its title.
        QTRY_VERIFY(details->isVisible() && details->width() > 0);
        const QImage shot = stage.grab().toImage();
        ZQText *heading = texts.first();
        ZQText *paragraph = texts.at(2); // the first stage's body
        // Samples the dialog 6 pixels inside its right edge, level with the heading, where no text
        // is expected. The second sample lies 6 pixels below the paragraph; a background of its
        // own behind the paragraphs would give another colour there.
        const QColor surface = shot.pixelColor(
            details->mapTo(&stage, QPoint(details->width() - 6, heading->mapTo(details, heading->rect().center()).y())));
        const QPoint gap = paragraph->mapTo(&stage, QPoint(paragraph->width() / 2, paragraph->height() + 6));
        QCOMPARE(shot.pixelColor(gap).name(), surface.name());
        QTest::mouseClick(details->findChild<ZQButton *>(QStringLiteral("detailsPrivacy")), Qt::LeftButton);
        QCOMPARE(stage.layer->count(), 2);
        QCOMPARE(stage.layer->findChild<LegalDocumentSheet *>()->id(), LegalDocumentId::privacy);
        // Dismisses just the topmost entry, the privacy sheet. The count going from 2 to 1 shows
        // that the dialog beneath stays open.
        stage.layer->top()->dismiss();
        QTRY_COMPARE(stage.layer->count(), 1);
        // Watches for the deletion of the dialog, since the plain pointer cannot tell when it has
        // gone.
        QPointer<QWidget> open = details;
        QTest::mouseClick(details->findChild<ZQButton *>(QStringLiteral("detailsClose")), Qt::LeftButton);
        QTRY_VERIFY(!open);
    }

    void theGuidanceHoldsItsLayout()
    {
        TestEnvironment env;
        ZQ_VERIFY_LAYOUT(LayoutCheck::inEveryLanguage(
            [](QWidget *host) {
                auto *stage = new SheetStage(host);
                auto *guidance = new LoginGuidance(stage->page);
                guidance->setGeometry(24, 24, 360, 260);
                // Opens the dialog without a click, so the guidance and the dialog above it are
                // checked together in the returned stage.
                LoginGuidance::showDetails(stage->page);
                return stage;
            },
            {QSize(600, 900), QSize(920, 1000)}));
    }
};

QTEST_MAIN(LoginScreenTest)
#include "login_screen_test.moc"
