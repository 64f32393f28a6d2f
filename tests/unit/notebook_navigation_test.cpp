/*
 * Pins down which addresses the embedded notebook view loads itself, which it hands to the system
 * browser and which it drops, and checks the URLs built for signing in and choosing an account.
 * The table tests come in pairs: a slot ending in _data fills rows, and the slot of the same name
 * runs once per row and fetches the columns by name. Around each run, init and cleanup build and
 * destroy a test environment. Tests that reach the desktop first put a fake link opener into the
 * NativeServices singleton and then read back what it recorded, so no real browser starts.
 */
#include "services/notebook_navigation.h"

#include "core/build_config.h"
#include "fake_link_opener.h"
#include "fake_page_controller.h"
#include "platform/native_services.h"
#include "test_environment.h"
#include "test_hosts.h"

#include <QTest>

using Decision = NotebookNavigation::Decision;
using WindowAction = NotebookNavigation::WindowAction;

// QTest::addColumn and QFETCH look values up by metatype, so both enums have to be registered
// before they can be column types. The declarations must stand at namespace scope, ahead of the
// class whose slots use them.
Q_DECLARE_METATYPE(NotebookNavigation::Decision)
Q_DECLARE_METATYPE(NotebookNavigation::WindowAction)

class NotebookNavigationTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;

