/*
 * Checks what a sign-out does, in which order, and what survives it. The fixture writes the calls
 * to the cloud, web and Google fakes and the changes to stored keys into one log, so a single list
 * comparison fixes the order across all of them. signInBoth() sets up the state and clears that
 * log last; a test then bends a timing or a fake's step, signs out and reads the log. In the log,
 * "key=value" is a write and "-key" a removal, and logOf() keeps just the entries that start with
 * the given prefixes.
 */
#include "account_fixture.h"
#include "services/auth_state_error.h"

#include <QTest>

class SignOutTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AccountFixture> fx;

    const CloudUser ahmad{"c1", "ahmad@mail.test", "Ahmad", "", false};

    // A cloud user and a web-session user at once, with the keys a session
    // leaves behind, and keys of other users.
    void signInBoth()
    {
        fx->startCloud();
        fx->env.auth->setUser(ahmad);
        awaitTask(AuthService::establishVerifiedWebUser("ana@mail.test"));
        fx->store("google_session_ready", true);
        fx->store("last_opened_notebook_id", "fiqh");
        fx->store("zarqelin_cached_user_c1", R"({"name":"Ahmad"})");
        // Ana is the one signed in and Budi is not. The bookmarks of both must outlast the
        // sign-out.
        fx->store("zarqelin_web_ana@mail.test_saved_bookmarks", "[]");
        fx->store("zarqelin_web_budi@mail.test_saved_bookmarks", "[]");
        // Has to come last: signing in and storing keys leave entries of their own, which would
        // end up in front of the sign-out steps.
        fx->log.clear();
    }

