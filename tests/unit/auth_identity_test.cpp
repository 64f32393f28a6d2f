/*
 * Checks how AuthService and SessionIdentity decide who is signed in, from stored preferences, the
 * cloud user and the sign-out mark. Each test runs against a fresh TestEnvironment, seeds
 * preference values or a cloud user, awaits a service call and then compares the user returned or
 * the ordered log of preference writes. Tests with a cloud user start the cloud app first. Static
 * calls and calls through an AuthService handle work on the same state, so a handle made before a
 * static sign-in sees its effect.
 */
#include "coro_test.h"
#include "fast_auth_timings.h"
#include "services/auth_service.h"
#include "services/session_identity.h"
#include "test_environment.h"

#include <QTest>

class AuthIdentityTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;

    // Puts a cached user record straight into the fake's values, as if an earlier session had left
    // it. Values planted this way do not show in writeLog, so a test can seed state and still
    // compare the log exactly.
    void storeRecord(const QString &uid, const QString &json)
    {
        env->preferences->values.insert("zarqelin_cached_user_" + uid, json);
    }
    void startCloud() { awaitTask(env->cloud->initializeDefault()); }

private slots:
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        AuthService::setTimingsForTests(fastAuthTimings());
    }
    void cleanup() { env.reset(); }

    void aVerifiedWebUserIsNormalisedAndStoredInOrder()
    {
        awaitTask(AuthService::establishVerifiedWebUser("  Ana.Fauziah@Mail.Test "));
        const QString e = "ana.fauziah@mail.test";
        // The address is trimmed and lowercased, and the rest follows from it: the uid is web_
        // plus the address, the name is the part before the @. The photo is empty as no record was
        // cached.
        const UserModel expected("web_" + e, "ana.fauziah", e, "");
        AuthService auth;
        QCOMPARE(auth.cachedCurrentUser(), std::optional<UserModel>(expected));
        QCOMPARE(auth.webSessionEmail(), std::optional<QString>(e));
        QVERIFY(auth.hasAuthenticatedSession());
        QVERIFY(!auth.currentUser());
        // Entries are compared one by one, so the order of the writes is part of the contract: the
        // sign-out mark is lifted first and the user record goes last. The record is compared as
        // text, which fixes the order of its JSON keys too.
        QCOMPARE(env->preferences->writeLog,
                 (QStringList{"explicit_logout_v1=false", "web_session_active=true", "current_user_uid=web_" + e,
                              "webview_session_owner_verified_v1=" + e, "webview_session_owner=" + e,
                              "google_session_email=" + e, "notebook_google_email=" + e,
                              "zarqelin_cached_user_web_" + e + "=" +
                                  R"({"name":"ana.fauziah","email":"ana.fauziah@mail.test","photo_url":""})"}));
        QVERIFY(!SessionIdentity::cloudUser()); // a web-session user is no cloud user
    }

    void aCachedRecordKeepsItsNameAndPhoto_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("photo");
        QTest::newRow("name and photo") << R"({"name":"Ana Fauziah","email":"x@y.test","photo_url":"https://p/a.png"})"
                                        << "Ana Fauziah" << "https://p/a.png";
        QTest::newRow("empty name") << R"({"name":"","photo_url":"https://p/a.png"})" << "ana" << "https://p/a.png";
        // Text that does not parse and JSON that is not an object both count as no record: the
        // name falls back to the part before the @ and the photo to empty.
        QTest::newRow("broken record") << "{not json" << "ana" << "";
        QTest::newRow("not an object") << "[1,2]" << "ana" << "";
    }
    void aCachedRecordKeepsItsNameAndPhoto()
    {
        QFETCH(QString, stored);
        QFETCH(QString, name);
        QFETCH(QString, photo);
        storeRecord("web_ana@mail.test", stored);
        awaitTask(AuthService::establishVerifiedWebUser("ana@mail.test"));
        QCOMPARE(AuthService().cachedCurrentUser(),
                 std::optional<UserModel>(UserModel("web_ana@mail.test", name, "ana@mail.test", photo)));
    }

    void aFailedWriteStopsTheRestButKeepsTheUser()
    {
        // The uid is the third write of the sign-in. Its failure leaves just the two before it in
        // the log: neither the failed write nor those that would follow appear.
        env->preferences->failingKeys.insert("current_user_uid");
        awaitTask(AuthService::establishVerifiedWebUser("ana@mail.test"));
        QCOMPARE(env->preferences->writeLog, (QStringList{"explicit_logout_v1=false", "web_session_active=true"}));
        // Neither the uid nor the record was stored, so the user has to come from what the service
        // holds in memory.
        QCOMPARE(AuthService().cachedCurrentUser()->uid(), QStringLiteral("web_ana@mail.test"));
    }

    void theSignOutMarkHidesACloudUserUntilTheNextWebSignIn()
    {
        startCloud();
        env->auth->signIn("c1", "ahmad@mail.test");
        AuthService auth;
        QCOMPARE(auth.currentUser()->uid, QStringLiteral("c1"));
        QCOMPARE(SessionIdentity::cloudUser()->uid, QStringLiteral("c1"));
        QVERIFY(auth.hasAuthenticatedSession());

        awaitTask(auth.signOut());
        env->auth->user = CloudUser{"c1", "ahmad@mail.test", "Ahmad", "", false}; // the SDK still reports it
        QVERIFY(!auth.currentUser());
        QVERIFY(!auth.cachedCurrentUser());
        QVERIFY(!auth.hasAuthenticatedSession());
        QVERIFY(!SessionIdentity::cloudUser());
        QVERIFY(AuthService::logoutRequested());

        // A web sign-in lifts the sign-out mark, and with it gone the cloud user, still reported
        // by the fake, shows again.
        awaitTask(AuthService::establishVerifiedWebUser("ana@mail.test"));
        QVERIFY(!AuthService::logoutRequested());
        QCOMPARE(auth.currentUser()->uid, QStringLiteral("c1"));
        QCOMPARE(auth.cachedCurrentUser()->uid(), QStringLiteral("web_ana@mail.test")); // the web user wins
    }

    void anAnonymousCloudUserIsNoSession()
    {
        startCloud();
        env->auth->setUser(CloudUser{"anon", "", "", "", true});
        AuthService auth;
        // currentUser does report an anonymous user; it is the session check and both model
        // getters that leave it out.
        QVERIFY(auth.currentUser());
        QVERIFY(!auth.hasAuthenticatedSession());
        QVERIFY(!auth.cachedCurrentUser());
        QVERIFY(!awaitTask(auth.getCurrentUserModel()));
    }

    // Each row gives the cached record, the cloud user's name and photo, and what the two getters
    // make of them. A record under the cloud uid wins outright, its email included. With a record
    // under the web uid, cachedCurrentUser prefers the cached name and photo and
    // getCurrentUserModel the cloud's; each takes the other source when its first choice is empty.
    void cloudUserRecordsMergeWithTheCache_data()
    {
        QTest::addColumn<QString>("storedUnder"); // "", "c1" or "web_ana@mail.test"
        QTest::addColumn<QString>("cachedName");
        QTest::addColumn<QString>("cachedPhoto");
        QTest::addColumn<QString>("cloudName");
        QTest::addColumn<QString>("cloudPhoto");
        QTest::addColumn<QStringList>("fromMemory");  // name, email, photo of cachedCurrentUser
        QTest::addColumn<QStringList>("fromModel");   // the same of getCurrentUserModel
        const QString e = "ana@mail.test";
        QTest::newRow("nothing cached") << "" << "" << "" << "Ana C" << "c.png"
                                        << QStringList{"Ana C", "Ana@Mail.Test", "c.png"}
                                        << QStringList{"Ana C", "Ana@Mail.Test", "c.png"};
        QTest::newRow("nothing cached, no name") << "" << "" << "" << "" << ""
                                                 << QStringList{"Pengguna", "Ana@Mail.Test", ""}
                                                 << QStringList{"Pengguna", "Ana@Mail.Test", ""};
        QTest::newRow("cached under the cloud uid") << "c1" << "Ana K" << "k.png" << "Ana C" << "c.png"
                                                    << QStringList{"Ana K", "k@mail.test", "k.png"}
                                                    << QStringList{"Ana K", "k@mail.test", "k.png"};
        QTest::newRow("cached under the web uid") << "web_" + e << "Ana W" << "w.png" << "Ana C" << "c.png"
                                                  << QStringList{"Ana W", e, "w.png"} << QStringList{"Ana C", e, "c.png"};
        QTest::newRow("web cache without name or photo") << "web_" + e << "" << "" << "Ana C" << "c.png"
                                                         << QStringList{"Ana C", e, "c.png"}
                                                         << QStringList{"Ana C", e, "c.png"};
        QTest::newRow("cloud without name or photo") << "web_" + e << "Ana W" << "w.png" << "" << ""
                                                     << QStringList{"Ana W", e, "w.png"}
                                                     << QStringList{"Ana W", e, "w.png"};
        // With a web record present but no name on either side, cachedCurrentUser gives Pengguna
        // while getCurrentUserModel leaves the name empty.
        QTest::newRow("neither has a name") << "web_" + e << "" << "" << "" << ""
                                            << QStringList{"Pengguna", e, ""} << QStringList{"", e, ""};
    }
    void cloudUserRecordsMergeWithTheCache()
    {
        QFETCH(QString, storedUnder);
        QFETCH(QString, cachedName);
        QFETCH(QString, cachedPhoto);
        QFETCH(QString, cloudName);
        QFETCH(QString, cloudPhoto);
        QFETCH(QStringList, fromMemory);
        QFETCH(QStringList, fromModel);
        startCloud();
        if (!storedUnder.isEmpty()) {
            nlohmann::ordered_json record = {{"name", cachedName.toStdString()},
                                             {"email", "k@mail.test"},
                                             {"photo_url", cachedPhoto.toStdString()}};
            storeRecord(storedUnder, QString::fromStdString(record.dump()));
        }
        // The mixed case matters: a record stored under the lowercase web uid is found only if the
        // address is normalised first. The uid of the result stays c1 wherever the record came
        // from.
        env->auth->setUser(CloudUser{"c1", "Ana@Mail.Test", cloudName, cloudPhoto, false});
        AuthService auth;
        const std::optional<UserModel> model = awaitTask(auth.getCurrentUserModel()); // also fills the memory cache
        QVERIFY(model);
        QCOMPARE(model->uid(), QStringLiteral("c1"));
        QCOMPARE((QStringList{model->name(), model->email(), model->photoUrl()}), fromModel);
        const std::optional<UserModel> memory = auth.cachedCurrentUser();
        QVERIFY(memory);
        QCOMPARE(memory->uid(), QStringLiteral("c1"));
        QCOMPARE((QStringList{memory->name(), memory->email(), memory->photoUrl()}), fromMemory);
    }

    void theModelIsAbsentWhenTheCloudUserChangesDuringTheRead()
    {
        startCloud();
        env->auth->signIn("c1", "ana@mail.test");
        env->preferences->loadDelayMs = 30;
        AuthService auth;
        // A QCoro task starts when it is called, so the read is already held by the 30 ms load
        // delay when c2 signs in. What was read for c1 must not be handed out under another user,
        // hence an absent model.
        auto read = auth.getCurrentUserModel();
        env->auth->signIn("c2", "budi@mail.test");
        QCOMPARE(awaitTask(std::move(read)), std::optional<UserModel>());
    }

    void theOwnerIsRewrittenOnlyWhenBothRecordsNameIt_data()
    {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("verified");
        QTest::addColumn<bool>("written");
        // The stored owner matches after trimming and lowercasing, and is then written back in
        // that normalised form.
        QTest::newRow("both, in another case") << "Ana@Mail.Test " << "ana@mail.test" << true;
        QTest::newRow("owner of another") << "budi@mail.test" << "ana@mail.test" << false;
        QTest::newRow("not verified") << "ana@mail.test" << "" << false;
        QTest::newRow("no owner") << "" << "ana@mail.test" << false;
    }
    void theOwnerIsRewrittenOnlyWhenBothRecordsNameIt()
    {
        QFETCH(QString, owner);
        QFETCH(QString, verified);
        QFETCH(bool, written);
        if (!owner.isEmpty())
            env->preferences->values.insert("webview_session_owner", owner);
        if (!verified.isEmpty())
            env->preferences->values.insert("webview_session_owner_verified_v1", verified);
        awaitTask(AuthService::rememberWebSessionOwner(" ANA@mail.test"));
        QCOMPARE(env->preferences->writeLog,
                 written ? QStringList{"webview_session_owner=ana@mail.test"} : QStringList{});
    }
};

QTEST_MAIN(AuthIdentityTest)
#include "auth_identity_test.moc"