private slots:
    // Qt Test calls this before each data row, not just once per test function, so no row inherits
    // the environment of the row before it.
    void init() { env = std::make_unique<TestEnvironment>(); }
    // Runs after a failed row too. Without the reset, the next init would construct its new
    // environment while the old one was still alive, because the assignment destroys the old
    // object last.
    void cleanup() { env.reset(); }

    // Five predicates judged on the same address, so a row shows how they relate. In these rows
    // "allowed" is true just where the host is a notebook host and the page is not its own sign-in
    // page. Each interactive address also counts as authentication, and each authentication
    // address as part of the sign-in flow, but not the other way round.
    void predicates_data()
    {
        // Qt Test stores a streamed string literal as a QString, which is why the rows can pass
        // plain literals. The values of a row must follow the order and the types of the columns
        // declared here.
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("notebookHost");
        QTest::addColumn<bool>("authentication");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<bool>("interactive");
        QTest::addColumn<bool>("signInFlow");

        //                                                                   nbHost auth  allowed inter signInFlow
        QTest::newRow("notebook page") << "https://notebook.provider.test/notebook/abc" << true << false << true << false << false;
        QTest::newRow("notebook root") << "https://notebook.provider.test/" << true << false << true << false << false;
        QTest::newRow("second notebook host") << "https://notebook.alt.test/x" << true << false << true << false << false;
        // QUrl lower-cases the host while parsing, so the spelling in the address has no effect on
        // the match.
        QTest::newRow("host in upper case") << "https://NOTEBOOK.provider.test/x" << true << false << true << false << false;
        // QUrl reports 443 when the port is written and -1 when it is absent. Both forms have to
        // pass.
        QTest::newRow("explicit 443") << "https://notebook.provider.test:443/x" << true << false << true << false << false;
        // Another port turns every predicate false, even the sign-in flow, which other hosts below
        // the provider's domain do pass.
        QTest::newRow("port 8443") << "https://notebook.provider.test:8443/x" << false << false << false << false << false;
        // A name before the @ is enough to fail all five predicates, although the host itself is a
        // notebook host.
        QTest::newRow("user info") << "https://me@notebook.provider.test/x" << false << false << false << false << false;
        QTest::newRow("plain http") << "http://notebook.provider.test/x" << false << false << false << false << false;
        // The sign-in word is found at any depth of the path. The host stays a notebook host while
        // "allowed" turns false, so callers can tell a notebook page from the notebook's sign-in
        // page.
        QTest::newRow("own ServiceLogin deep") << "https://notebook.provider.test/a/b/ServiceLogin" << true << true << false << false << true;
        QTest::newRow("own Login") << "https://notebook.provider.test/Login" << true << true << false << false << true;
        // The query is no part of the path: the last segment here is "signin", not "signin?x=1".
        QTest::newRow("own signin") << "https://notebook.provider.test/u/0/signin?x=1" << true << true << false << false << true;
        // Path segments are compared whole. A prefix test would take this help page for a sign-in
        // page and make "allowed" false.
        QTest::newRow("segment only begins with signin") << "https://notebook.provider.test/signinhelp" << true << false << true << false << false;
        QTest::newRow("accounts host") << "https://accounts.provider.test/ServiceLogin" << false << true << false << true << true;
        QTest::newRow("regional accounts") << "https://accounts.provider.co.test/" << false << true << false << true << true;
        QTest::newRow("second regional accounts") << "https://accounts.provider.com.test/signin" << false << true << false << true << true;
        // Only the regional hosts the build names: anyone may own the rest.
        QTest::newRow("look-alike accounts") << "https://accounts.provider.qx.top/signin" << false << false << false << false << false;
        QTest::newRow("unlisted country accounts") << "https://accounts.provider.fr/signin" << false << false << false << false << false;
        // The host starts with a listed name but belongs to example.org, so a match on the
        // beginning of the host would be wrong.
        QTest::newRow("regional accounts under another domain") << "https://accounts.provider.co.test.example.org/" << false << false << false << false << false;
        QTest::newRow("accounts with a digit") << "https://accounts.provider.c0m/" << false << false << false << false << false;
        // Belongs to authentication but is not interactive: the account pages, the account bar and
        // the account checks differ in this from the accounts and consent hosts.
        QTest::newRow("account management") << "https://myaccount.provider.test/" << false << true << false << false << true;
        QTest::newRow("video accounts") << "https://accounts.video.test/x" << false << true << false << true << true;
        QTest::newRow("consent") << "https://consent.provider.test/" << false << true << false << true << true;
        QTest::newRow("account bar") << "https://bar.provider.test/" << false << true << false << false << true;
        QTest::newRow("account checks") << "https://checks.provider.test/web/recoveryoptions" << false << true << false << false << true;
        QTest::newRow("accounts on http") << "http://accounts.provider.test/" << false << false << false << false << false;
        // For the provider the bare domain counts as well as its sub-domains. For the static
        // domain below only sub-domains count.
        QTest::newRow("provider main domain") << "https://provider.test/search" << false << false << false << false << true;
        QTest::newRow("provider sub-domain") << "https://www.provider.test/" << false << false << false << false << true;
        QTest::newRow("static domain sub") << "https://ssl.static.test/a.js" << false << false << false << false << true;
        QTest::newRow("static domain itself") << "https://static.test/a.js" << false << false << false << false << false;
        // The text ends in "provider.test" but no dot stands before it. A suffix test has to
        // include the dot, or this foreign domain would pass as a sub-domain.
        QTest::newRow("look-alike suffix") << "https://evilprovider.test/" << false << false << false << false << false;
        QTest::newRow("outside host") << "https://example.org/" << false << false << false << false << false;
        // about, data and blob addresses have no web host to compare, yet they count as part of
        // the sign-in flow. That does not let them load as the top frame: the navigation rows
        // cancel them there.
        QTest::newRow("about blank") << "about:blank" << false << false << false << false << true;
        QTest::newRow("data") << "data:text/html,hi" << false << false << false << false << true;
        QTest::newRow("blob") << "blob:https://notebook.provider.test/1234" << false << false << false << false << true;
    }
    void predicates()
    {
        QFETCH(QString, url);
        const QUrl u(url);
        QFETCH(bool, notebookHost);
        QFETCH(bool, authentication);
        QFETCH(bool, allowed);
        QFETCH(bool, interactive);
        QFETCH(bool, signInFlow);
        QCOMPARE(NotebookNavigation::isNotebookHost(u), notebookHost);
        QCOMPARE(NotebookNavigation::authentication(u), authentication);
        QCOMPARE(NotebookNavigation::allowed(u), allowed);
        QCOMPARE(NotebookNavigation::isInteractiveGoogleSignIn(u), interactive);
        QCOMPARE(NotebookNavigation::signInFlow(u), signInFlow);
    }

    // An upsell address is recognised either by its host alone or by a path on the notebook or
    // assistant hosts. The scheme plays no part, so an http address is caught too.
    void upsell_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("upsell");
        QTest::newRow("storage plan host") << "https://one.provider.test/" << true;
        QTest::newRow("payments on http") << "http://payments.provider.test/x" << true;
        // The path is compared without regard to case and may go on after the matching segment:
        // /PLANS/x counts as /plans.
        QTest::newRow("notebook /plans any case any scheme") << "http://notebook.provider.test/PLANS/x" << true;
        QTest::newRow("notebook /upgrade") << "https://notebook.alt.test/upgrade" << true;
        QTest::newRow("assistant /subscriptions") << "https://assistant.provider.test/subscriptions" << true;
        QTest::newRow("notebook page") << "https://notebook.provider.test/notebook/1" << false;
        // The path alone is not enough. The same /plans on a host outside the notebook and
        // assistant hosts is an ordinary page.
        QTest::newRow("other host with /plans") << "https://www.provider.test/plans" << false;
    }
    void upsell()
    {
        QFETCH(QString, url);
        QFETCH(bool, upsell);
        QCOMPARE(NotebookNavigation::isUpsellDestination(QUrl(url)), upsell);
    }

    // The frame matters as much as the address. In a sub-frame the scheme decides and the host is
    // free; in the top frame the host, port, user info and path count as well. A refused top-frame
    // web address goes to the system browser unless it is an upsell page, and other schemes are
    // cancelled.
    void navigation_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("mainFrame");
        QTest::addColumn<Decision>("decision");
        QTest::newRow("empty") << "" << true << Decision::cancel;
        QTest::newRow("sub-frame anywhere") << "https://example.org/ad" << false << Decision::allow;
        QTest::newRow("user content in a sub-frame") << "https://sandbox.usercontent.test/f" << false << Decision::allow;
        QTest::newRow("plain http in a sub-frame") << "http://example.org/ad" << false << Decision::allow;
        // The same address is cancelled as a main frame further down. Embedded pages may use
        // blank, blob and data frames, but none of these may replace the notebook page itself.
        QTest::newRow("blank sub-frame") << "about:blank" << false << Decision::allow;
        QTest::newRow("blob in a sub-frame") << "blob:https://notebook.provider.test/1" << false << Decision::allow;
        QTest::newRow("data in a sub-frame") << "data:text/html,x" << false << Decision::allow;
        // Another program's scheme never leaves a sub-frame either.
        QTest::newRow("custom scheme in a sub-frame") << "zoommtg://join?x" << false << Decision::cancel;
        QTest::newRow("mail link in a sub-frame") << "mailto:a@b.c" << false << Decision::cancel;
        QTest::newRow("file in a sub-frame") << "file:///etc/passwd" << false << Decision::cancel;
        QTest::newRow("intent in a sub-frame") << "intent://scan#Intent;end" << false << Decision::cancel;
        QTest::newRow("notebook page") << "https://notebook.provider.test/notebook/1" << true << Decision::allow;
        QTest::newRow("second notebook host") << "https://notebook.alt.test/notebook/1" << true << Decision::allow;
        QTest::newRow("notebook's own sign-in") << "https://notebook.provider.test/signin" << true << Decision::allow;
        QTest::newRow("accounts") << "https://accounts.provider.test/ServiceLogin" << true << Decision::allow;
        QTest::newRow("regional accounts") << "https://accounts.provider.co.test/SetSID" << true << Decision::allow;
        QTest::newRow("second regional accounts") << "https://accounts.provider.com.test/SetSID" << true << Decision::allow;
        QTest::newRow("look-alike accounts") << "https://accounts.provider.qx.top/ServiceLogin" << true << Decision::openExternally;
        QTest::newRow("unlisted country accounts") << "https://accounts.provider.de/" << true << Decision::openExternally;
        QTest::newRow("video accounts") << "https://accounts.video.test/SetSID" << true << Decision::allow;
        QTest::newRow("consent") << "https://consent.provider.test/ml" << true << Decision::allow;
        QTest::newRow("account management") << "https://myaccount.provider.test/" << true << Decision::allow;
        QTest::newRow("account bar") << "https://bar.provider.test/" << true << Decision::allow;
        // Account checks in the middle of a sign-in, which goes on from there.
        QTest::newRow("account checks") << "https://checks.provider.test/web/recoveryoptions" << true << Decision::allow;
        QTest::newRow("account checks over http") << "http://checks.provider.test/web/recoveryoptions" << true
                                                  << Decision::openExternally;
        // Pages of the provider that anyone can fill: the system browser shows their address.
        QTest::newRow("under the main domain") << "https://www.provider.test/" << true << Decision::openExternally;
        QTest::newRow("main domain") << "https://provider.test/" << true << Decision::openExternally;
        QTest::newRow("user content") << "https://sandbox.usercontent.test/p" << true << Decision::openExternally;
        QTest::newRow("API domain") << "https://content.apis.test/" << true << Decision::openExternally;
        QTest::newRow("static domain") << "https://www.static.test/x.html" << true << Decision::openExternally;
        QTest::newRow("captcha domain") << "https://www.captcha.test/recaptcha" << true << Decision::openExternally;
        QTest::newRow("assistant host") << "https://assistant.provider.test/" << true << Decision::openExternally;
        // Only https on port 443 loads as the top frame.
        QTest::newRow("notebook over http") << "http://notebook.provider.test/notebook/1" << true << Decision::openExternally;
        QTest::newRow("accounts over http") << "http://accounts.provider.test/ServiceLogin" << true << Decision::openExternally;
        QTest::newRow("notebook on another port") << "https://notebook.provider.test:8443/n" << true << Decision::openExternally;
        // The host is a sign-in host, but the user info before it is enough to keep the page out
        // of the view.
        QTest::newRow("accounts with user info") << "https://a:b@accounts.provider.test/" << true << Decision::openExternally;
        QTest::newRow("notebook on port 443 said") << "https://notebook.provider.test:443/n" << true << Decision::allow;
        QTest::newRow("about") << "about:blank" << true << Decision::cancel;
        QTest::newRow("blob") << "blob:https://notebook.provider.test/1" << true << Decision::cancel;
        QTest::newRow("data main frame") << "data:text/html,x" << true << Decision::cancel;
        QTest::newRow("upsell") << "https://one.provider.test/" << true << Decision::cancel;
        // Here the upsell rule outranks the notebook host, which by itself would give allow.
        QTest::newRow("notebook upsell path") << "https://notebook.provider.test/pricing" << true << Decision::cancel;
        QTest::newRow("outside https") << "https://example.org/paper" << true << Decision::openExternally;
        QTest::newRow("outside http") << "http://example.org/" << true << Decision::openExternally;
        // Cancelled, not opened externally: only http and https addresses are ever offered to the
        // system browser by these rows.
        QTest::newRow("mail link") << "mailto:a@b.c" << true << Decision::cancel;
        QTest::newRow("custom scheme") << "zoommtg://join?x" << true << Decision::cancel;
        QTest::newRow("intent") << "intent://scan#Intent;end" << true << Decision::cancel;
        QTest::newRow("file") << "file:///etc/passwd" << true << Decision::cancel;
    }
    void navigation()
    {
        QFETCH(QString, url);
        QFETCH(bool, mainFrame);
        QFETCH(Decision, decision);
        QCOMPARE(NotebookNavigation::navigation(QUrl(url), mainFrame), decision);
        QCOMPARE(NotebookNavigation::topFrameAllowed(QUrl(url)), mainFrame && decision == Decision::allow);
    }

    // What happens when a page asks for a new window, once from a notebook tab and once from the
    // sign-in window. Both load notebook and sign-in addresses in place. They differ on other web
    // pages: the tab passes them to the system browser, while the sign-in window drops the
    // request.
    void newWindow_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<WindowAction>("tab");
        QTest::addColumn<WindowAction>("signIn");
        QTest::newRow("upsell") << "https://store.provider.test/" << WindowAction::ignore << WindowAction::ignore;
        QTest::newRow("notebook") << "https://notebook.provider.test/n/1" << WindowAction::loadHere << WindowAction::loadHere;
        QTest::newRow("sign-in page") << "https://accounts.provider.test/x" << WindowAction::loadHere << WindowAction::loadHere;
        QTest::newRow("consent page") << "https://consent.provider.test/x" << WindowAction::loadHere << WindowAction::loadHere;
        QTest::newRow("account checks") << "https://checks.provider.test/web/homeaddress" << WindowAction::loadHere
                                        << WindowAction::loadHere;
        QTest::newRow("look-alike accounts") << "https://accounts.provider.qx.top/x" << WindowAction::openExternally
                                             << WindowAction::ignore;
        QTest::newRow("provider page") << "https://www.provider.test/x" << WindowAction::openExternally << WindowAction::ignore;
        QTest::newRow("user content") << "https://sandbox.usercontent.test/x" << WindowAction::openExternally
                                      << WindowAction::ignore;
        QTest::newRow("notebook over http") << "http://notebook.provider.test/n/1" << WindowAction::openExternally
                                            << WindowAction::ignore;
        // Ignored in both windows, although data addresses count as part of the sign-in flow: a
        // document carried in the address could draw a sign-in form of its own.
        QTest::newRow("data document") << "data:text/html,<h1>Sign in</h1>" << WindowAction::ignore << WindowAction::ignore;
        // A blank window has no destination yet, so there is nothing to load here or to open
        // outside.
        QTest::newRow("blank window") << "about:blank" << WindowAction::ignore << WindowAction::ignore;
        QTest::newRow("outside") << "https://example.org/" << WindowAction::openExternally << WindowAction::ignore;
        QTest::newRow("custom scheme") << "tel:123" << WindowAction::ignore << WindowAction::ignore;
    }
    void newWindow()
    {
        QFETCH(QString, url);
        QFETCH(WindowAction, tab);
        QFETCH(WindowAction, signIn);
        QCOMPARE(NotebookNavigation::tabNewWindow(QUrl(url)), tab);
        QCOMPARE(NotebookNavigation::signInNewWindow(QUrl(url)), signIn);
    }

    // The build's own table: Google's sign-in and its account checks stay in
    // the view; Google hosts that serve other people's content go to the
    // system browser.
    void theBuildsHosts_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<Decision>("decision");
        QTest::newRow("notebook") << "https://notebooklm.google.com/notebook/1" << Decision::allow;
        QTest::newRow("accounts") << "https://accounts.google.com/v3/signin/identifier" << Decision::allow;
        QTest::newRow("consent") << "https://consent.google.com/ml" << Decision::allow;
        // This host appears twice with different paths, since a sign-in can be led through either
        // check and has to be able to return from it.
        QTest::newRow("recovery options check") << "https://gds.google.com/web/recoveryoptions" << Decision::allow;
        QTest::newRow("home address check") << "https://gds.google.com/web/homeaddress" << Decision::allow;
        QTest::newRow("someone's site") << "https://sites.google.com/view/kajian" << Decision::openExternally;
        QTest::newRow("someone's document") << "https://docs.google.com/document/d/1" << Decision::openExternally;
        QTest::newRow("someone's file") << "https://lh3.googleusercontent.com/a/x" << Decision::openExternally;
    }
    void theBuildsHosts()
    {
        QFETCH(QString, url);
        QFETCH(Decision, decision);
        // The rows name real hosts, so the compiled table has to be in place before the first call
        // below looks a host up.
        BuildConfig::set(BuildConfig::compiled());
        QCOMPARE(NotebookNavigation::navigation(QUrl(url), true), decision);
        // The expected window action is derived from the decision, so a row needs no third column.
        // For example, the sites.google.com row expects openExternally for the tab and therefore
        // ignore for the sign-in window.
        QCOMPARE(NotebookNavigation::signInNewWindow(QUrl(url)),
                 decision == Decision::allow ? WindowAction::loadHere : WindowAction::ignore);
    }

    // Opening takes two things at once: the caller's flag that the user acted, and a user
    // activation still unspent on the page. The steps build on each other, so their order matters.
    void theSystemBrowserOpensOncePerPressOfTheUser()
    {
        // The pointer is shared with NativeServices, and this copy is kept so that the test can
        // read the recorded addresses afterwards.
        auto opener = std::make_shared<FakeLinkOpener>();
        NativeServices::instance().linkOpener = opener;
        FakePageController page;
        const QUrl paper(QStringLiteral("https://example.org/paper"));
        // Without the user: never, however often the page asks.
        for (int i = 0; i < 10; ++i)
            QVERIFY(!NotebookNavigation::openForUser(&page, paper, false));
        QVERIFY(!NotebookNavigation::openForUser(&page, paper, true)); // the engine's word alone is not a press
        QVERIFY(opener->opened.isEmpty());
        // One press, one address.
        page.userActivation = true;
        // The page has a press but the flag is false, so the call is refused. It must not spend
        // the press either, or the next line would fail.
        QVERIFY(!NotebookNavigation::openForUser(&page, paper, false));
        QVERIFY(NotebookNavigation::openForUser(&page, paper, true));
        // The same arguments as the call that just succeeded. It is refused because that call used
        // up the activation.
        QVERIFY(!NotebookNavigation::openForUser(&page, paper, true));
        // Fourteen calls have been made with this page by now and exactly one address has reached
        // the opener.
        QCOMPARE(opener->opened, QList<QUrl>{paper});
        // Without a page there is no activation to ask for, so a null page is refused even when
        // the flag is true.
        QVERIFY(!NotebookNavigation::openForUser(nullptr, paper, true));
    }

    // The last gate before the desktop checks the scheme on its own, whatever the navigation rules
    // decided earlier. Handing over a file, javascript or custom address could start another
    // program or open a local file.
    void onlyWebAddressesReachTheDesktop_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://example.org/a" << true;
        QTest::newRow("http") << "http://example.org/a" << true;
        QTest::newRow("mailto") << "mailto:a@b.c" << false;
        QTest::newRow("file") << "file:///tmp/x" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("custom") << "zq-app://x" << false;
    }
    void onlyWebAddressesReachTheDesktop()
    {
        QFETCH(QString, url);
        QFETCH(bool, opened);
        auto opener = std::make_shared<FakeLinkOpener>();
        NativeServices::instance().linkOpener = opener;
        QCOMPARE(NotebookNavigation::openExternally(QUrl(url)), opened);
        // The return value alone cannot tell a refused address from an opener that failed. The
        // count shows that a refused address never reached the opener.
        QCOMPARE(opener->opened.size(), opened ? 1 : 0);
    }

    // The address passes the scheme check, as the https row above shows, so a false result here
    // can only come from the opener.
    void openerFailureIsReportedAsNotOpened()
    {
        auto opener = std::make_shared<FakeLinkOpener>();
        opener->result = false;
        NativeServices::instance().linkOpener = opener;
        QVERIFY(!NotebookNavigation::openExternally(QUrl("https://example.org/")));
        // With no opener installed at all, the call has to return false as well and not use the
        // empty pointer.
        NativeServices::instance().linkOpener.reset();
        QVERIFY(!NotebookNavigation::openExternally(QUrl("https://example.org/")));
    }

    // Builds the address that starts a sign-in and then continues to a notebook page.
    void directGoogleLoginUrl_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("continueUrl");
        QTest::addColumn<QString>("expected");
        // With nothing given, the sign-in continues to the notebook root and the Email parameter
        // is left out entirely, not sent empty.
        QTest::newRow("defaults") << QString() << QString()
                                  << "https://accounts.provider.test/ServiceLogin?continue=https%3A%2F%2Fnotebook.provider.test%2F";
        // Both values are trimmed before they are tested for being empty, so blanks give the same
        // result as the defaults.
        QTest::newRow("blank e-mail, blank continue") << "   " << "  "
                                  << "https://accounts.provider.test/ServiceLogin?continue=https%3A%2F%2Fnotebook.provider.test%2F";
        // The continue address is encoded as one value: its ? becomes %3F and its & becomes %26.
        // Left as they are, "c=d" would be read as a parameter of the sign-in page and lost from
        // the notebook address. The e-mail keeps its capital letters.
        QTest::newRow("both, trimmed") << " Ana@Mail.test " << " https://notebook.provider.test/notebook/1?a=b&c=d "
                                  << "https://accounts.provider.test/ServiceLogin?continue=https%3A%2F%2Fnotebook.provider.test"
                                     "%2Fnotebook%2F1%3Fa%3Db%26c%3Dd&Email=Ana%40Mail.test";
    }
    void directGoogleLoginUrl()
    {
        QFETCH(QString, email);
        QFETCH(QString, continueUrl);
        QFETCH(QString, expected);
        const QString url = NotebookNavigation::directGoogleLoginUrl(email, continueUrl);
        QCOMPARE(url, expected);
        // The result has to be recognised by the class's own sign-in test too, so a change to the
        // host table or to the builder cannot leave the two disagreeing.
        QVERIFY(NotebookNavigation::isInteractiveGoogleSignIn(QUrl(url)));
    }

    // Covers how the account is written into a notebook address: the other parameters keep their
    // order, "preview" path segments are dropped, and each key ends up with one value.
    void appendAuthUser_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("expected");
        // The e-mail is trimmed and lower-cased here, unlike in the sign-in address, which keeps
        // its case. The parameters stay as b, a and are not sorted.
        QTest::newRow("adds last") << "https://notebook.provider.test/notebook/1?b=2&a=1" << " Ana@Mail.Test "
                                   << "https://notebook.provider.test/notebook/1?b=2&a=1&authuser=ana%40mail.test";
        // An existing authuser keeps its place before x; only its value changes, from 0 to the
        // e-mail.
        QTest::newRow("replaces in place") << "https://notebook.provider.test/n?authuser=0&x=y" << "b@c.test"
                                           << "https://notebook.provider.test/n?authuser=b%40c.test&x=y";
        // For a repeated key the last value wins: x=1&x=2 becomes x=2.
        QTest::newRow("repeated key keeps one value") << "https://notebook.provider.test/n?x=1&x=2" << "b@c.test"
                                                      << "https://notebook.provider.test/n?x=2&authuser=b%40c.test";
        // Both segments go, at the start and at the end of the path, which leaves /n.
        QTest::newRow("preview removed twice") << "https://notebook.provider.test/preview/n/preview" << "b@c.test"
                                               << "https://notebook.provider.test/n?authuser=b%40c.test";
        // A blank e-mail adds no authuser, but the path is still cleaned and the query kept.
        QTest::newRow("empty e-mail still drops preview") << "https://notebook.provider.test/n/preview?x=1" << "  "
                                                          << "https://notebook.provider.test/n?x=1";
        // Port 99999 is above the highest possible port, 65535, so QUrl cannot parse the address.
        // Only the text is worked on: /preview is cut off and no account is added.
        QTest::newRow("unparsable returned as text") << "https://notebook.provider.test:99999/preview" << "b@c.test"
                                                     << "https://notebook.provider.test:99999";
    }
    void appendAuthUser()
    {
        QFETCH(QString, url);
        QFETCH(QString, email);
        QFETCH(QString, expected);
        // Compared as text and not as QUrl, so the order of the parameters and the
        // percent-encoding are part of what is checked.
        QCOMPARE(NativeAgentLauncher::appendAuthUser(url, email), expected);
    }
};

// Supplies main() with an application object and runs the slots. The .moc include after it is
// needed because a Q_OBJECT class declared in a .cpp file gets its meta-object code from there;
// without it the program does not link.
QTEST_MAIN(NotebookNavigationTest)
#include "notebook_navigation_test.moc"
