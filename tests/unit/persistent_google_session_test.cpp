/*
 * Runs the session singleton against a fake environment that is built anew for each test and holds
 * a preferences map, a cookie view and a log of web-store clears. A test seeds cookies and owner
 * records, awaits one of the session's coroutines, then checks the answer together with the
 * records, the write log and the cookie read log. The singleton outlives the tests, so its static
 * state is reset once the new environment is in place. The race tests start one coroutine, let a
 * sign-out overtake it during a delayed cookie read, and check that the sign-out wins.
 */
#include "services/persistent_google_session.h"

#include "coro_test.h"
#include "test_environment.h"

#include <QTest>

// Makes the three-valued answer known to Qt's meta-type system, which the data table's columns and
// QFETCH go through.
Q_DECLARE_METATYPE(std::optional<bool>)

class PersistentGoogleSessionTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    // The same object serves all tests, so verdicts and limits set in one would reach the next
    // without the reset in init().
    PersistentGoogleSession &session = PersistentGoogleSession::instance();

    // A missing key also reads as an empty string; use has() where absence itself matters.
    QString stored(const char *key) const { return env->preferences->values.value(QString::fromLatin1(key)).toString(); }
    bool has(const char *key) const { return env->preferences->values.contains(QString::fromLatin1(key)); }
    // Puts the records straight into the map, as an earlier run would have left them. Such inserts
    // do not show in writeLog, so a test can still check that the session itself wrote nothing.
    void storeOwner(const QString &owner, const QString &verified, bool ready)
    {
        env->preferences->values.insert(PersistentGoogleSession::kOwnerKey, owner);
        env->preferences->values.insert(PersistentGoogleSession::kVerifiedOwnerKey, verified);
        env->preferences->values.insert(PersistentGoogleSession::kReadyKey, ready);
    }
    // The leading dot makes the cookie hold for the subdomains too, so both the notebook and the
    // accounts host see it.
    void signedInCookie() { env->web->cookieView.addCookie(QStringLiteral("SID"), QStringLiteral(".provider.test")); }

