/*
 * Records what AuthService sends on its two streams and compares the sequence with the one
 * expected after web sign-ins, cloud users and sign-outs. Users and CloudStates turn each event
 * into a short string and keep them in order. A listener first gets the present state, then the
 * changes that come after it was attached. The tests do not count on immediate delivery: they poll
 * with QTRY_COMPARE, and wait some milliseconds more where an extra event must not come.
 */
#include "coro_test.h"
#include "fast_auth_timings.h"
#include "services/auth_service.h"
#include "test_environment.h"

#include <QTest>

// The account service's user stream and cloud state stream, driven through the
// fakes.
class AuthUserStreamTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;

    struct Users {
        QStringList seen; // uid and name, "-" for absent
        zq::Subscription subscription;
        void listen(const AuthService &auth)
        {
            // The callback holds this, so the object must not move while the subscription lives.
            subscription = auth.userStream().listen([this](const std::optional<UserModel> &u) {
                seen << (u ? u->uid() + "|" + u->name() : QStringLiteral("-"));
            });
        }
    };
    struct CloudStates {
        QStringList seen;
        zq::Subscription subscription;
        void listen(const AuthService &auth)
        {
            subscription = auth.authStateChanges().listen(
                [this](const std::optional<CloudUser> &u) { seen << (u ? u->uid : QStringLiteral("-")); });
        }
    };

private slots:
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        AuthService::setTimingsForTests(fastAuthTimings());
    }
    void cleanup() { env.reset(); }

    void aWebSignInAndTheLocalSignOutDriveTheStream()
    {
        AuthService auth;
        Users users;
        users.listen(auth);
        QTRY_COMPARE(users.seen, QStringList{"-"});

        awaitTask(AuthService::establishVerifiedWebUser("Ana@Mail.Test"));
        // The change of uid sends an absent first, then the new user's record. With the absent
        // from listening that makes three events.
        QTRY_COMPARE(users.seen, (QStringList{"-", "-", "web_ana@mail.test|ana"}));

        // A later listener of the same handle gets the present user at once.
        Users late;
        late.listen(auth);
        QTRY_COMPARE(late.seen, QStringList{"web_ana@mail.test|ana"});

        awaitTask(auth.signOut());
        QTRY_COMPARE(users.seen.size(), 4);
        // The wait gives a fifth event time to arrive; mid(3) would then hold more than the single
        // absent.
        QTest::qWait(20);
        QCOMPARE(users.seen.mid(3), QStringList{"-"});
    }

    void anotherWebSignInOfTheSameUserOnlySendsTheRecordAgain()
    {
        AuthService auth;
        Users users;
        users.listen(auth);
        QTRY_COMPARE(users.seen, QStringList{"-"});
        awaitTask(AuthService::establishVerifiedWebUser("ana@mail.test"));
        QTRY_COMPARE(users.seen.size(), 3);
        QTest::qWait(10);
        users.seen.clear();
        awaitTask(AuthService::establishVerifiedWebUser(" ANA@mail.test"));
        QTRY_COMPARE(users.seen, QStringList{"web_ana@mail.test|ana"}); // no absent: the uid did not change
    }

    void withoutACloudAppTheCloudStateIsAbsentOnce()
    {
        AuthService auth;
        CloudStates states;
        states.listen(auth);
        awaitTask(AuthService::establishVerifiedWebUser("ana@mail.test"));
        awaitTask(auth.signOut());
        QTest::qWait(20);
        // Neither the web sign-in nor the sign-out adds to the cloud stream: the one absent is
        // from listening.
        QCOMPARE(states.seen, QStringList{"-"});
    }

    void aCloudUserStartsTheStreamAndTheSignOutMarkHidesIt()
    {
        awaitTask(env->cloud->initializeDefault());
        env->auth->setUser(CloudUser{"c1", "ahmad@mail.test", "Ahmad", "", false});
        AuthService auth;
        Users users;
        users.listen(auth);
        CloudStates states;
        states.listen(auth);
        QTRY_COMPARE(users.seen, (QStringList{"-", "c1|Ahmad"}));
        QTRY_COMPARE(states.seen, QStringList{"c1"});

        awaitTask(auth.signOut());
        QTest::qWait(20);
        QVERIFY(!users.seen.isEmpty());
        QCOMPARE(users.seen.last(), QStringLiteral("-"));
        // The first entry is the c1 from before the sign-out, so it is skipped.
        QVERIFY(!states.seen.mid(1).contains("c1"));

        // The SDK reports its user again; the mark still hides it.
        const int before = states.seen.size();
        env->auth->setUser(CloudUser{"c1", "ahmad@mail.test", "Ahmad", "", false});
        // The new report does pass through the stream, as one event more, but it arrives as an
        // absent.
        QTRY_COMPARE(states.seen.size(), before + 1);
        QCOMPARE(states.seen.last(), QStringLiteral("-"));
        QTest::qWait(10);
        QCOMPARE(users.seen.last(), QStringLiteral("-"));
    }
};

QTEST_MAIN(AuthUserStreamTest)
#include "auth_user_stream_test.moc"
