/*
 * Runs AuthService::restoreSession against fakes for the preferences, the cloud SDK and the Google
 * sign-in, and checks both the user it answers and the calls it made on the way. Together the
 * tests trace the order of decisions: a stored sign-out first, then a verified web session, then
 * the SDK's user, then a silent Google sign-in whose tokens sign the cloud in. Time limits are
 * shortened before a restore starts, and tests that leave work running wait it out before cleanup
 * destroys the fakes that the work still uses.
 */
#include "test_paths.h"
#include "base/async.h"
#include "coro_test.h"
#include "fast_auth_timings.h"
#include "services/auth_service.h"
#include "services/auth_state_error.h"
#include "test_environment.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QTimer>

class SessionRestoreTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    // The limits are static in AuthService, so changing this field has no effect until
    // applyTimings is called, and they outlive a single service object.
    AuthTimings timings;

    const CloudUser ahmad{"c1", "ahmad@mail.test", "Ahmad", "https://p/ahmad.png", false};

    void startCloud() { awaitTask(env->cloud->initializeDefault()); }
    void storeWebSession(const QString &verifiedOwner)
    {
        // Puts the values straight into the fake, past its write log, so a test can still require
        // that the restore itself wrote nothing.
        env->preferences->values.insert("web_session_active", true);
        env->preferences->values.insert("webview_session_owner_verified_v1", verifiedOwner);
    }
    void applyTimings() { AuthService::setTimingsForTests(timings); }
    // The dash stands for no user, which lets answers and stream values be compared as plain
    // texts.
    static QString uidOf(const std::optional<UserModel> &user) { return user ? user->uid() : QStringLiteral("-"); }

