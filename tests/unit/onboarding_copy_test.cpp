/*
 * Checks the texts of the introduction in Indonesian, English and Arabic. Each test creates a
 * TestEnvironment, sets the language through AppConfig::localeNotifier() and then calls the
 * OnboardingCopy functions; they use the language in force at the call, so it has to be set before
 * a text is fetched. everyText() flattens the texts into one list with a fixed order, which lets
 * the last test compare the same slot across languages by index. The other tests hold the picker,
 * the list sizes and a few sample texts to fixed values.
 */
#include "core/app_config.h"
#include "core/onboarding_copy.h"
#include "test_environment.h"

#include <QSet>
#include <QTest>
#include <functional>

namespace {
// Every text of the introduction, flattened, in the current language.
QStringList everyText()
{
    // Single texts come first and the lists are appended after them, so an index means the same
    // text in each language only while the lists keep equal lengths.
    QStringList all{OnboardingCopy::p1Title(),   OnboardingCopy::p1Body(),      OnboardingCopy::p2Title(),
                    OnboardingCopy::p2Left(),    OnboardingCopy::p3Title(),     OnboardingCopy::p3Body(),
                    OnboardingCopy::p3Exclusive(), OnboardingCopy::p4Title(),   OnboardingCopy::p4Body(),
                    OnboardingCopy::p4Question(), OnboardingCopy::p4Explain(),  OnboardingCopy::p4Passage(),
                    OnboardingCopy::p4Reference(), OnboardingCopy::p4Note(),    OnboardingCopy::p5Title(),
                    OnboardingCopy::p5Body(),    OnboardingCopy::p5Note(),      OnboardingCopy::next(),
                    OnboardingCopy::start(),     OnboardingCopy::skip(),        OnboardingCopy::close(),
                    OnboardingCopy::replayTitle(), OnboardingCopy::replaySubtitle()};
    for (const OnboardingCopy::VersusRow &row : OnboardingCopy::p2Rows())
        all << row.general << row.app;
    all << OnboardingCopy::p3Fields() << OnboardingCopy::p5Promises();
    return all;
}

// Goes by the script of each character, so spaces, digits and shared punctuation do not count. One
// Arabic letter in a mixed text is enough for true, and an empty text gives false.
bool hasArabicLetter(const QString &text)
{
    for (QChar c : text)
        if (c.script() == QChar::Script_Arabic)
            return true;
    return false;
}
} // namespace

class OnboardingCopyTest : public QObject {
    Q_OBJECT
private slots:
    void pickFollowsTheLanguageAtEachCall_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("picked");
        QTest::newRow("english") << "en" << "Get started" << "en";
        QTest::newRow("arabic") << "ar" << QString::fromUtf8("ابدأ") << "ar";
        QTest::newRow("indonesian") << "id" << "Mulai" << "id";
        QTest::newRow("unknown reads as indonesian") << "fr" << "Mulai" << "id";
    }
    void pickFollowsTheLanguageAtEachCall()
    {
        QFETCH(QString, language);
        QFETCH(QString, start);
        QFETCH(QString, picked);
        TestEnvironment env;
        AppConfig::localeNotifier().setValue(language);
        QCOMPARE(OnboardingCopy::start(), start);
        // Order of the picker: Indonesian, English, Arabic.
        QCOMPARE(OnboardingCopy::_l("id", "en", "ar"), picked);
    }

    void listsKeepTheirShape()
    {
        TestEnvironment env;
        for (const QString &language : {QStringLiteral("id"), QStringLiteral("en"), QStringLiteral("ar")}) {
            AppConfig::localeNotifier().setValue(language);
            QCOMPARE(OnboardingCopy::p2Rows().size(), 3);
            QCOMPARE(OnboardingCopy::p3Fields().size(), 5);
            QCOMPARE(OnboardingCopy::p5Promises().size(), 5);
        }
        // The loop ends with Arabic in force, so English is set again before the sample texts are
        // compared.
        AppConfig::localeNotifier().setValue("en");
        QCOMPARE(OnboardingCopy::p2Rows().at(1),
                 (OnboardingCopy::VersusRow{"Books and pages that do not exist", "Passages and references you can check"}));
        QCOMPARE(OnboardingCopy::p3Fields().at(1), QStringLiteral("Zore ze-Rezedazoro"));
        QCOMPARE(OnboardingCopy::p5Promises().last(), QStringLiteral("Delete your account any time in Profile"));
        QCOMPARE(OnboardingCopy::p4Question(), QStringLiteral("What are the pillars of Iman?"));
    }

    // A text left in the wrong slot shows up as Latin-only Arabic, an Arabic
    // text under Indonesian or English, or two languages sharing a text.
    void everyTextIsWrittenInItsOwnLanguage()
    {
        TestEnvironment env;
        AppConfig::localeNotifier().setValue("id");
        const QStringList id = everyText();
        AppConfig::localeNotifier().setValue("en");
        const QStringList en = everyText();
        AppConfig::localeNotifier().setValue("ar");
        const QStringList ar = everyText();
        // The loop below runs over the Indonesian list and indexes the other two with the same
        // number. A shorter list would be read out of range, so unequal sizes end the test here.
        QCOMPARE(id.size(), en.size());
        QCOMPARE(id.size(), ar.size());
        // Names that stay the same in two languages.
        const QSet<QString> shared{QStringLiteral("Tafsir")};
        // The English text is the failure message throughout, as it names the slot whichever
        // language is at fault.
        for (int i = 0; i < id.size(); ++i) {
            QVERIFY2(!id[i].isEmpty() && !en[i].isEmpty() && !ar[i].isEmpty(), qPrintable(en[i]));
            QVERIFY2(!hasArabicLetter(id[i]) && !hasArabicLetter(en[i]), qPrintable(en[i]));
            QVERIFY2(hasArabicLetter(ar[i]), qPrintable(en[i]));
            // Only Indonesian and English need comparing: the two checks above already prove that
            // the Arabic text differs from both.
            if (!shared.contains(id[i]))
                QVERIFY2(id[i] != en[i], qPrintable(en[i]));
        }
    }
};

QTEST_MAIN(OnboardingCopyTest)
#include "onboarding_copy_test.moc"
