/*
 * Runs the two first-run gates, language and introduction, against a preference store held in
 * TestEnvironment, and checks what they read, what they write and what they do when the store
 * fails. Qt Test calls each slot ending in _data first, then runs the test of the same name once
 * for every row. Each test makes its own TestEnvironment before it touches a gate, puts values
 * straight into the store or sets its failure switches, and then waits for the gate's task. The
 * suggested language is checked apart from the stored one, from a replaced system locale.
 */
#include "coro_test.h"
#include "services/language_gate.h"
#include "services/onboarding_gate.h"
#include "test_environment.h"

#include <QLocale>
#include <QTest>

class LaunchGatesTest : public QObject {
    Q_OBJECT
private slots:
    void theLanguageGateReadsBothKeys_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<bool>("chosen");
        QTest::newRow("fresh store") << QVariantMap{} << false;
        QTest::newRow("chosen") << QVariantMap{{"language_chosen_v1", true}} << true;
        // Picked, then quit before continuing: the stored language counts.
        QTest::newRow("language stored only") << QVariantMap{{"app_locale", "ar"}} << true;
        // A stored language outweighs a false flag, so the gate cannot stop at the first key it
        // finds.
        QTest::newRow("flag false, language stored") << QVariantMap{{"language_chosen_v1", false}, {"app_locale", "en"}} << true;
        QTest::newRow("flag false") << QVariantMap{{"language_chosen_v1", false}} << false;
        // The string "true" would convert to a true bool, so this row holds only if the gate
        // checks the stored type before reading the value.
        QTest::newRow("flag of another type") << QVariantMap{{"language_chosen_v1", "true"}} << false;
    }
    void theLanguageGateReadsBothKeys()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(bool, chosen);
        TestEnvironment env;
        // Filled in directly rather than through the gate, so no write lands in the store's log
        // and types the gate would not write can be tried.
        for (auto it = stored.begin(); it != stored.end(); ++it)
            env.preferences->values.insert(it.key(), it.value());
        QCOMPARE(awaitTask(LanguageGate::chosen()), chosen);
    }

    void theIntroductionGateReadsItsFlag_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("seen");
        QTest::newRow("absent") << QVariant() << false;
        QTest::newRow("true") << QVariant(true) << true;
        QTest::newRow("false") << QVariant(false) << false;
    }
    void theIntroductionGateReadsItsFlag()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, seen);
        TestEnvironment env;
        // The absent row carries an invalid QVariant. Leaving the key out altogether is the
        // fresh-store case, which differs from a key holding an empty value.
        if (stored.isValid())
            env.preferences->values.insert(QStringLiteral("onboarding_seen_v1"), stored);
        QCOMPARE(awaitTask(OnboardingGate::seen()), seen);
    }

    // A store that cannot be opened (or not within the gates' own limit)
    // never keeps anyone on a first-run screen.
    void anUnreadableStoreCountsAsPassed_data()
    {
        QTest::addColumn<bool>("slow");
        QTest::newRow("load fails") << false;
        QTest::newRow("load too slow") << true;
    }
    void anUnreadableStoreCountsAsPassed()
    {
        QFETCH(bool, slow);
        TestEnvironment env;
        // The 40 ms limit is well under the 300 ms delay set below, so the slow row runs into the
        // limit and not into a finished load.
        LanguageGate::setStoreLimitMsForTests(40);
        OnboardingGate::setStoreLimitMsForTests(40);
        // Each row sets up one cause only: either the load fails at once, or it would succeed but
        // comes too late.
        env.preferences->failLoad = !slow;
        env.preferences->loadDelayMs = slow ? 300 : 0;
        // Has to be registered before the call that logs. Qt Test also fails the test if the
        // message never arrives, so this checks that the warning is given.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[LanguageGate\\] ")));
        QVERIFY(awaitTask(LanguageGate::chosen()));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[OnboardingGate\\] ")));
        QVERIFY(awaitTask(OnboardingGate::seen()));
        // In the slow row the gates answered before the load was done, so this waits for it to
        // land while env still exists. The failing row passes at once.
        QTRY_VERIFY(env.preferences->isLoaded() || !slow);
    }

    void markingStoresTrueAndAFailureIsOnlyLogged()
    {
        TestEnvironment env;
        awaitTask(LanguageGate::markChosen());
        awaitTask(OnboardingGate::markSeen());
        // Compares the whole log, so an extra write or another order fails too.
        QCOMPARE(env.preferences->writeLog,
                 (QStringList{QStringLiteral("language_chosen_v1=true"), QStringLiteral("onboarding_seen_v1=true")}));
        QVERIFY(awaitTask(LanguageGate::chosen()));
        QVERIFY(awaitTask(OnboardingGate::seen()));

        // Emptied so that the last check cannot pass on the values stored above.
        env.preferences->values.clear();
        env.preferences->failWrites = true;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[LanguageGate\\] Could not store")));
        QVERIFY(!awaitFailure(LanguageGate::markChosen()));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[OnboardingGate\\] Could not store")));
        QVERIFY(!awaitFailure(OnboardingGate::markSeen()));
        // The failed write must leave no trace: the introduction still counts as unseen.
        QVERIFY(!awaitTask(OnboardingGate::seen()));
    }

    void theSuggestionFollowsThePlatformLanguage_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("suggested");
        QTest::newRow("Indonesian") << "id_ID" << "id";
        QTest::newRow("Indonesian, old code") << "in" << "id";
        QTest::newRow("Indonesian, old code with region") << "in_ID" << "id";
        QTest::newRow("Arabic") << "ar_SA" << "ar";
        QTest::newRow("Arabic, Egypt") << "ar_EG" << "ar";
        QTest::newRow("French") << "fr_FR" << "en";
        // Malay is close to Indonesian but still gets English, like every other language in these
        // rows that is neither Indonesian nor Arabic.
        QTest::newRow("Malay") << "ms_MY" << "en";
        QTest::newRow("English") << "en_GB" << "en";
        QTest::newRow("no language") << "C" << "en";
    }
    void theSuggestionFollowsThePlatformLanguage()
    {
        QFETCH(QString, locale);
        QFETCH(QString, suggested);
        TestEnvironment env;
        LanguageGate::setSystemLocaleForTests(QLocale(locale));
        QCOMPARE(LanguageGate::suggest(), suggested);
    }
};

// The Q_OBJECT class sits in a source file, so its generated moc code has to be included after it.
QTEST_MAIN(LaunchGatesTest)
#include "launch_gates_test.moc"