private slots:
    void init()
    {
        // Runs before each data row: fresh fakes and the fast limits again, so a limit changed by
        // one row does not reach the next.
        env = std::make_unique<TestEnvironment>();
        timings = fastAuthTimings();
        applyTimings();
    }
    void cleanup() { env.reset(); }

    void aSignOutStaysInForceAcrossRestarts_data()
    {
        QTest::addColumn<bool>("cloud");
        QTest::addColumn<bool>("webSessionStored");
        QTest::newRow("the SDK still holds a user") << true << false;
        QTest::newRow("a web session is stored too") << true << true;
        QTest::newRow("no cloud app") << false << true;
    }
    void aSignOutStaysInForceAcrossRestarts()
    {
        QFETCH(bool, cloud);
        QFETCH(bool, webSessionStored);
        if (cloud)
            startCloud();
        env->auth->user = ahmad;
        // The flag is stored before the service exists, as it would be after a restart.
        env->preferences->values.insert("explicit_logout_v1", true);
        if (webSessionStored)
            storeWebSession("ana@mail.test");
        AuthService auth;
        QCOMPARE(uidOf(awaitTask(auth.restoreSession())), QStringLiteral("-"));
        // With a cloud app the SDK's leftover user is signed out exactly once. Without one there
        // is nothing to call, and the answer is still no user.
        QCOMPARE(env->auth->calls, cloud ? QStringList{"signOut"} : QStringList{});
        QVERIFY(env->google->calls.isEmpty());
        QVERIFY(AuthService::logoutRequested());
        QVERIFY(!auth.cachedCurrentUser());
        // The sign-out flag is left in place, neither cleared nor written again, so the next start
        // finds it too.
        QVERIFY(env->preferences->writeLog.isEmpty());
    }

    void aStoredWebSessionWinsOverTheCloudUser_data()
    {
        QTest::addColumn<bool>("cached");
        QTest::addColumn<QString>("name");
        QTest::newRow("cached record") << true << "Ana Fauziah";
        QTest::newRow("no cached record") << false << "ana";
    }
    void aStoredWebSessionWinsOverTheCloudUser()
    {
        QFETCH(bool, cached);
        QFETCH(QString, name);
        startCloud();
        env->auth->user = ahmad;
        storeWebSession(" Ana@Mail.Test");
        if (cached)
            env->preferences->values.insert("zarqelin_cached_user_web_ana@mail.test",
                                            R"({"name":"Ana Fauziah","email":"ana@mail.test","photo_url":""})");
        AuthService auth;
        QStringList seen;
        zq::Subscription s = auth.userStream().listen(
            [&](const std::optional<UserModel> &u) { seen << (u ? u->uid() : QStringLiteral("-")); });
        // Waits until the stream has settled on the cloud user, so that the later switch to the
        // web user shows up as separate values.
        QTRY_COMPARE(seen, (QStringList{"-", "c1"}));

        const auto user = awaitTask(auth.restoreSession());
        // Compares whole records: the uid and the address come from the stored owner, and only the
        // name differs between the two rows.
        QCOMPARE(user, std::optional<UserModel>(UserModel("web_ana@mail.test", name, "ana@mail.test", "")));
        QCOMPARE(auth.cachedCurrentUser(), user);
        QCOMPARE(auth.webSessionEmail(), std::optional<QString>("ana@mail.test"));
        QTRY_COMPARE(seen, (QStringList{"-", "c1", "-", "web_ana@mail.test"})); // its uid was announced
        QVERIFY(env->auth->calls.isEmpty()); // the cloud user is left alone
        QVERIFY(env->preferences->writeLog.isEmpty());
    }

    void aCachedRecordNestedTooDeepReadsAsMissing()
    {
        // An older build, or anything else writing the store, may have left a
        // record no reader should recurse into; every start reads it.
        QFile deep(TestPaths::fixture(QStringLiteral("json/deep_nesting.json")));
        QVERIFY(deep.open(QIODevice::ReadOnly));
        storeWebSession("ana@mail.test");
        // The key is the one a good record would have, so the restore does find this text and has
        // to turn it down itself.
        env->preferences->values.insert("zarqelin_cached_user_web_ana@mail.test", QString::fromUtf8(deep.readAll()));
        AuthService auth;
        const auto user = awaitTask(auth.restoreSession());
        // The same answer as with no record at all, the name falling back to ana. The unusable
        // text is not overwritten either.
        QCOMPARE(user, std::optional<UserModel>(UserModel("web_ana@mail.test", "ana", "ana@mail.test", "")));
        QVERIFY(env->preferences->writeLog.isEmpty());
    }

    void withoutAVerifiedOwnerTheWebBranchIsSkipped_data()
    {
        QTest::addColumn<QVariant>("active");
        QTest::addColumn<QVariant>("verified");
        // An owner made only of spaces counts as empty, because it is trimmed first.
        QTest::newRow("verified owner empty") << QVariant(true) << QVariant(QString("  "));
        // An invalid QVariant means the key is left out of the store altogether, which is a
        // different case from storing false or an empty text.
        QTest::newRow("verified owner absent") << QVariant(true) << QVariant();
        QTest::newRow("web session not active") << QVariant(false) << QVariant(QString("ana@mail.test"));
        QTest::newRow("web session flag absent") << QVariant() << QVariant(QString("ana@mail.test"));
    }
    void withoutAVerifiedOwnerTheWebBranchIsSkipped()
    {
        QFETCH(QVariant, active);
        QFETCH(QVariant, verified);
        startCloud();
        env->auth->user = ahmad;
        if (active.isValid())
            env->preferences->values.insert("web_session_active", active);
        if (verified.isValid())
            env->preferences->values.insert("webview_session_owner_verified_v1", verified);
        AuthService auth;
        // Both the flag and the owner are needed. If either is missing the restore goes on to the
        // SDK's user and reports no web address.
        QCOMPARE(uidOf(awaitTask(auth.restoreSession())), QStringLiteral("c1"));
        QVERIFY(!auth.webSessionEmail());
    }

    void theSdkUserIsAnsweredWithItsCachedRecord_data()
    {
        QTest::addColumn<bool>("cached");
        QTest::addColumn<QString>("name");
        QTest::newRow("cached record") << true << "Ahmad Fauzi";
        QTest::newRow("no cached record") << false << "Ahmad";
    }
    void theSdkUserIsAnsweredWithItsCachedRecord()
    {
        QFETCH(bool, cached);
        QFETCH(QString, name);
        startCloud();
        env->auth->user = ahmad;
        if (cached)
            env->preferences->values.insert("zarqelin_cached_user_c1",
                                            R"({"name":"Ahmad Fauzi","email":"ahmad@mail.test","photo_url":""})");
        // The temporary service lives until the end of the full expression, so it outlasts the
        // awaited restore. Only work that continues beyond the answer needs separate care.
        const auto user = awaitTask(AuthService().restoreSession());
        QVERIFY(user);
        QCOMPARE(user->uid(), QStringLiteral("c1"));
        // The cached name Ahmad Fauzi takes precedence over the SDK's Ahmad, which is used only
        // when no record exists.
        QCOMPARE(user->name(), name);
        QVERIFY(env->google->calls.isEmpty()); // no silent sign-in for a user the SDK has
    }

    void aUserTheSdkRestoresItselfIsWaitedForBriefly_data()
    {
        QTest::addColumn<int>("arrivesAfterMs");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("googleCalls");
        QTest::newRow("within the wait") << 10 << "c1" << QStringList{};
        QTest::newRow("after the wait") << 400 << "-" << QStringList{"signInSilently"};
    }
    void aUserTheSdkRestoresItselfIsWaitedForBriefly()
    {
        QFETCH(int, arrivesAfterMs);
        QFETCH(QString, expected);
        QFETCH(QStringList, googleCalls);
        // Lies between the two arrival times: 10 ms is inside the wait, 400 ms comes well after
        // it.
        timings.cloudUserWaitMs = 100;
        applyTimings();
        startCloud();
        QTimer::singleShot(arrivesAfterMs, this, [this] { env->auth->setUser(ahmad); });
        QCOMPARE(uidOf(awaitTask(AuthService().restoreSession())), expected);
        // Once the wait has passed without a user, the silent sign-in is tried. No account is
        // remembered here, so it ends without one.
        QCOMPARE(env->google->calls, googleCalls);
        // The late row answers soon after 100 ms and 350 more carries it past the timer at 400.
        // Otherwise the timer would fire after cleanup has reset env, which its lambda
        // dereferences.
        QTest::qWait(arrivesAfterMs > 100 ? 350 : 0); // let the late user arrive inside this test
    }

    void theSilentSignInSignsTheCloudInWithTheGoogleCredential()
    {
        startCloud();
        env->google->rememberedAccount = FakeGoogleSignIn::account("ahmad@mail.test");
        // The SDK holds no user at first. This one is what the fake signs in when it is handed a
        // credential.
        env->auth->credentialUser = ahmad;
        const auto user = awaitTask(AuthService().restoreSession());
        QCOMPARE(uidOf(user), QStringLiteral("c1"));
        QCOMPARE(user->name(), QStringLiteral("Ahmad"));
        QCOMPARE(env->google->calls, (QStringList{"signInSilently", "authentication"}));
        QCOMPARE(env->auth->calls, QStringList{"signInWithCredential"});
        QCOMPARE(env->auth->credentials.size(), 1);
        // Both tokens must arrive in the credential as Google gave them, not just one of the two.
        QCOMPARE(env->auth->credentials[0].accessToken, env->google->tokens.accessToken);
        QCOMPARE(env->auth->credentials[0].idToken, env->google->tokens.idToken);
    }

    void aSilentSignInThatFailsOrRunsOutOfTimeGivesNoUser_data()
    {
        QTest::addColumn<QString>("trouble");
        QTest::addColumn<QStringList>("cloudCalls");
        QTest::newRow("no remembered account") << "none" << QStringList{};
        QTest::newRow("silent sign-in fails") << "silent fails" << QStringList{};
        QTest::newRow("silent sign-in never answers") << "silent hangs" << QStringList{};
        QTest::newRow("tokens never come") << "tokens hang" << QStringList{};
        // The call is recorded although it fails, so this list shows how far the chain got. The
        // rows above stop before the cloud is asked.
        QTest::newRow("credential sign-in fails") << "credential fails" << QStringList{"signInWithCredential"};
        QTest::newRow("credential sign-in too slow") << "credential slow" << QStringList{"signInWithCredential"};
    }
    void aSilentSignInThatFailsOrRunsOutOfTimeGivesNoUser()
    {
        QFETCH(QString, trouble);
        QFETCH(QStringList, cloudCalls);
        // Each step has its own limit of 30 ms, so a step that hangs is given up without waiting
        // for the limit on the whole restore.
        timings.silentSignInMs = 30;
        timings.tokenReadMs = 30;
        timings.credentialSignInMs = 30;
        applyTimings();
        startCloud();
        if (trouble != "none")
            env->google->rememberedAccount = FakeGoogleSignIn::account("ahmad@mail.test");
        if (trouble == "silent fails")
            env->google->silentStep.fail = true;
        if (trouble == "silent hangs")
            env->google->silentStep.hang = true;
        if (trouble == "tokens hang")
            env->google->tokensStep.hang = true;
        if (trouble == "credential fails")
            env->auth->signInStep = FakeStep{0, true, "user-disabled", false};
        if (trouble == "credential slow")
            env->auth->signInStep.delayMs = 150;
        // Trouble in the silent sign-in is not an error to the caller: the restore completes
        // normally with no user.
        QCOMPARE(uidOf(awaitTask(AuthService().restoreSession(), 2000)), QStringLiteral("-"));
        QCOMPARE(env->auth->calls, cloudCalls);
        // The slow sign-in takes 150 ms but is abandoned after 30, so it is still running here and
        // has to finish while the fakes exist.
        QTest::qWait(trouble == "credential slow" ? 200 : 0);
    }

    void theStoreMustOpenInTime_data()
    {
        QTest::addColumn<bool>("hangs");
        QTest::newRow("store cannot be opened") << false;
        QTest::newRow("store never opens") << true;
    }
    void theStoreMustOpenInTime()
    {
        QFETCH(bool, hangs);
        timings.storeOpenMs = 30;
        applyTimings();
        startCloud();
        // A user the SDK already holds does not help: without the store the restore cannot know
        // about a sign-out or a web session, so it has to fail.
        env->auth->user = ahmad;
        // Exactly one of the two is set: the load either fails at once or never finishes and runs
        // into the 30 ms limit. The caller sees the same error for both.
        env->preferences->failLoad = !hangs;
        env->preferences->hangLoad = hangs;
        const auto error = awaitFailure(AuthService().restoreSession());
        // Compares only the beginning, so further detail after the constant is allowed.
        QVERIFY(errorText(error).startsWith(AuthStateError::kStoreUnavailable));
    }

    void theWholeRestoreIsLimited()
    {
        // The overall limit of 60 ms ends before the 300 ms wait for the SDK's user, so it is the
        // overall limit that produces the answer.
        timings.restoreMs = 60;
        timings.cloudUserWaitMs = 300;
        applyTimings();
        startCloud();
        // The SDK gets its user without telling its listeners: the restore
        // keeps waiting until its own limit, then answers what is known.
        QTimer::singleShot(20, this, [this] { env->auth->user = ahmad; });
        QElapsedTimer clock;
        clock.start();
        const auto user = awaitTask(AuthService().restoreSession());
        // A loose upper bound that leaves room for a busy machine while still catching a restore
        // that never gives up.
        QVERIFY(clock.elapsed() < 1500);
        QCOMPARE(user, std::optional<UserModel>(UserModel::fromCloudProfile(ahmad)));
        // The inner wait ends 300 ms after the start, when the answer is long given. It must then
        // stop and not go on to the silent sign-in.
        QTest::qWait(300); // the restore's own work stops, stale, inside this test
        QVERIFY(env->google->calls.isEmpty());
    }

    void aSignOutOvertakesARestore_data()
    {
        QTest::addColumn<QString>("waitingOn");
        QTest::newRow("the silent sign-in") << "silent";
        QTest::newRow("the SDK's user, web session stored") << "sdk";
        QTest::newRow("the overall limit") << "limit";
    }
    void aSignOutOvertakesARestore()
    {
        QFETCH(QString, waitingOn);
        // The sign-out comes at about 30 ms. In the silent row the sign-in then runs from 10 to 70
        // ms, in the sdk row the 80 ms wait is still on, and in the limit row the overall limit
        // strikes at 60 while the sign-in lasts until about 510.
        timings.cloudUserWaitMs = waitingOn == "sdk" ? 80 : 10;
        timings.restoreMs = waitingOn == "limit" ? 60 : 3000;
        timings.silentSignInMs = 1000;
        applyTimings();
        startCloud();
        // With an account and a credential user in place the sign-in would succeed if it were
        // allowed to go on, so its absence below means something.
        env->google->rememberedAccount = FakeGoogleSignIn::account("ahmad@mail.test");
        env->google->silentStep.delayMs = waitingOn == "limit" ? 500 : 60;
        env->auth->credentialUser = ahmad;
        if (waitingOn == "sdk")
            storeWebSession("ana@mail.test");

        AuthService auth;
        auto restore = auth.restoreSession();
        QTest::qWait(30);
        awaitTask(auth.signOut());
        QCOMPARE(uidOf(awaitTask(std::move(restore))), QStringLiteral("-"));
        // Longer than what is left in each row: about 480 ms for the limit row and 50 or less for
        // the other two. A late result would have shown itself by then.
        QTest::qWait(waitingOn == "limit" ? 700 : 100); // whatever was still running has finished
        QVERIFY(!env->auth->calls.contains("signInWithCredential")); // nothing signed in after the sign-out
        QVERIFY(!auth.cachedCurrentUser());
        // In the sdk row a web session was stored before the restore began, and the overtaken
        // restore must not bring it back.
        QVERIFY(!auth.webSessionEmail());
        QVERIFY(!env->auth->user);
    }

    void aSecondRestoreAnswersTheWebUserAtOnce()
    {
        // Static, so the web user is established before this service object exists and is known to
        // it from the start.
        awaitTask(AuthService::establishVerifiedWebUser("ana@mail.test"));
        AuthService auth;
        QStringList seen;
        zq::Subscription s = auth.userStream().listen(
            [&](const std::optional<UserModel> &u) { seen << (u ? u->uid() : QStringLiteral("-")); });
        // Lets the earlier deliveries run out before the list is cleared, or they would be
        // mistaken for effects of the second restore.
        QTRY_COMPARE(seen.size(), 4); // the announced and the fallen-back uid
        seen.clear();
        env->preferences->writeLog.clear();
        env->preferences->hangLoad = true; // would stall a restore that went to the store
        const int loads = env->preferences->loadCalls;

        auto restore = auth.restoreSession();
        // Ready before the event loop has run, so the restore answered without suspending. The
        // load count below confirms that the store was not asked.
        QVERIFY(restore.isReady());
        QCOMPARE(uidOf(awaitTask(std::move(restore))), QStringLiteral("web_ana@mail.test"));
        QCOMPARE(auth.cachedCurrentUser()->name(), QStringLiteral("ana")); // answered, not handed over
        QCOMPARE(env->preferences->loadCalls, loads);
        QVERIFY(env->preferences->writeLog.isEmpty());
        // Even though the uid is the same, it passes through the stream as a full switch: absent
        // first, then the record.
        QTRY_COMPARE(seen, (QStringList{"-", "web_ana@mail.test"})); // announced again: the stream re-reads it
    }
};

QTEST_MAIN(SessionRestoreTest)
#include "session_restore_test.moc"
