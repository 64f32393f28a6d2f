/*
 * Checks the rules that tell pages and texts of the Google sign-in flow apart, and how the
 * connection enums turn into text and back out of a route argument. Table-driven slots hand rows
 * of input and expected answer to static functions of GoogleConnectionNavigation, so no screen is
 * built. The refusal check is a coroutine: awaitTask runs it to its end while a FakePageController
 * answers its script. It looks at the address first and reads the page's text where the address
 * settles nothing.
 */
#include "services/google_connection_navigation.h"

#include "coro_test.h"
#include "fake_page_controller.h"
#include "models/google_connection_purpose.h"
#include "test_environment.h"

#include <QTest>

class GoogleConnectionNavigationTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;

private slots:
    // Qt Test runs init and cleanup around each data row too, not just around each slot, so rows
    // share no environment.
    void init() { env = std::make_unique<TestEnvironment>(); }
    // The old environment is destroyed here, before init builds the next. Assignment in init alone
    // would construct the new one while the old still lived.
    void cleanup() { env.reset(); }

    void accountPage_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("expected");
        QTest::newRow("root") << "https://myaccount.provider.test/" << true;
        QTest::newRow("no path") << "https://myaccount.provider.test" << true;
        QTest::newRow("other path") << "https://myaccount.provider.test/personal-info?hl=id" << true;
        // QUrl turns the host into small letters when it parses the address, so the capitals are
        // gone before the comparison.
        QTest::newRow("host in capitals") << "https://MyAccount.provider.test/" << true;
        // QUrl reports port 443 here but -1 for an address that names none; both have to pass,
        // while 8443 below must not.
        QTest::newRow("explicit 443") << "https://myaccount.provider.test:443/" << true;
        QTest::newRow("http") << "http://myaccount.provider.test/" << false;
        QTest::newRow("port 8443") << "https://myaccount.provider.test:8443/" << false;
        QTest::newRow("user name") << "https://me@myaccount.provider.test/" << false;
        QTest::newRow("signin challenge") << "https://myaccount.provider.test/signin/challenge" << false;
        QTest::newRow("Intro") << "https://myaccount.provider.test/Intro" << false;
        // The refused word stands in the third segment here, so looking at the start of the path
        // would not be enough.
        QTest::newRow("reauth deep") << "https://myaccount.provider.test/u/0/reauth" << false;
        // Refused words match whole path segments in any case: /Intro above is refused, while
        // /introduction only shares its first letters and stays an account page.
        QTest::newRow("segment merely begins with intro") << "https://myaccount.provider.test/introduction" << true;
        QTest::newRow("accounts host") << "https://accounts.provider.test/" << false;
    }
    void accountPage()
    {
        QFETCH(QString, url);
        QFETCH(bool, expected);
        QCOMPARE(GoogleConnectionNavigation::isAccountPage(QUrl(url)), expected);
    }

    void rejectionText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        // The phrase counts in any case and with other text around it, here a sentence before and
        // one after.
        QTest::newRow("english any case") << "Oops. COULDN'T SIGN YOU IN. Try again" << true;
        QTest::newRow("insecure browser") << "This browser or app may not be secure." << true;
        QTest::newRow("no javascript") << "Your browser doesn't support JavaScript" << true;
        QTest::newRow("indonesian") << "Tidak dapat membuat Anda login" << true;
        QTest::newRow("indonesian short") << "Maaf, tidak bisa login" << true;
        QTest::newRow("ordinary sign-in") << "Sign in to continue to NotebookLM" << false;
        QTest::newRow("empty") << "" << false;
    }
    void rejectionText()
    {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(GoogleConnectionNavigation::isGoogleRejectionText(text), expected);
    }

    void rejectionPage_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("pageText");
        QTest::addColumn<bool>("expected");
        // Tells whether the script may run at all; it is false where the address alone gives the
        // answer.
        QTest::addColumn<bool>("readsPage");
        QTest::newRow("other host never read") << "https://notebook.provider.test/x" << "Couldn't sign you in" << false << false;
        // The page text is empty, so a true answer can come from the path alone.
        QTest::newRow("rejected path without reading") << "https://accounts.provider.test/v3/signin/rejected?x=1" << "" << true << false;
        QTest::newRow("sub-domain of accounts host") << "https://x.accounts.provider.test/signin/rejected" << "" << true << false;
        QTest::newRow("text decides") << "https://accounts.provider.test/signin/v2" << "Couldn't sign you in" << true << true;
        QTest::newRow("ordinary page") << "https://accounts.provider.test/signin/v2" << "Choose an account" << false << true;
    }
    void rejectionPage()
    {
        QFETCH(QString, url);
        QFETCH(QString, pageText);
        QFETCH(bool, expected);
        QFETCH(bool, readsPage);
        FakePageController page;
        page.evaluator = [&](const QString &) { return QVariant(pageText); };
        QCOMPARE(awaitTask(GoogleConnectionNavigation::isGoogleRejectionPage(&page, QUrl(url))), expected);
        // One script run or none shows which of address and text decided; the answer alone would
        // not tell them apart.
        QCOMPARE(page.evaluated.size(), readsPage ? 1 : 0);
        // The list is empty in rows that do not read the page, and first() on an empty list is
        // invalid, hence the condition.
        if (readsPage)
            QVERIFY(page.evaluated.first().contains(QLatin1String(".slice(0,2000)")));
    }

    void anUnansweringOrFailingPageIsNoRejection()
    {
        const QUrl url(QStringLiteral("https://accounts.provider.test/signin"));
        FakePageController silent;
        silent.unresponsive = true;
        // The 30 shortens the wait for a page that gives no answer; when it runs out, the result
        // is "no refusal".
        QVERIFY(!awaitTask(GoogleConnectionNavigation::isGoogleRejectionPage(&silent, url, 30)));

        FakePageController broken;
        // The return type is spelled out because a body that only throws would be deduced as void,
        // which does not fit an evaluator returning QVariant.
        broken.evaluator = [](const QString &) -> QVariant { throw ScriptError(QStringLiteral("gone")); };
        QVERIFY(!awaitTask(GoogleConnectionNavigation::isGoogleRejectionPage(&broken, url)));

        FakePageController notText;
        // A number is a valid answer of the wrong kind. It must neither count as a refusal nor
        // fail the check.
        notText.evaluator = [](const QString &) { return QVariant(42); };
        QVERIFY(!awaitTask(GoogleConnectionNavigation::isGoogleRejectionPage(&notText, url)));
        // This address needs the page's text to decide, so the check gets as far as wanting a page
        // and has to cope with null.
        QVERIFY(!awaitTask(GoogleConnectionNavigation::isGoogleRejectionPage(nullptr, url)));
    }

    void purposeTextAndRouteArgument()
    {
        QCOMPARE(toText(GoogleConnectionPurpose::appEntry), QStringLiteral("GoogleConnectionPurpose.appEntry"));
        QCOMPARE(toText(GoogleConnectionPurpose::aiRoom), QStringLiteral("GoogleConnectionPurpose.aiRoom"));
        QCOMPARE(toText(GoogleConnectionResult::verified), QStringLiteral("GoogleConnectionResult.verified"));
        QCOMPARE(toText(GoogleConnectionResult::deferred), QStringLiteral("GoogleConnectionResult.deferred"));
        QCOMPARE(googleConnectionPurposeFrom(QVariant::fromValue(GoogleConnectionPurpose::aiRoom)), GoogleConnectionPurpose::aiRoom);
        QCOMPARE(googleConnectionPurposeFrom(QVariant()), GoogleConnectionPurpose::appEntry);
        // A text that spells the enum's name is not converted. A variant that does not hold the
        // enum itself falls back to appEntry, like the empty one above.
        QCOMPARE(googleConnectionPurposeFrom(QVariant(QStringLiteral("aiRoom"))), GoogleConnectionPurpose::appEntry);
    }
};

// The Q_OBJECT class is declared in this .cpp, so its moc output has to be included after it;
// without that line the slots would not link.
QTEST_MAIN(GoogleConnectionNavigationTest)
#include "google_connection_navigation_test.moc"
