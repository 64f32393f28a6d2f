/*
 * Drives the settings page mostly inside a whole app with fake services, signed in and shown in
 * Indonesian. A test starts logout() or deleteAccount(), which stops at a confirmation dialog,
 * answers that dialog, then awaits the same task and checks the route, the rows, the messages and
 * the service log. The task has to be started before the answer and awaited after it, since
 * awaiting it first would wait for a click that never comes. Formatting, version and layout tests
 * build the page without the app.
 */
#include "account_fixture.h"
#include "core/app_config.h"
#include "core/navigator.h"
#include "assembly/zarqelin_app.h"
#include "core/design/zq_button.h"
#include "core/design/zq_text.h"
#include "coro_test.h"
#include "layout_check.h"
#include "platform/app_info.h"
#include "platform/native_services.h"
#include "screens/profile_screen.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/snack_bar_message.h"
#include "widgets/zq_reveal.h"

#include <QAbstractButton>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

namespace {
// The settings page on the root view, as the route "/profile" opens it over another page.
struct Settings {
    // Declared first and so destroyed last: the app and its pages go while the fake services still
    // exist.
    AccountFixture fx;
    std::unique_ptr<ZarqelinApp> app;
    // Turns null if the page is destroyed, so a test that ends on another route holds no dangling
    // pointer.
    QPointer<ProfileScreen> screen;

    // The language and the user are set before the app is built, so the page starts out with them.
    // The Indonesian texts expected in the tests depend on this order.
    explicit Settings(bool signedIn = true)
    {
        AppConfig::localeNotifier().setValue(QStringLiteral("id"));
        Navigator::setTransitionMsForTests(1);
        if (signedIn)
            awaitTask(AuthService::establishVerifiedWebUser(QStringLiteral("ana.fauziah@mail.test")));
        app = std::make_unique<ZarqelinApp>();
        app->resize(700, 900);
        app->show();
        // Leaves two pages on the stack, bookmarks below and settings on top, so a sign-out has
        // more than the current page to clear.
        app->navigator()->pushReplacementNamed(QStringLiteral("/bookmarks"));
        app->navigator()->pushNamed(QStringLiteral("/profile"));
        // Null when the route did not lead to a ProfileScreen; some tests check this before going
        // on.
        screen = qobject_cast<ProfileScreen *>(app->navigator()->currentPage());
    }

    AdaptiveSheet *dialog() const { return app->modalLayer()->top(); }
    // Waits for the dialog, as the task may not have opened it yet, then clicks the button with
    // this object name. A failed check returns from this helper only, not from the test that
    // called it.
    void answer(const char *button)
    {
        QTRY_VERIFY(dialog());
        auto *b = dialog()->findChild<ZQButton *>(QString::fromLatin1(button));
        QVERIFY(b);
        b->click();
    }
    // The row of the page as shown now (a rebuilt page's old rows go later).
    bool rowEnabled(const char *name) const
    {
        // Waits up to about a second (100 times 10 ms) until exactly one row has this name; with
        // two, findChild() could pick the outdated one. A row that is missing afterwards counts as
        // not enabled.
        for (int i = 0; i < 100 && screen->findChildren<QAbstractButton *>(QString::fromLatin1(name)).size() != 1; ++i)
            QTest::qWait(10);
        auto *row = screen->findChild<QAbstractButton *>(QString::fromLatin1(name));
        return row && row->isEnabled();
    }
    // Empty while there is no message, so callers can poll it with QTRY_COMPARE. The search starts
    // at the app, which finds a message even after the settings page has gone.
    QString lastSnack() const
    {
        const auto messages = app->findChildren<SnackBarMessage *>();
        return messages.isEmpty() ? QString() : messages.last()->property("text").toString();
    }
};
// Writes "paint:logoutLabel" to a log when the sign-out row's label reading
// the busy text is painted.
class BusyPaints : public QObject {
public:
    // A filter on the application sees the events of all widgets in this thread before they are
    // delivered, so paints can be noted without touching the label's class.
    explicit BusyPaints(QStringList *log) : m_log(log) { qApp->installEventFilter(this); }
    ~BusyPaints() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        const QString name = watched->objectName();
        // The name is tested first because the cast is unchecked: only a ZQText may carry the name
        // "logoutLabel".
        const bool busyLabel = name == QLatin1String("logoutLabel")
            && static_cast<ZQText *>(watched)->text() == QStringLiteral("Sedang keluar…");
        const QString entry = QStringLiteral("paint:") + name;
        // Only the first paint is noted, so its place in the log shows what had already happened
        // by then.
        if (busyLabel && !m_log->contains(entry))
            *m_log << entry;
        // Returning true would swallow the event and leave the widget unpainted.
        return false;
    }

private:
    // Borrowed, and shared with the fake services so that paints and service calls fall into one
    // order. The list must outlive this object.
    QStringList *m_log;
};
} // namespace

