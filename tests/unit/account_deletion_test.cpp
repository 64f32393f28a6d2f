/*
 * Runs AuthService::deleteAccount() against fake cloud, Google, web and preference back ends and
 * compares the ordered call log and the stored keys with what each outcome should leave. A test
 * seeds the fixture, through signInCloud(), signInWeb() or the fakes directly, sets failures and
 * delays, then awaits the deletion with awaitFailure(), whose result is empty on success. The two
 * seeding helpers clear the log last, so later comparisons hold just what happened after seeding.
 * Cloud and web users take different paths: the cloud account goes first and its data after it,
 * while a web user is signed out locally without a cloud call.
 */
#include "account_fixture.h"
#include "services/auth_state_error.h"

#include <QTest>

class AccountDeletionTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AccountFixture> fx;

    // The uid "c1" ties this user to the seeded keys with c1 in their names; changing it here
    // means changing those too.
    const CloudUser ahmad{"c1", "ahmad@mail.test", "Ahmad", "", false};

    // Seeds three kinds of keys: those carrying the uid c1, session keys without a uid that still
    // belong to this sign-in, and one of user c2 that has to survive the deletion.
    void signInCloud()
    {
        fx->startCloud();
        fx->env.auth->setUser(ahmad);
        fx->store("zarqelin_c1_saved_bookmarks", "[]");
        fx->store("zarqelin_cached_user_c1", R"({"name":"Ahmad"})");
        fx->store("google_session_email", "ahmad@mail.test");
        fx->store("notebook_google_email", "ahmad@mail.test");
        fx->store("last_opened_notebook_id", "fiqh");
        fx->store("zarqelin_c2_saved_bookmarks", "[]");
        fx->log.clear();
    }

    // Signs in Ana and adds keys of a second web user and of a cloud user as bystanders. It does
    // not call startCloud(); a test that needs the cloud does so before calling this.
    void signInWeb()
    {
        awaitTask(AuthService::establishVerifiedWebUser("ana@mail.test"));
        fx->store("zarqelin_web_ana@mail.test_saved_bookmarks", "[]");
        fx->store("zarqelin_web_ana@mail.test_note_draft", "{}");
        fx->store("zarqelin_web_budi@mail.test_saved_bookmarks", "[]");
        fx->store("zarqelin_cached_user_web_budi@mail.test", "{}");
        fx->store("zarqelin_c1_saved_bookmarks", "[]");
        fx->log.clear();
    }

    QStringList anasKeys() const
    {
        QStringList keys;
        for (const QString &k : fx->env.preferences->values.keys())
            if (k.startsWith("zarqelin_web_ana@mail.test_") || k == "zarqelin_cached_user_web_ana@mail.test")
                keys << k;
        keys.sort();
        return keys;
    }