private slots:
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        PersistentGoogleSession::resetForTests();
    }
    // make_unique() in init() builds the new environment before the assignment drops the old one;
    // emptying the pointer here keeps two from being alive at once.
    void cleanup() { env.reset(); }

    void triState_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<bool>("hasValue");
        QTest::addColumn<QStringList>("failing");
        // An empty optional stands for undecided, which is different from a definite false.
        QTest::addColumn<std::optional<bool>>("expected");
        const QStringList none;
        const QStringList accounts{"accounts.provider.test"};
        const QStringList both{"notebook.provider.test", "accounts.provider.test"};
        QTest::newRow("SID on the provider") << "SID" << ".provider.test" << true << none << std::optional<bool>(true);
        QTest::newRow("1PSID on the notebook host") << "__Secure-1PSID" << "notebook.provider.test" << true << none << std::optional<bool>(true);
        // One origin with a session cookie is enough, even when the other has none.
        QTest::newRow("3PSID on accounts only") << "__Secure-3PSID" << "accounts.provider.test" << true << none << std::optional<bool>(true);
        QTest::newRow("SID without value") << "SID" << ".provider.test" << false << none << std::optional<bool>(false);
        QTest::newRow("other cookie") << "NID" << ".provider.test" << true << none << std::optional<bool>(false);
        QTest::newRow("SID of another site") << "SID" << ".example.org" << true << none << std::optional<bool>(false);
        // One origin that could be read decides the answer, so a single failure still gives false.
        QTest::newRow("accounts unreachable, none on notebook") << "NID" << ".provider.test" << true << accounts << std::optional<bool>(false);
        // The cookie exists, but only where reading fails. The notebook host answers without a
        // session cookie, so the result is false and not undecided.
        QTest::newRow("session only on unreachable origin") << "SID" << "accounts.provider.test" << true << accounts << std::optional<bool>(false);
        // With no origin read there is nothing to decide on, although the cookie is there.
        QTest::newRow("both unreachable") << "SID" << ".provider.test" << true << both << std::optional<bool>();
    }
    void triState()
    {
        QFETCH(QString, name);
        QFETCH(QString, domain);
        QFETCH(bool, hasValue);
        QFETCH(QStringList, failing);
        QFETCH(std::optional<bool>, expected);
        env->web->cookieView.addCookie(name, domain, hasValue);
        env->web->cookieView.failingHosts = QSet<QString>(failing.cbegin(), failing.cend());
        QCOMPARE(awaitTask(session.hasLiveSessionTriState()), expected);
        // The plain form folds undecided into false, so callers who must tell "no session" from
        // "could not read" need the three-valued form.
        QCOMPARE(awaitTask(session.hasLiveSession()), expected.value_or(false));
    }

    // No cookie is added and markRead() is not called, unlike the empty store in
    // lockRefusesWithoutSessionOrWhenStale(), so the answer must be undecided. Both origins are
    // still asked, the notebook host first.
    void anUnreadStoreIsUndecided()
    {
        PersistentGoogleSession::setCookieReadLimitMsForTests(20);
        QCOMPARE(awaitTask(session.hasLiveSessionTriState()), std::optional<bool>());
        QCOMPARE(env->web->cookieView.readLog, (QStringList{"notebook.provider.test", "accounts.provider.test"}));
    }

    void lockRecordsTheVerifiedOwner()
    {
        signedInCookie();
        env->preferences->values.insert(PersistentGoogleSession::kLegacyVaultKey, QStringLiteral("old"));
        QVERIFY(awaitTask(session.lockAndPersistCookies(nullptr, QStringLiteral("  Ana@Mail.Test "))));
        for (const char *key : {PersistentGoogleSession::kOwnerKey, PersistentGoogleSession::kVerifiedOwnerKey,
                                PersistentGoogleSession::kSessionEmailKey, PersistentGoogleSession::kNotebookEmailKey})
            QCOMPARE(stored(key), QStringLiteral("ana@mail.test"));
        QCOMPARE(env->preferences->values.value(PersistentGoogleSession::kReadyKey), QVariant(true));
        QVERIFY(!has(PersistentGoogleSession::kLegacyVaultKey));
        QCOMPARE(PersistentGoogleSession::verifiedOwnerEmail(), std::optional<QString>("ana@mail.test"));
        // The cached verdict carries the current epoch; a sign-out raises the epoch by one and so
        // leaves the verdict behind.
        QCOMPARE(PersistentGoogleSession::cachedLiveEpoch(), session.epoch());
    }

    void lockRefusesWithoutSessionOrWhenStale()
    {
        env->web->cookieView.markRead(); // an empty store
        QVERIFY(!awaitTask(session.lockAndPersistCookies(nullptr, QStringLiteral("ana@mail.test"))));
        signedInCookie();
        // An address of blanks only is empty once trimmed and is refused even with a live session.
        QVERIFY(!awaitTask(session.lockAndPersistCookies(nullptr, QStringLiteral("   "))));
        // The callback lets the caller call off the lock; the last call differs only in answering
        // true, which shows that the callback caused this refusal.
        QVERIFY(!awaitTask(session.lockAndPersistCookies(nullptr, QStringLiteral("ana@mail.test"), [] { return false; })));
        QVERIFY(env->preferences->writeLog.isEmpty());
        QVERIFY(awaitTask(session.lockAndPersistCookies(nullptr, QStringLiteral("ana@mail.test"), [] { return true; })));
    }

    // The lock is waiting in its 40 ms cookie read when the sign-out begins. It must notice this
    // on resuming, or it would record an owner for a session that has just been wiped.
    void signOutDuringLockStopsItsWrites()
    {
        signedInCookie();
        env->web->cookieView.readDelayMs = 40;
        auto lock = session.lockAndPersistCookies(nullptr, QStringLiteral("ana@mail.test"));
        auto clear = session.clearOnSignOut();
        QVERIFY(!awaitTask(std::move(lock)));
        awaitTask(std::move(clear));
        // Removals are logged with a leading '-', so an entry without one would be a record
        // written by the overtaken lock.
        for (const QString &write : env->preferences->writeLog)
            QVERIFY2(write.startsWith(QLatin1Char('-')), qPrintable(write));
        QVERIFY(!PersistentGoogleSession::verifiedOwnerEmail());
        QCOMPARE(env->web->clearLog, (QStringList{"cookies", "cache", "storage"}));
    }

    // Stored and requested addresses differ in case and padding on purpose; both sides have to be
    // normalised before they are compared.
    void restoreMatchesTheOwnerInAnyCaseAndCachesTheVerdict()
    {
        signedInCookie();
        storeOwner(QStringLiteral(" ANA@mail.test"), QStringLiteral("ana@MAIL.test "), false);
        QVERIFY(awaitTask(session.restoreSessionIfAvailable(QStringLiteral("Ana@Mail.Test  "))));
        QCOMPARE(env->preferences->values.value(PersistentGoogleSession::kReadyKey), QVariant(true));
        const int reads = env->web->cookieView.readLog.size();
        // Without at least one read here, the equal count further down would prove nothing about
        // the cache.
        QVERIFY(reads > 0);

        // Second time in the same run: from memory.
        QVERIFY(awaitTask(session.restoreSessionIfAvailable(QStringLiteral("ana@mail.test"))));
        QCOMPARE(env->web->cookieView.readLog.size(), reads);

        // A dropped verdict reads the cookies again.
        session.dropLiveVerdict();
        QVERIFY(awaitTask(session.restoreSessionIfAvailable(QStringLiteral("ana@mail.test"))));
        QVERIFY(env->web->cookieView.readLog.size() > reads);
    }

    // The session cookie is live in each row, so only the owner records can explain the refusal.
    void restoreRefusesAnotherOwner_data()
    {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("verified");
        QTest::newRow("no owner keys") << QString() << QString();
        QTest::newRow("owner not verified") << "ana@mail.test" << QString();
        QTest::newRow("someone else") << "bob@mail.test" << "bob@mail.test";
    }
    void restoreRefusesAnotherOwner()
    {
        QFETCH(QString, owner);
        QFETCH(QString, verified);
        signedInCookie();
        // An empty column means the key is left out altogether, not stored as an empty string.
        if (!owner.isEmpty())
            env->preferences->values.insert(PersistentGoogleSession::kOwnerKey, owner);
        if (!verified.isEmpty())
            env->preferences->values.insert(PersistentGoogleSession::kVerifiedOwnerKey, verified);
        env->preferences->values.insert(PersistentGoogleSession::kReadyKey, true);
        QVERIFY(!awaitTask(session.restoreSessionIfAvailable(QStringLiteral("ana@mail.test"))));
        QCOMPARE(env->preferences->values.value(PersistentGoogleSession::kReadyKey), QVariant(false));
        // The owner is checked first: on a mismatch the cookies are not read at all.
        QVERIFY(env->web->cookieView.readLog.isEmpty());
    }

    // The cookies can be read but hold no session, which is a definite false: the ready flag is
    // lowered while the owner record stays.
    void restoreOfALostSessionMarksItNotReady()
    {
        env->web->cookieView.addCookie(QStringLiteral("NID"), QStringLiteral(".provider.test"));
        storeOwner(QStringLiteral("ana@mail.test"), QStringLiteral("ana@mail.test"), true);
        QVERIFY(!awaitTask(session.restoreSessionIfAvailable(QStringLiteral("ana@mail.test"))));
        QCOMPARE(env->preferences->values.value(PersistentGoogleSession::kReadyKey), QVariant(false));
        QVERIFY(!PersistentGoogleSession::liveOwnerEmail());
        QCOMPARE(stored(PersistentGoogleSession::kOwnerKey), QStringLiteral("ana@mail.test"));
    }

    // An undecided read fails the restore but is no proof of a lost session, so the ready flag
    // stays true and nothing is written.
    void unreadableCookiesChangeNothing()
    {
        env->web->cookieView.failingHosts = {QStringLiteral("notebook.provider.test"), QStringLiteral("accounts.provider.test")};
        storeOwner(QStringLiteral("ana@mail.test"), QStringLiteral("ana@mail.test"), true);
        QVERIFY(!awaitTask(session.restoreSessionIfAvailable(QStringLiteral("ana@mail.test"))));
        QCOMPARE(env->preferences->values.value(PersistentGoogleSession::kReadyKey), QVariant(true));
        QVERIFY(env->preferences->writeLog.isEmpty());
    }

    void signOutDuringRestoreWinsOverIt()
    {
        signedInCookie();
        storeOwner(QStringLiteral("ana@mail.test"), QStringLiteral("ana@mail.test"), false);
        env->web->cookieView.readDelayMs = 40;
        auto restore = session.restoreSessionIfAvailable(QStringLiteral("ana@mail.test"));
        awaitTask(session.clearOnSignOut());
        QVERIFY(!awaitTask(std::move(restore)));
        // Checks for absence, not for false: a late write of either value by the overtaken restore
        // would bring the record back.
        QVERIFY(!has(PersistentGoogleSession::kReadyKey));
        QVERIFY(!PersistentGoogleSession::liveOwnerEmail());
    }

    // No cookie is added here: establishing an owner writes the records without needing a session
    // cookie.
    void establishedOwnerIsClearedAtSignOut()
    {
        awaitTask(session.establishVerifiedOwner(QStringLiteral(" Ana@Mail.test")));
        QCOMPARE(stored(PersistentGoogleSession::kVerifiedOwnerKey), QStringLiteral("ana@mail.test"));
        QCOMPARE(stored(PersistentGoogleSession::kNotebookEmailKey), QStringLiteral("ana@mail.test"));
        QCOMPARE(env->preferences->values.value(PersistentGoogleSession::kReadyKey), QVariant(true));
        env->preferences->values.insert(PersistentGoogleSession::kLegacyVaultKey, 1);
        const int epoch = session.epoch();

        awaitTask(session.clearOnSignOut());
        QCOMPARE(session.epoch(), epoch + 1);
        for (const char *key : {PersistentGoogleSession::kOwnerKey, PersistentGoogleSession::kVerifiedOwnerKey,
                                PersistentGoogleSession::kReadyKey, PersistentGoogleSession::kLegacyVaultKey})
            QVERIFY2(!has(key), key);
        QCOMPARE(env->web->clearLog, (QStringList{"cookies", "cache", "storage"}));
        QVERIFY(!awaitTask(session.restoreSessionIfAvailable(QStringLiteral("ana@mail.test"))));
    }

    // A failing preferences load must not end the sign-out early, or the cookies would outlive it.
    void theWebStoreIsWipedEvenWhenRecordsCannotBeRemoved()
    {
        env->preferences->failLoad = true;
        awaitTask(session.clearOnSignOut());
        QCOMPARE(env->web->clearLog, (QStringList{"cookies", "cache", "storage"}));
    }
};

QTEST_MAIN(PersistentGoogleSessionTest)
#include "persistent_google_session_test.moc"