// Has no fields: each test builds its own app or environment on its stack.
class ProfileScreenTest : public QObject {
    Q_OBJECT
private slots:
    void cancellingOrDismissingChangesNothing_data();
    void cancellingOrDismissingChangesNothing();
    void signOutEndsOnLoginAlone();
    void signOutFailureOnlyReenables();
    void whileSigningOutBothActionsAreLocked();
    void signOutShowsItIsUnderWayBeforeItStarts();
    void deletionEndsOnLogin();
    void deletionFailureTexts_data();
    void deletionFailureTexts();
    void headerAndChoices();
    void versionFillsTheAboutRowInPlace();
    void onlyAChangedUserBuildsThePageAgain();
    void layoutHolds();
};

// The two flags are crossed, so both actions are tried with both ways of backing out.
void ProfileScreenTest::cancellingOrDismissingChangesNothing_data()
{
    QTest::addColumn<bool>("deletion");
    QTest::addColumn<bool>("dismiss");
    QTest::newRow("sign-out, cancel") << false << false;
    QTest::newRow("sign-out, dismissed") << false << true;
    QTest::newRow("deletion, cancel") << true << false;
    QTest::newRow("deletion, dismissed") << true << true;
}

void ProfileScreenTest::cancellingOrDismissingChangesNothing()
{
    QFETCH(bool, deletion);
    QFETCH(bool, dismiss);
    Settings s;
    QVERIFY(s.screen);
    // Only the chosen action is started; it is kept unfinished while its dialog is dealt with.
    QCoro::Task<void> run = deletion ? s.screen->deleteAccount() : s.screen->logout();
    QTRY_VERIFY(s.dialog());
    if (dismiss)
        s.dialog()->dismiss();
    else
        s.answer("cancel");
    awaitTask(std::move(run));
    QVERIFY(!s.screen->isLoggingOut() && !s.screen->isDeletingAccount());
    QVERIFY(s.rowEnabled("logoutRow") && s.rowEnabled("deleteRow"));
    QCOMPARE(s.app->navigator()->currentRouteName(), QStringLiteral("/profile"));
    QVERIFY(AuthService().hasAuthenticatedSession());
    // Neither sign-out may even have been attempted; checking the session alone would miss a call
    // that failed.
    QVERIFY(!s.fx.log.contains(QStringLiteral("google:signOut")) && !s.fx.log.contains(QStringLiteral("cloud:signOut")));
}

// The whole route stack is compared, not just the current page: bookmarks must be gone too, or
// going back would lead into a signed-out app.
void ProfileScreenTest::signOutEndsOnLoginAlone()
{
    Settings s;
    QCoro::Task<void> run = s.screen->logout();
    s.answer("confirm");
    awaitTask(std::move(run));
    QVERIFY(!AuthService().hasAuthenticatedSession());
    QCOMPARE(s.app->navigator()->routeNames(), QStringList{QStringLiteral("/login")});
}

// The cloud account is signed in besides the web user so that its sign-out step runs and can be
// made to fail. The page must then stay open and usable.
void ProfileScreenTest::signOutFailureOnlyReenables()
{
    Settings s;
    s.fx.startCloud();
    s.fx.env.auth->signIn(QStringLiteral("c1"), QStringLiteral("ana.fauziah@mail.test"));
    s.fx.env.auth->signOutStep.fail = true;
    QCoro::Task<void> run = s.screen->logout();
    s.answer("confirm");
    awaitTask(std::move(run));
    QVERIFY(!s.screen->isLoggingOut());
    QVERIFY(s.rowEnabled("logoutRow") && s.rowEnabled("deleteRow"));
    QCOMPARE(s.app->navigator()->currentRouteName(), QStringLiteral("/profile"));
}

void ProfileScreenTest::whileSigningOutBothActionsAreLocked()
{
    Settings s;
    s.fx.startCloud();
    s.fx.env.auth->signIn(QStringLiteral("c1"), QStringLiteral("ana.fauziah@mail.test"));
    // Keeps the sign-out under way while the locked state is checked.
    s.fx.env.auth->signOutStep.delayMs = 300;
    QCoro::Task<void> run = s.screen->logout();
    s.answer("confirm");
    QTRY_VERIFY(s.screen->isLoggingOut());
    // The rebuilt page may briefly hold the old label beside the new one; waiting for a single one
    // makes the next lookup certain.
    QTRY_COMPARE(s.screen->findChildren<ZQText *>(QStringLiteral("logoutLabel")).size(), 1);
    QCOMPARE(s.screen->findChild<ZQText *>(QStringLiteral("logoutLabel"))->text(), QStringLiteral("Sedang keluar…"));
    QVERIFY(!s.rowEnabled("logoutRow"));
    QVERIFY(!s.rowEnabled("deleteRow"));
    // The page built again shows its header in place, not entering again
    // (its entrance would stand still while the sign-out holds the thread).
    QVERIFY(s.screen->findChildren<ZQReveal *>().isEmpty());
    // A second action does not start while one runs.
    awaitTask(s.screen->deleteAccount());
    // Nobody answers a dialog here, so both calls must return without opening one; the count of 0
    // confirms it.
    awaitTask(s.screen->logout());
    QCOMPARE(s.app->modalLayer()->count(), 0);
    awaitTask(std::move(run), 20000);
}

