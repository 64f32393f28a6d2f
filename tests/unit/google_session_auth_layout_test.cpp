/*
 * Builds the Google sign-in screen in its various states and checks that texts and controls fit,
 * by language, theme and window size. buildScreen puts the real root view on a host widget, opens
 * the screen by route and drives it into a named state through page signals or direct calls. The
 * slots pass it as a builder to LayoutCheck or measure the finished widgets themselves. Assistant
 * cases need a verified application user before the screen is built, and the fake cookie store has
 * to count as read, which init sees to.
 */
#include "core/app_config.h"
#include "core/design/app_theme.h"
#include "core/design/zq_text.h"
#include "core/navigator.h"
#include "assembly/zarqelin_app.h"
#include "coro_test.h"
#include "fake_page_controller.h"
#include "fast_auth_timings.h"
#include "layout_check.h"
#include "screens/google_session_auth_screen.h"
#include "screens/splash_screen.h"
#include "services/auth_service.h"
#include "test_environment.h"
#include "test_hosts.h"
#include "widgets/google_auth/google_auth_account_banner.h"
#include "widgets/google_auth/google_auth_card.h"
#include "widgets/login_guidance.h"

#include <QTest>

namespace {

// The application's verified address in the assistant cases. connectedLoaderHoldsEverywhere also
// lets the page script answer with it, so that both accounts match.
const QString kAppEmail = QStringLiteral("aisyah.rahma@gmail.com");

// The root view showing the sign-in screen in one state, as the window holds it.
QWidget *buildScreen(QWidget *host, GoogleConnectionPurpose purpose, const QString &state)
{
    // The host is the parent and deletes the root view with itself, so callers must not delete
    // what they get back.
    auto *app = new ZarqelinApp(host);
    app->navigator()->pushReplacementNamed(QStringLiteral("/google_session_auth"), QVariant::fromValue(purpose));
    // The start page it replaced goes now, not at the next turn of the loop.
    qDeleteAll(app->navigator()->findChildren<SplashScreen *>());
    auto *screen = qobject_cast<GoogleSessionAuthScreen *>(app->navigator()->currentPage());
    if (!screen)
        return app;
    GoogleSessionAuthState *s = screen->state();
    // "cover" has no branch on purpose: the screen opens covered, so leaving it untouched is that
    // state. A misspelt name would end up there too.
    if (state == QLatin1String("page")) {
        auto *page = qobject_cast<FakePageController *>(s->controller());
        const QUrl signIn(QStringLiteral("https://accounts.provider.test/v3/signin/rejected"));
        // The address is set before the signals, so that a handler asking the page where it stands
        // finds the new address. This one counts as a refusal by its path alone, without the
        // page's text.
        page->currentUrl = signIn;
        emit page->loadProgress(100);
        emit page->loadFinished(signIn, true); // uncovered, with the report button
    } else if (state == QLatin1String("recovery")) {
        s->showVerificationRecovery();
    } else if (state == QLatin1String("mismatch")) {
        s->showAccountMismatchDialog(QStringLiteral("abdullah.faqih@gmail.com"), kAppEmail);
    } else if (state == QLatin1String("same-account")) {
        s->confirmSameAccount();
    } else if (state == QLatin1String("cancel")) {
        s->confirmCancelConnection();
    } else if (state == QLatin1String("help")) {
        screen->showSignInHelp();
    } else if (state == QLatin1String("details")) {
        LoginGuidance::showDetails(screen);
    }
    // The root view is returned, not the screen, because dialogs are looked up from there, as
    // arabicHelpKeepsQuotedMessagesWhole does.
    return app;
}

} // namespace

// Every layout of the sign-in screen holds its texts and controls in the
// three languages, light and dark, narrow and middle.
class GoogleSessionAuthLayoutTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;