private slots:
    // A new fixture for each test keeps the log, the stored keys and the changed timings of one
    // test out of the next.
    void init() { fx = std::make_unique<AccountFixture>(); }
    void cleanup() { fx.reset(); }

    void everyStepRunsInOrder()
    {
        signInBoth();
        // Read before the sign-out, which must raise it by exactly one.
        const int generation = AuthService::authGeneration();
        AuthService auth;
        QVERIFY(!awaitFailure(auth.signOut()));
        // The logout flag is written before the long clean-up begins, so a process that ends
        // halfway still starts signed out the next time. The cloud sign-out stands at both ends,
        // and the stored user keys go after the Google sign-out.
        QCOMPARE(fx->log, (QStringList{
                              "cloud:signOut",
                              "explicit_logout_v1=true",
                              "companion:signed-out",
                              "companion:stopped",
                              "closeAll",
                              "-zq_persistent_google_cookies_v3",
                              "-webview_session_owner",
                              "-webview_session_owner_verified_v1",
                              "-google_session_ready",
                              "web:cookies",
                              "web:cache",
                              "web:storage",
                              "-zq_assigned_notebook_v1_ana@mail.test|n1",
                              "google:signOut",
                              "-current_user_uid",
                              "-web_session_active",
                              "-google_session_email",
                              "-notebook_google_email",
                              "-last_opened_notebook_id",
                              "-zarqelin_cached_user_web_ana@mail.test",
                              "-zarqelin_cached_user_c1",
                              "cloud:signOut",
                          }));
        QCOMPARE(AuthService::authGeneration(), generation + 1);
        QVERIFY(AuthService::logoutRequested());
        QVERIFY(!auth.cachedCurrentUser());
        QVERIFY(!auth.webSessionEmail());
        QVERIFY(!auth.hasAuthenticatedSession());
        // Notes stay: a sign-out is not a deletion.
        QVERIFY(fx->stored("zarqelin_web_ana@mail.test_saved_bookmarks"));
        QVERIFY(fx->stored("zarqelin_web_budi@mail.test_saved_bookmarks"));
    }

    void anUnstoredSignOutStillCleansUpAndThenFails()
    {
        signInBoth();
        // Makes storing the logout flag fail. The error is held back until the clean-up has run to
        // its end, since stopping there would leave the user signed in.
        fx->env.preferences->failingKeys.insert("explicit_logout_v1");
        const auto error = awaitFailure(AuthService().signOut());
        QCOMPARE(errorText(error), QStringLiteral("explicit-logout-not-persisted"));
        QCOMPARE(fx->logOf({"cloud:", "closeAll", "google:", "-current_user_uid"}),
                 (QStringList{"cloud:signOut", "closeAll", "google:signOut", "-current_user_uid", "cloud:signOut"}));
        QVERIFY(!AuthService().cachedCurrentUser());
    }

    void aFailingFinalCloudSignOutReachesTheCaller()
    {
        signInBoth();
        fx->env.auth->signOutStep = FakeStep{0, true, "network-request-failed", false};
        const auto error = awaitFailure(AuthService().signOut());
        QVERIFY(errorText(error).contains("network-request-failed"));
        // The entries after the first cloud sign-out show that the sequence went on to its end,
        // although the caller receives the failure.
        QCOMPARE(fx->logOf({"cloud:", "closeAll"}), (QStringList{"cloud:signOut", "closeAll", "cloud:signOut"}));
    }

    void aSlowCleanUpFinishesInTheBackgroundInOrder()
    {
        signInBoth();
        // The three numbers build on each other: the caller waits 40 ms, the Google sign-out takes
        // 400 and a clean-up step may take 2000. The caller thus returns first, and the Google
        // step still finishes within its own limit.
        fx->timings.signOutMs = 40;
        fx->timings.cleanupStepMs = 2000;
        fx->applyTimings();
        fx->env.google->signOutStep.delayMs = 400;
        QVERIFY(!awaitFailure(AuthService().signOut()));
        // The caller is free while the Google sign-out still runs.
        QCOMPARE(fx->logOf({"cloud:", "google:", "-current_user_uid"}),
                 (QStringList{"cloud:signOut", "google:signOut"}));
        // The second cloud entry is the closing step, so waiting for it means waiting for the
        // whole background clean-up.
        QTRY_COMPARE(fx->logOf({"cloud:"}).size(), 2);
        QCOMPARE(fx->log.last(), QStringLiteral("cloud:signOut")); // after the rest of the clean-up
        QVERIFY(!fx->stored("current_user_uid"));
    }

    void signingOutTwiceRunsTheCleanUpAgain()
    {
        signInBoth();
        AuthService auth;
        QVERIFY(!awaitFailure(auth.signOut()));
        QVERIFY(!awaitFailure(auth.signOut()));
        QCOMPARE(fx->logOf({"closeAll", "google:"}),
                 (QStringList{"closeAll", "google:signOut", "closeAll", "google:signOut"}));
        // Two cloud sign-outs for each of the two runs.
        QCOMPARE(fx->logOf({"cloud:"}).size(), 4);
    }

    void afterARestartTheUserStaysSignedOut()
    {
        signInBoth();
        QVERIFY(!awaitFailure(AuthService().signOut()));
        AuthService::resetForTests(); // a new process with the same preferences
        // Set after the reset, so that the reset cannot undo them.
        AuthService::setTimingsForTests(fx->timings);
        fx->env.auth->user = ahmad;   // the SDK brought its user back by itself
        // Together with the cloud user these keys look like a live session. The stored logout flag
        // must outweigh them, so restoring yields no user and signs the cloud out once more.
        fx->store("web_session_active", true);
        fx->store("webview_session_owner_verified_v1", "ana@mail.test");
        fx->log.clear();
        AuthService auth;
        QCOMPARE(awaitTask(auth.restoreSession()), std::optional<UserModel>());
        QCOMPARE(fx->log, QStringList{"cloud:signOut"});
        QVERIFY(!auth.currentUser());

        // Only the next verified web sign-in ends it.
        awaitTask(AuthService::establishVerifiedWebUser("ana@mail.test"));
        // A verified sign-in sets the flag to false instead of removing it.
        QCOMPARE(fx->env.preferences->values.value("explicit_logout_v1"), QVariant(false));
        QCOMPARE(auth.cachedCurrentUser()->uid(), QStringLiteral("web_ana@mail.test"));
    }
};

QTEST_MAIN(SignOutTest)
#include "sign_out_test.moc"