// The first steps of a sign-out may hold the interface thread (the web engine
// loads to clear its store): the row shows the sign-out under way before any
// of them starts.
void ProfileScreenTest::signOutShowsItIsUnderWayBeforeItStarts()
{
    Settings s;
    s.fx.startCloud();
    s.fx.env.auth->signIn(QStringLiteral("c1"), QStringLiteral("ana.fauziah@mail.test"));
    // A hidden widget is not painted, so the test would find no entry without a visible page.
    QTRY_VERIFY(s.screen->isVisible());
    QCoro::Task<void> run = s.screen->logout();
    QTRY_VERIFY(s.dialog());
    BusyPaints paints(&s.fx.log);
    // Cleared after the dialog is up and right before the confirmation, so the first entry belongs
    // to the sign-out itself.
    s.fx.log.clear();
    s.answer("confirm");
    awaitTask(std::move(run), 20000);
    // Being first means something only when other entries follow.
    QVERIFY2(s.fx.log.size() > 1, qPrintable(s.fx.log.join(QLatin1Char(' '))));
    QCOMPARE(s.fx.log.first(), QStringLiteral("paint:logoutLabel"));
    QVERIFY(s.fx.log.contains(QStringLiteral("cloud:signOut")));
}

void ProfileScreenTest::deletionEndsOnLogin()
{
    Settings s;
    QCoro::Task<void> run = s.screen->deleteAccount();
    s.answer("confirm");
    awaitTask(std::move(run), 20000);
    QCOMPARE(s.app->navigator()->routeNames(), QStringList{QStringLiteral("/login")});
    // The message comes up around the change of route and may appear later than the end of the
    // task, hence the polling.
    QTRY_COMPARE(s.lastSnack(), QStringLiteral("Akun dihapus."));
}

void ProfileScreenTest::deletionFailureTexts_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("recent sign-in needed") << "requires-recent-login"
                                           << "Masuk kembali untuk melanjutkan penghapusan akun.";
    QTest::newRow("anything else") << "network-request-failed" << "Periksa koneksi internet, lalu coba lagi.";
}

// The two failures come about differently: the first from opening the page with no user at all,
// the second from a code set on the fake delete step. In both the page stays and its rows work
// again.
void ProfileScreenTest::deletionFailureTexts()
{
    QFETCH(QString, code);
    // Nobody signed in: the account core answers that a fresh sign-in is needed.
    const bool recent = code == QLatin1String("requires-recent-login");
    Settings s(!recent);
    s.fx.startCloud();
    if (!recent) {
        s.fx.env.auth->signIn(QStringLiteral("c1"), QStringLiteral("ana.fauziah@mail.test"));
        s.fx.env.auth->deleteStep.fail = true;
        s.fx.env.auth->deleteStep.failCode = code;
    }
    QCoro::Task<void> run = s.screen->deleteAccount();
    s.answer("confirm");
    awaitTask(std::move(run), 20000);
    QVERIFY(!s.screen->isDeletingAccount());
    QVERIFY(s.rowEnabled("logoutRow") && s.rowEnabled("deleteRow"));
    QCOMPARE(s.app->navigator()->currentRouteName(), QStringLiteral("/profile"));
    QFETCH(QString, message);
    QTRY_COMPARE(s.lastSnack(), message);
}

void ProfileScreenTest::headerAndChoices()
{
    // A zero-width space after the @ gives a long address a place to wrap without showing a gap.
    QCOMPARE(ProfileScreen::breakableEmail(QStringLiteral("ana@mail.test")), QStringLiteral("ana@\u200Bmail.test"));
    // Leading blanks are skipped and the letter is upper-cased; a script without case keeps its
    // letter, and a blank name falls back to "Z".
    QCOMPARE(ProfileScreen::badgeLetter(QStringLiteral("  ana")), QStringLiteral("A"));
    QCOMPARE(ProfileScreen::badgeLetter(QStringLiteral("عائشة")), QStringLiteral("ع"));
    QCOMPARE(ProfileScreen::badgeLetter(QStringLiteral("   ")), QStringLiteral("Z"));
    TestEnvironment env;
    AppConfig::localeNotifier().setValue(QStringLiteral("fr"));
    // A language the page does not offer falls back to "id", so "fr" still leaves one choice
    // selected.
    QCOMPARE(ProfileScreen::selectedLanguage(), QStringLiteral("id"));
    AppConfig::localeNotifier().setValue(QStringLiteral("en"));
    ProfileScreen page;
    // The dash holds the place of the version until loadAppVersion() has run.
    QCOMPARE(page.appVersion(), QStringLiteral("\u2014"));
    QCOMPARE(page.headerName(), QStringLiteral("User"));
    QVERIFY(page.headerEmail().isEmpty());
    auto *about = page.findChild<ZQText *>(QStringLiteral("aboutRowSubtitle"));
    QVERIFY(about);
    QVERIFY2(about->text().startsWith(QStringLiteral("Version \u2014 · ")), qPrintable(about->text()));
    auto *chosen = page.findChild<QAbstractButton *>(QStringLiteral("language_en"));
    QVERIFY(chosen && chosen->isChecked());
}

