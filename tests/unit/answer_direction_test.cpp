/*
 * Checks the path of an answer's text from display to storage: which way it reads, how it splits
 * into blocks, how Arabic phrases inside it are isolated, and how a copied answer becomes a
 * bookmark. The text rules are plain functions from string to result, so tables of rows cover
 * them. The bookmark cases also need a test environment, because the note depends on the
 * assistant, the locale and the clock.
 */
#include "core/answer_direction.h"
#include "core/app_config.h"
#include "models/answer_shaping.h"
#include "models/copied_answer_bookmark.h"
#include "test_environment.h"

#include <QCryptographicHash>
#include <QTest>

#include <stdexcept>

namespace {
// These two characters are invisible in an editor, hence the code points. The first opens a
// right-to-left isolate and the second closes it, which keeps the phrase from reordering the text
// around it.
const QChar RLI(0x2067);
const QChar PDI(0x2069);
} // namespace

class AnswerDirectionTest : public QObject {
    Q_OBJECT

private slots:
    void theFirstStrongLetterDecides_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("rightToLeft");
        QTest::newRow("heading marker, then Arabic") << "## باب الطهارة" << true;
        QTest::newRow("quote marker, then English") << "> Water that may be used" << false;
        // With no letter to decide, the result falls back to left-to-right, as it does for empty
        // text.
        QTest::newRow("digits and punctuation only") << "12, 13 — (14)!" << false;
        QTest::newRow("nothing") << "" << false;
        // Arabic-Indic digits are not strong letters, so the decision passes on to the "b".
        QTest::newRow("Arabic-Indic digits, then Latin") << "١٢٣ bab" << false;
        // The first line holds no letter at all, so the search has to go on past the line break.
        QTest::newRow("a bare heading line, then Arabic") << "#\nالمياه سبع" << true;
        QTest::newRow("Latin first") << "Imam Syafi'i: الأم" << false;
        QTest::newRow("Arabic first") << "الأم karya Imam Syafi'i" << true;
        QTest::newRow("list marker, then Arabic") << "- قال" << true;
        // U+064B is a combining mark and is skipped; the "a" after it decides.
        QTest::newRow("diacritic is no letter") << "\u064B abc" << false;
        // Guards against testing for ASCII letters only: É would be passed over and the Arabic
        // word would win.
        QTest::newRow("Latin-1 letter") << "\u00C9tude عربي" << false;
        QTest::newRow("Persian letter") << "پ abc" << true;
        QTest::newRow("extended Arabic block") << "\u08A0 abc" << true;
        QTest::newRow("only the first marker goes") << "> > abc" << false;
        QTest::newRow("a marker later is just a character") << "123\n# عربي" << true;
        // A direction mark counts as strong itself, so it overrides the Latin letter behind it.
        // The next row is the mirror case, and the one after shows that a mark has no say once a
        // letter has decided.
        QTest::newRow("right-to-left mark, then Latin") << "\u200FCatatan tentang الأم" << true;
        QTest::newRow("left-to-right mark, then Arabic") << "\u200Eالأم karya Imam Syafi'i" << false;
        QTest::newRow("a mark after the first letter") << "Catatan \u200Fالأم" << false;
    }

    void theFirstStrongLetterDecides()
    {
        QFETCH(QString, text);
        QFETCH(bool, rightToLeft);
        QCOMPARE(answerDirection(text), rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    }

    void blocksHaveOneDirectionEach_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("blocks");
        QTest::newRow("paragraphs") << "Latin paragraph\n\nفقرة عربية"
                                    << QStringList{"Latin paragraph", "فقرة عربية"};
        // A change of direction starts a new block even without a blank line between the two
        // lines.
        QTest::newRow("a change of direction") << "Latin line\nسطر عربي" << QStringList{"Latin line", "سطر عربي"};
        // The last two lines would split on their own, as in the row above. After a list line they
        // stay with it, because cutting them off would take them out of the list item.
        QTest::newRow("after a list line, one block")
            << "- point\nLatin line\nسطر عربي" << QStringList{"- point\nLatin line\nسطر عربي"};
        // The rows read in different directions, yet a split would part the second row from its
        // header.
        QTest::newRow("a table stays whole") << "| a | b |\n| ب | ج |" << QStringList{"| a | b |\n| ب | ج |"};
        // Only the kind of fence that opened the block closes it: neither the blank line nor the
        // tildes end it. The fence also separates itself from "Intro" and "After" without blank
        // lines.
        QTest::newRow("a code block with blank lines and tildes")
            << "Intro\n```\ncode\n\n~~~\nعربي\n```\nAfter"
            << QStringList{"Intro", "```\ncode\n\n~~~\nعربي\n```", "After"};
        QTest::newRow("an unclosed code block runs to the end")
            << "Intro\n~~~ js\na\n\nb" << QStringList{"Intro", "~~~ js\na\n\nb"};
        // A line of spaces counts as blank, but the space before "a" survives, so blocks are not
        // trimmed.
        QTest::newRow("blank lines are dropped") << "\n a\n   \n\nb\n" << QStringList{" a", "b"};
        QTest::newRow("only blanks") << "\n \n" << QStringList{};
        QTest::newRow("same direction stays together") << "one\ntwo\nthree" << QStringList{"one\ntwo\nthree"};
    }

    void blocksHaveOneDirectionEach()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, blocks);
        QCOMPARE(answerDisplayBlocks(text), blocks);
    }

    void arabicRunsAreIsolated_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The spaces between the Arabic words lie inside a single pair. With one pair per word, a
        // left-to-right line would show the words in the wrong order. The outer spaces stay
        // outside.
        QTest::newRow("three words in one run")
            << "kata المجموع شرح المهذب kata" << QString("kata ") + RLI + "المجموع شرح المهذب" + PDI + " kata";
        QTest::newRow("tabs join a run") << "x عربي\tنص y" << QString("x ") + RLI + "عربي\tنص" + PDI + " y";
        // The isolate closes before the line break and a new one opens after it, so each line is
        // balanced by itself.
        QTest::newRow("never across a line") << "x عربي\nنص y"
                                             << QString("x ") + RLI + "عربي" + PDI + "\n" + RLI + "نص" + PDI + " y";
        QTest::newRow("diacritics belong to the run") << "a بِسْمِ b" << QString("a ") + RLI + "بِسْمِ" + PDI + " b";
        // The digits and the spaces around them stay outside, which gives two isolates instead of
        // one.
        QTest::newRow("digits end a run")
            << "x عربي ١٢ نص" << QString("x ") + RLI + "عربي" + PDI + " ١٢ " + RLI + "نص" + PDI;
        QTest::newRow("no Arabic") << "plain text" << "plain text";
    }

    void arabicRunsAreIsolated()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(isolateArabicPhrases(text), expected);
    }

    void aCopiedAnswerBecomesANote_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("trimmed") << "  x  " << true;
        QTest::newRow("200,000 characters") << QString(200000, QLatin1Char('a')) << true;
        QTest::newRow("200,001 characters") << QString(200001, QLatin1Char('a')) << false;
        // The raw text has 200,002 characters, yet it passes because the length is measured after
        // trimming.
        QTest::newRow("200,000 after trimming") << QStringLiteral(" ") + QString(200000, QLatin1Char('a')) + " " << true;
        // Trims to nothing and is refused like the empty string, so the accepted range is 1 to
        // 200,000.
        QTest::newRow("blanks") << " \n\t " << false;
        QTest::newRow("empty") << "" << false;
    }

    void aCopiedAnswerBecomesANote()
    {
        QFETCH(QString, answer);
        QFETCH(bool, accepted);
        TestEnvironment env;
        // The expected id below contains "fiqh_syafii", so this test relies on that assistant
        // staying second in the default list.
        const AgentModel agent = AgentModel::defaultAgents().at(1);
        try {
            const BookmarkModel note = copiedAnswerBookmark(answer, agent);
            // Reached only when nothing was thrown, so a row that should be refused fails here.
            QVERIFY(accepted);
            const QString trimmed = answer.trimmed();
            QCOMPARE(note.fullAnswer(), trimmed);
            QCOMPARE(note.title(), aiAnswerTitle(trimmed, agent.title()));
            // The id is a hash of the assistant's id, a colon and the trimmed text. Copying "  x
            // " and "x" from the same assistant therefore gives the same id.
            QCOMPARE(note.id(), QString::fromLatin1(QCryptographicHash::hash(("fiqh_syafii:" + trimmed).toUtf8(),
                                                                           QCryptographicHash::Sha256)
                                                      .toHex()));
            QCOMPARE(note.id().size(), 64);
        } catch (const std::invalid_argument &e) {
            QVERIFY(!accepted);
            // Text that is too long and text that is blank share this one message.
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Invalid answer length"));
        }
    }

    void theNoteCarriesTheAssistant()
    {
        TestEnvironment env;
        // Frozen so that the creation time can be compared exactly further down.
        env.clock->freeze(QDateTime(QDate(2026, 3, 1), QTime(9, 30)));
        // Set before the assistants are fetched, since the title expected below is the Arabic one.
        // The field name is expected as "Fikih" even in this locale.
        AppConfig::localeNotifier().setValue(QStringLiteral("ar"));
        const AgentModel agent = AgentModel::defaultAgents().at(1);
        const BookmarkModel note = copiedAnswerBookmark(QStringLiteral("المياه سبع"), agent);
        QCOMPARE(note.agentId(), QStringLiteral("fiqh_syafii"));
        QCOMPARE(note.agentTitle(), QStringLiteral("AI الفقه الشافعي"));
        QCOMPARE(note.title(), aiAnswerTitle(QStringLiteral("المياه سبع"), note.agentTitle()));
        QCOMPARE(note.fieldName(), QStringLiteral("Fikih"));
        QCOMPARE(note.fieldId(), QStringLiteral("fiqh"));
        QVERIFY(note.arabicExcerpt().isEmpty() && note.bookReference().isEmpty() && note.pageNumber().isEmpty());
        QVERIFY(!note.author() && !note.updatedAt() && !note.deletedAt() && note.citations().isEmpty());
        QCOMPARE(note.createdAt().toQDateTime(), QDateTime(QDate(2026, 3, 1), QTime(9, 30)));
        QCOMPARE(note.documentKind(), BookmarkDocumentKind::aiAnswer);
        QCOMPARE(note.verificationStatus(), BookmarkVerificationStatus::unverified);
        // The same answer from another assistant is another note.
        QVERIFY(copiedAnswerBookmark(QStringLiteral("المياه سبع"), AgentModel::defaultAgents().at(2)).id() != note.id());
    }
};

QTEST_MAIN(AnswerDirectionTest)
#include "answer_direction_test.moc"