private slots:
    // Qt Test calls init() and cleanup() around each test function and each data row, so rows
    // share no stored keys or log entries.
    void init() { fx = std::make_unique<AccountFixture>(); }
    void cleanup() { fx.reset(); }

    void aCloudAccountIsDeletedThenEverythingOfItCleared()
    {
        signInCloud();
        awaitTask(AuthService::establishVerifiedWebUser("ana@mail.test")); // held in memory, left alone
        // Cleared again because the web sign-in came after signInCloud() had emptied the log.
        fx->log.clear();
        const int generation = AuthService::authGeneration();
        AuthService auth;
        QVERIFY(!awaitFailure(auth.deleteAccount()));
        // The whole order is checked. The cloud account is deleted before the first key is
        // removed, so a refused deletion can still leave local data alone. Entries starting with
        // "-" are removed keys. The Google disconnect and the cloud sign-out close the list, once
        // the local data is gone.
        QCOMPARE(fx->log, (QStringList{
                              "companion:signed-out",
                              "companion:stopped",
                              "cloud:deleteCurrentUser",
                              "closeAll",
                              "-zq_persistent_google_cookies_v3",
                              "-webview_session_owner",
                              "-webview_session_owner_verified_v1",
                              "-google_session_ready",
                              "web:cookies",
                              "web:cache",
                              "web:storage",
                              "-zq_assigned_notebook_v1_ana@mail.test|n1",
                              "-zarqelin_c1_saved_bookmarks",
                              "-zarqelin_cached_user_c1",
                              "-google_session_email",
                              "-notebook_google_email",
                              "-last_opened_notebook_id",
                              "google:disconnect",
                              "cloud:signOut",
                          }));
        QCOMPARE(AuthService::authGeneration(), generation + 1);
        // Unlike the web deletion tested below, deleting a cloud account does not count as a
        // requested logout.
        QVERIFY(!AuthService::logoutRequested());
        QVERIFY(!fx->env.auth->user);
        // Same key shape as the removed c1 entry, differing just in the uid, so this catches a
        // removal that matches too widely.
        QVERIFY(fx->stored("zarqelin_c2_saved_bookmarks"));
        QVERIFY(fx->stored("web_session_active"));
        QVERIFY(fx->stored("current_user_uid"));
        // With the cloud user gone, the web user established at the start is the one reported,
        // under its address prefixed with "web_".
        QCOMPARE(auth.cachedCurrentUser()->uid(), QStringLiteral("web_ana@mail.test"));
    }

    void aFailedDisconnectFallsBackToSigningOut()
    {
        signInCloud();
        // The cloud account is already deleted when the disconnect fails, so the deletion still
        // has to succeed; a plain Google sign-out takes the place of the disconnect.
        fx->env.google->disconnectStep.fail = true;
        QVERIFY(!awaitFailure(AuthService().deleteAccount()));
        QCOMPARE(fx->logOf({"google:", "cloud:"}),
                 (QStringList{"cloud:deleteCurrentUser", "google:disconnect", "google:signOut", "cloud:signOut"}));
    }

    void anOldSignInIsRenewedWithGoogleThenDeleted()
    {
        signInCloud();
        // The first cloud deletion is refused for an old sign-in. The Google account chosen next
        // supplies a token to reauthenticate with, and then the deletion is tried once more.
        fx->env.auth->requiresRecentLogin = true;
        fx->env.google->chosenAccount = FakeGoogleSignIn::account("ahmad@mail.test");
        QVERIFY(!awaitFailure(AuthService().deleteAccount()));
        QCOMPARE(fx->logOf({"google:", "cloud:"}),
                 (QStringList{"cloud:deleteCurrentUser", "google:signIn", "google:authentication", "cloud:reauthenticate",
                              "cloud:deleteCurrentUser", "google:disconnect", "cloud:signOut"}));
        QCOMPARE(fx->env.auth->credentials.size(), 1);
        // Reauthentication has to use the token from this Google sign-in, not one kept from
        // before.
        QCOMPARE(fx->env.auth->credentials[0].idToken, fx->env.google->tokens.idToken);
        QVERIFY(!fx->stored("zarqelin_c1_saved_bookmarks"));
    }

    void aDeletionThatCannotGoOnLeavesEverythingInPlace_data()
    {
        QTest::addColumn<QString>("trouble");
        QTest::addColumn<QString>("errorPart");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("the user cancels the Google sign-in")
            << "cancel" << "requires-recent-login"
            << QStringList{"cloud:deleteCurrentUser", "google:signIn"};
        QTest::newRow("the Google sign-in fails")
            << "google fails" << "signIn failed" << QStringList{"cloud:deleteCurrentUser", "google:signIn"};
        QTest::newRow("another cloud error") << "network" << "network-request-failed"
                                             << QStringList{"cloud:deleteCurrentUser"};
    }
    void aDeletionThatCannotGoOnLeavesEverythingInPlace()
    {
        QFETCH(QString, trouble);
        QFETCH(QString, errorPart);
        QFETCH(QStringList, calls);
        signInCloud();
        if (trouble == "network")
            fx->env.auth->deleteStep = FakeStep{0, true, "network-request-failed", false};
        else
            fx->env.auth->requiresRecentLogin = true;
        // In the "cancel" row neither branch sets a chosenAccount, and that alone makes the fake
        // sign-in end as cancelled.
        if (trouble == "google fails")
            fx->env.google->interactiveStep.fail = true;
        AuthService auth;
        const auto error = awaitFailure(auth.deleteAccount());
        QVERIFY2(errorText(error).contains(errorPart), qPrintable(errorText(error)));
        // Key removals and closeAll are in the filter as well, so an exact match with the expected
        // calls also proves that no key was removed and nothing was closed.
        QCOMPARE(fx->logOf({"google:", "cloud:", "closeAll", "-"}), calls);
        QVERIFY(fx->stored("zarqelin_c1_saved_bookmarks"));
        QCOMPARE(auth.currentUser()->uid, QStringLiteral("c1"));
    }

    void nobodyToDeleteAsksForARecentSignIn_data()
    {
        QTest::addColumn<QString>("who");
        QTest::newRow("nobody signed in") << "nobody";
        QTest::newRow("a web user while a sign-out runs") << "signing out";
        QTest::newRow("an anonymous cloud user") << "anonymous";
    }
    void nobodyToDeleteAsksForARecentSignIn()
    {
        QFETCH(QString, who);
        fx->startCloud();
        AuthService auth;
        // Optional because just one row starts a sign-out; it has to be running before
        // deleteAccount() is called and is awaited afterwards.
        std::optional<QCoro::Task<void>> signingOut;
        if (who == "signing out") {
            signInWeb();
            fx->env.google->signOutStep.delayMs = 50; // the web user is still held while this runs
            signingOut.emplace(auth.signOut());
        }
        if (who == "anonymous")
            fx->env.auth->setUser(CloudUser{"anon", "", "", "", true});
        // Read after the sign-out has begun, so that what it changed by then is not blamed on the
        // refused deletion.
        const int generation = AuthService::authGeneration();
        const auto error = awaitFailure(auth.deleteAccount());
        QVERIFY(errorText(error).contains("requires-recent-login"));
        QCOMPARE(AuthService::authGeneration(), generation);
        QVERIFY(!fx->log.contains("cloud:deleteCurrentUser"));
        if (signingOut) {
            // Awaited to its end so that it does not run on into cleanup(). A sign-out, unlike a
            // deletion, keeps the user's own data.
            QVERIFY(!awaitFailure(std::move(*signingOut)));
            QVERIFY(fx->stored("zarqelin_web_ana@mail.test_saved_bookmarks"));
        }
    }

    void aDeletionWaitsForEarlierSignInChangesAndASignOutOvertakesIt_data()
    {
        QTest::addColumn<bool>("signOutMeanwhile");
        QTest::newRow("waits for the restore's sign-in") << false;
        QTest::newRow("a sign-out comes first") << true;
    }
    void aDeletionWaitsForEarlierSignInChangesAndASignOutOvertakesIt()
    {
        QFETCH(bool, signOutMeanwhile);
        // No cloud user appears within 10 ms, so the restore turns to the remembered Google
        // account. That sign-in takes 80 ms, which leaves time to queue a deletion behind it.
        fx->timings.cloudUserWaitMs = 10;
        fx->applyTimings();
        fx->startCloud();
        fx->env.google->rememberedAccount = FakeGoogleSignIn::account("ahmad@mail.test");
        fx->env.auth->credentialUser = ahmad;
        fx->env.auth->signInStep.delayMs = 80;
        AuthService auth;
        auto restore = auth.restoreSession();
        QTRY_VERIFY(fx->env.auth->calls.contains("signInWithCredential")); // the restore's sign-in holds the chain
        fx->env.auth->user = ahmad; // the SDK already reports the account
        auto deletion = auth.deleteAccount();
        // Called after the deletion but finished before it, because the deletion is still waiting.
        // When its turn comes, it must find nobody to delete instead of deleting the account just
        // signed out.
        if (signOutMeanwhile)
            QVERIFY(!awaitFailure(auth.signOut()));
        const auto error = awaitFailure(std::move(deletion));
        awaitTask(std::move(restore));
        if (signOutMeanwhile) {
            QVERIFY(errorText(error).contains("requires-recent-login"));
            QVERIFY(!fx->env.auth->calls.contains("deleteCurrentUser"));
        } else {
            QVERIFY(!error);
            // The filter works by prefix: "cloud:signIn" lets signInWithCredential through but not
            // signOut.
            QCOMPARE(fx->logOf({"cloud:signIn", "cloud:delete"}),
                     (QStringList{"cloud:signInWithCredential", "cloud:deleteCurrentUser"}));
        }
    }

    void aDeletionHasALimit()
    {
        signInCloud();
        // The 40 ms limit runs out while the Google sign-in still needs about 60 of its 100 ms.
        // The 150 ms wait after the timeout outlasts that, so a second deletion attempt by the
        // late continuation would show in the log.
        fx->timings.deletionMs = 40;
        fx->applyTimings();
        fx->env.auth->requiresRecentLogin = true;
        fx->env.google->chosenAccount = FakeGoogleSignIn::account("ahmad@mail.test");
        fx->env.google->interactiveStep.delayMs = 100; // the user takes longer than the limit
        const auto error = awaitFailure(AuthService().deleteAccount());
        QCOMPARE(errorText(error), QStringLiteral("timeout"));
        QTest::qWait(150);
        // The deletion found itself stale once the Google sign-in came back.
        QCOMPARE(fx->logOf({"cloud:"}), QStringList{"cloud:deleteCurrentUser"});
        QVERIFY(fx->stored("zarqelin_c1_saved_bookmarks"));
    }

    void aWebUserIsDeletedWithAllOfItsKeys_data()
    {
        // An empty failingKey means no write fails. Failing to store the logout is tolerated,
        // whereas a user key that stays behind is reported, though the other keys are still
        // removed.
        QTest::addColumn<QString>("failingKey");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QStringList>("remaining");
        QTest::newRow("everything goes") << "" << false << QStringList{};
        QTest::newRow("the sign-out cannot be stored") << "explicit_logout_v1" << false << QStringList{};
        QTest::newRow("a key cannot be removed") << "zarqelin_web_ana@mail.test_saved_bookmarks" << true
                                                 << QStringList{"zarqelin_web_ana@mail.test_saved_bookmarks"};
    }
    void aWebUserIsDeletedWithAllOfItsKeys()
    {
        QFETCH(QString, failingKey);
        QFETCH(bool, fails);
        QFETCH(QStringList, remaining);
        signInWeb();
        if (!failingKey.isEmpty())
            fx->env.preferences->failingKeys.insert(failingKey);
        const int generation = AuthService::authGeneration();
        AuthService auth;
        const auto error = awaitFailure(auth.deleteAccount());
        if (fails)
            QVERIFY2(errorText(error).startsWith("user-data-not-removed"), qPrintable(errorText(error)));
        else
            QVERIFY2(!error, qPrintable(errorText(error)));
        QCOMPARE(anasKeys(), remaining);
        // Other users' keys stay.
        QVERIFY(fx->stored("zarqelin_web_budi@mail.test_saved_bookmarks"));
        QVERIFY(fx->stored("zarqelin_cached_user_web_budi@mail.test"));
        QVERIFY(fx->stored("zarqelin_c1_saved_bookmarks"));
        // The local sign-out ran in every case.
        QCOMPARE(AuthService::authGeneration(), generation + 1);
        QVERIFY(AuthService::logoutRequested());
        QVERIFY(!auth.cachedCurrentUser());
        QVERIFY(!fx->stored("web_session_active"));
        // A web user's Google session is signed out, not disconnected as after a cloud deletion.
        QCOMPARE(fx->logOf({"closeAll", "google:"}), (QStringList{"closeAll", "google:signOut"}));
        // When this key cannot be written, false stays stored, yet logoutRequested() above is true
        // in that row too, so the request does not depend on the write.
        QCOMPARE(fx->env.preferences->values.value("explicit_logout_v1"),
                 QVariant(failingKey == "explicit_logout_v1" ? false : true));
        QVERIFY(fx->env.auth->calls.isEmpty()); // nothing goes to the cloud
    }
};

QTEST_MAIN(AccountDeletionTest)
#include "account_deletion_test.moc"