private slots:
    void init()
    {
        // The environment comes first because the last step reaches into it. Hosts, timings and
        // transition length are static settings and must be in place before a test builds its
        // first screen.
        env = std::make_unique<TestEnvironment>();
        TestHosts::install();
        AuthService::setTimingsForTests(fastAuthTimings());
        Navigator::setTransitionMsForTests(1);
        // Marks the empty store as read, so that it means "no session" and not "not known yet".
        env->web->cookieView.markRead();
    }
    void cleanup() { env.reset(); }

    void layoutsHoldEverywhere_data()
    {
        // The state texts must match the names compared in buildScreen, and the row names appear
        // in failure messages.
        QTest::addColumn<bool>("room");
        QTest::addColumn<QString>("state");
        QTest::newRow("app entry, cover") << false << "cover";
        QTest::newRow("app entry, refused page") << false << "page";
        QTest::newRow("app entry, recovery") << false << "recovery";
        QTest::newRow("app entry, help") << false << "help";
        QTest::newRow("assistant, cover") << true << "cover";
        QTest::newRow("assistant, refused page") << true << "page";
        QTest::newRow("assistant, recovery") << true << "recovery";
        QTest::newRow("assistant, mismatch") << true << "mismatch";
        QTest::newRow("assistant, same account") << true << "same-account";
        QTest::newRow("assistant, connect later") << true << "cancel";
        QTest::newRow("assistant, sign-in details") << true << "details";
    }
    void layoutsHoldEverywhere()
    {
        QFETCH(bool, room);
        QFETCH(QString, state);
        // Signs in once, before the check starts building; the screens it builds for this row all
        // find the same user.
        if (room)
            awaitTask(AuthService::establishVerifiedWebUser(kAppEmail));
        const GoogleConnectionPurpose purpose = room ? GoogleConnectionPurpose::aiRoom : GoogleConnectionPurpose::appEntry;
        // A builder is handed over instead of a widget, so that the check can make the screen anew
        // on a host of its own. The lambda copies purpose and state and so does not depend on the
        // slot's locals.
        ZQ_VERIFY_LAYOUT(LayoutCheck::inEveryLanguage(
            [purpose, state](QWidget *host) { return buildScreen(host, purpose, state); },
            {QSize(600, 900), QSize(920, 1000)}));
    }

    // The Arabic help quotes Google's English messages: each stays whole on
    // one line, read left to right with both its quotation marks, inside
    // right-to-left lines, at any width.
    void arabicHelpKeepsQuotedMessagesWhole_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("narrow") << QSize(420, 900);
        QTest::newRow("phone-like") << QSize(600, 900);
        QTest::newRow("middle") << QSize(920, 1000);
    }
    void arabicHelpKeepsQuotedMessagesWhole()
    {
        QFETCH(QSize, size);
        // The language is set before the widgets exist, so they are created with their Arabic
        // texts.
        AppConfig::localeNotifier().setValue(QStringLiteral("ar"));
        QWidget host;
        // The host is laid out and counts as visible without a window appearing, which the
        // isVisible wait below relies on.
        host.setAttribute(Qt::WA_DontShowOnScreen);
        // Child widgets inherit the direction from their parent. The host is a plain QWidget, so
        // nothing else would turn it to right-to-left.
        host.setLayoutDirection(Qt::RightToLeft);
        AppTheme::applyTo(&host, false);
        host.resize(size);
        QWidget *app = buildScreen(&host, GoogleConnectionPurpose::appEntry, QStringLiteral("help"));
        // The host has no layout, so its resize does not reach the root view; the size has to be
        // given to both.
        app->resize(size);
        host.show();
        QWidget *dialog = nullptr;
        // The lookup is repeated until the dialog exists. The extra parentheses mark the
        // assignment inside the condition as intended.
        QTRY_VERIFY((dialog = app->findChild<QWidget *>(QStringLiteral("signInHelpDialog"))));
        QTRY_VERIFY(dialog->isVisible());
        ZQText *body = nullptr;
        // Finds the paragraph by a piece of the quoted English message, which stays English within
        // the Arabic text. With several matches the last one would be taken.
        for (ZQText *text : dialog->findChildren<ZQText *>())
            if (text->text().contains(QLatin1String("Couldn")))
                body = text;
        QVERIFY(body);
        QCOMPARE(body->paragraphDirection(), Qt::RightToLeft);
        // U+2066 and U+2069 open and close a left-to-right isolate, which keeps quotation marks on
        // their proper sides inside Arabic. U+00A0 is the no-break space that stops a line from
        // breaking inside a phrase.
        const QString lri(QChar(0x2066)), pdi(QChar(0x2069)), nbsp(QChar(0x00A0));
        const QStringList phrases{QStringLiteral("\"Couldn't sign you in\""),
                                  QStringLiteral("\"This browser or app may not be secure\""),
                                  QStringLiteral("\u00ABTry again\u00BB")};
        const QStringList lines = body->lines();
        // Without enough wrapped lines the checks below would prove little, since a text on one
        // line cannot split a phrase.
        QVERIFY2(lines.size() >= 5, qPrintable(lines.join(QLatin1Char('|'))));
        // Taken by value because each copy gets its spaces replaced; the list itself is const.
        for (QString phrase : phrases) {
            phrase.replace(QLatin1Char(' '), nbsp);
            // Exactly one line must hold the phrase with its isolate marks. Zero means it was
            // split or lost a mark, two that it appears twice.
            const auto holding = std::count_if(lines.begin(), lines.end(),
                                               [&](const QString &line) { return line.contains(lri + phrase + pdi); });
            QVERIFY2(holding == 1, qPrintable(phrase + QStringLiteral(" in ") + lines.join(QLatin1Char('|'))));
        }
        // No line holds a quotation mark without its partner.
        for (const QString &line : lines) {
            // The straight mark looks the same at both ends, so only its parity can be tested: 0
            // or 2 pass, 1 means a torn pair. Guillemets differ in shape, so their counts are
            // compared directly.
            QVERIFY2(line.count(QLatin1Char('"')) % 2 == 0, qPrintable(line));
            QCOMPARE(line.count(QChar(0x00AB)), line.count(QChar(0x00BB)));
        }
    }

    // The card follows the account banner's content, with no empty band
    // between; a content taller than two fifths of the body scrolls.
    void theCardFollowsTheBannerContent_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("bannerScrolls");
        QTest::newRow("tall window") << QSize(920, 1000) << false;
        // At a window height of 560 two fifths are at most 224, less than the banner's content
        // needs, so it scrolls. At 1000 the limit may reach 400 and the content fits.
        QTest::newRow("low window") << QSize(920, 560) << true;
    }
    void theCardFollowsTheBannerContent()
    {
        QFETCH(QSize, size);
        QFETCH(bool, bannerScrolls);
        // The banner belongs to the assistant screen, which needs a verified user before it opens.
        awaitTask(AuthService::establishVerifiedWebUser(kAppEmail));
        QWidget host;
        host.resize(size);
        QWidget *app = buildScreen(&host, GoogleConnectionPurpose::aiRoom, QStringLiteral("page"));
        app->resize(size);
        host.show();
        auto *screen = app->findChild<GoogleSessionAuthScreen *>();
        QVERIFY(screen);
        GoogleAuthAccountBanner *banner = screen->banner();
        // Sizes settle once the event loop has run the layouts; measuring earlier could read zero.
        QTRY_VERIFY(banner->height() > 0);
        // Both edges are mapped into the screen's coordinates, since positions relative to
        // different parents could not be subtracted.
        const int contentBottom = banner->emailChip()->mapTo(screen, QPoint(0, banner->emailChip()->height())).y();
        const int cardTop = screen->card()->mapTo(screen, QPoint(0, 0)).y();
        if (bannerScrolls) {
            QVERIFY(banner->contentHeight(banner->width()) > banner->height());
        } else {
            QCOMPARE(banner->height(), banner->contentHeight(banner->width()));
            // Allows the ordinary spacing: a gap of 40 pixels passes, 41 fails and is printed in
            // the message.
            QVERIFY2(cardTop - contentBottom <= 40, qPrintable(QString::number(cardTop - contentBottom)));
        }
        // At most two fifths of the body for the banner in any case.
        QVERIFY(banner->height() <= screen->findChild<QWidget *>(QStringLiteral("body"))->height() * 2 / 5);
    }

    void connectedLoaderHoldsEverywhere()
    {
        GoogleSessionAuthTimings timings;
        // Ten minutes keep the connected loader up while the layouts are measured; a short hold
        // would let the screen leave in between.
        timings.connectedHoldMs = 600000;
        GoogleSessionAuthState::setTimingsForTests(timings);
        awaitTask(AuthService::establishVerifiedWebUser(kAppEmail));
        // Verification needs a session cookie besides the matching address. It lies in the shared
        // environment, so one cookie serves the screens built below.
        env->web->cookieView.addCookie(QStringLiteral("SID"), QStringLiteral("accounts.provider.test"));
        ZQ_VERIFY_LAYOUT(LayoutCheck::inEveryLanguage(
            [this](QWidget *host) -> QWidget * {
                QWidget *app = buildScreen(host, GoogleConnectionPurpose::aiRoom, QStringLiteral("cover"));
                auto *screen = app->findChild<GoogleSessionAuthScreen *>();
                auto *page = qobject_cast<FakePageController *>(screen->state()->controller());
                page->evaluator = [](const QString &) { return QVariant(kAppEmail); };
                page->currentUrl = QUrl(QStringLiteral("https://notebook.provider.test/notebook/1"));
                // The check is started by hand, after the page's address and its answer are in
                // place; no page event is sent.
                screen->state()->onSessionAuthenticated(false);
                // On failure QTRY_VERIFY runs a bare return, which would not compile in a lambda
                // returning a widget. The inner void lambda takes that return, and the outer one
                // still hands back the root view.
                [&] { QTRY_VERIFY(screen->showsConnected()); }();
                return app;
            },
            {QSize(600, 900), QSize(920, 1000)}));
    }
};

// QTEST_MAIN defines main, so each of these test files becomes a program of its own and the static
// settings made here do not reach the others.
QTEST_MAIN(GoogleSessionAuthLayoutTest)
#include "google_session_auth_layout_test.moc"