void ProfileScreenTest::versionFillsTheAboutRowInPlace()
{
    // Answers at once with a version and a build number, which the page joins with a plus: "1.4.2"
    // and "57" give "1.4.2+57".
    struct FixedAppInfo : AppInfo {
        QCoro::Task<AppVersionInfo> load() override { co_return AppVersionInfo{QStringLiteral("1.4.2"), QStringLiteral("57")}; }
        QString executablePath() const override { return {}; }
    };
    TestEnvironment env;
    AppConfig::localeNotifier().setValue(QStringLiteral("en"));
    NativeServices::instance().appInfo = std::make_shared<FixedAppInfo>();
    // The services object is shared by the whole process, and a failed QVERIFY returns early; the
    // guard takes the fake out on that path as well.
    const auto restore = qScopeGuard([] { NativeServices::instance().appInfo.reset(); });
    ProfileScreen page;
    // Serves as a witness: a rebuild would destroy this row and turn the pointer null.
    const QPointer<QWidget> replay = page.findChild<QWidget *>(QStringLiteral("replayRow"));
    QVERIFY(replay);
    awaitTask(page.loadAppVersion());
    // Widgets given to deleteLater() live on until this event is handled. Handling it now makes
    // the witness check below meaningful.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(page.appVersion(), QStringLiteral("1.4.2+57"));
    QVERIFY(replay); // the rest of the page was not built again
    QList<ZQText *> about;
    for (ZQText *t : page.findChildren<ZQText *>(QStringLiteral("aboutRowSubtitle")))
        if (t->isVisibleTo(&page))
            about << t;
    QCOMPARE(about.size(), 1);
    QVERIFY2(about.first()->text().startsWith(QStringLiteral("Version 1.4.2+57 · ")), qPrintable(about.first()->text()));
}

// The user stream repeats the user the page started from (cached, then read
// again): only a change builds the page again.
void ProfileScreenTest::onlyAChangedUserBuildsThePageAgain()
{
    Settings s;
    QVERIFY(s.screen);
    QSignalSpy rebuilt(s.screen.data(), &ProfileScreen::rebuilt);
    // Gives the repeated user time to arrive; a rebuild caused by it would be counted here.
    QTest::qWait(300);
    QCOMPARE(rebuilt.count(), 0);
    awaitTask(AuthService::establishVerifiedWebUser(QStringLiteral("ana.fauziah@mail.test")));
    QTest::qWait(100);
    QCOMPARE(rebuilt.count(), 0);

    awaitTask(AuthService::establishVerifiedWebUser(QStringLiteral("siti.maryam@mail.test")));
    // One change may build the page more than once, so only the lower bound is fixed.
    QTRY_VERIFY(rebuilt.count() >= 1);
    QCOMPARE(s.screen->headerEmail(), QStringLiteral("siti.maryam@mail.test"));
    // Removes the old header first, or the lookup by name could return the previous user's
    // address.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto *shown = s.screen->findChild<ZQText *>(QStringLiteral("headerEmail"));
    QVERIFY(shown);
    // Compared only up to the @, since breakableEmail() puts an invisible character after it.
    QVERIFY2(shown->text().startsWith(QStringLiteral("siti.maryam@")), qPrintable(shown->text()));
}

// The very long address puts the header under strain, from a narrow window of 420 to a wide one of
// 1100. Each page gets the host as its parent, which therefore deletes it.
void ProfileScreenTest::layoutHolds()
{
    AccountFixture fx;
    awaitTask(AuthService::establishVerifiedWebUser(QStringLiteral("muhammad.abdurrahman.al-indunisi@pesantren.example")));
    ZQ_VERIFY_LAYOUT(LayoutCheck::inEveryLanguage([](QWidget *host) { return new ProfileScreen(host); },
                                                  {QSize(420, 800), QSize(600, 900), QSize(920, 1000), QSize(1100, 1000)}));
}

QTEST_MAIN(ProfileScreenTest)
#include "profile_screen_test.moc"
