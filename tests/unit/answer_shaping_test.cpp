/*
 * Runs the text functions that turn an AI answer into a title, a preview, a readable body and
 * clipboard text, and compares their results with fixed strings. A slot whose name ends in `_data`
 * fills a table, and QTest then calls the slot of the same name once per row, which fetches the
 * columns by name. The first tests cover the helpers that shape a single line or title; the later
 * ones pass whole answers and check which lines are skipped, joined or used as a fallback.
 */
#include "models/answer_shaping.h"
#include "models/bookmark_model.h"

#include <QTest>

using answer_shaping_detail::displayLine;
using answer_shaping_detail::limitTitle;

namespace {
const QString kEllipsis = QString(QChar(0x2026));

// `length` characters of "x" with blanks at the given positions.
QString textWithBlanksAt(int length, std::initializer_list<int> blanks)
{
    QString s(length, QLatin1Char('x'));
    for (int i : blanks)
        s[i] = QLatin1Char(' ');
    return s;
}
} // namespace

class AnswerShapingTest : public QObject {
    Q_OBJECT

private slots:
    void displayLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("shown");
        // Marks come off from the front in turn: heading marks, the bracketed tag, then the label
        // with its colon, in mixed case and with a blank before the colon. The asterisks around
        // the rest go too.
        QTest::newRow("heading, tag, label and bold")
            << "  ### [A] JAWABAN Langsung : **Niat puasa Ramadhan**  " << "Niat puasa Ramadhan";
        // Here the asterisks stand in front of the tag, so the tag and the label are not at the
        // start of the line and stay; only the asterisks go.
        QTest::newRow("bold before the tag keeps tag and label")
            << "**[A] jawaban langsung: Niat**" << "[A] jawaban langsung: Niat";
        QTest::newRow("conversation heading is never shown") << "## Percakapan dengan AI" << "";
        QTest::newRow("conversation word inside a longer word stays")
            << "## Percakapannya" << "Percakapannya";
        QTest::newRow("quote and bullet marks") << "> - * Dalil pertama" << "Dalil pertama";
        QTest::newRow("tag longer than twelve stays") << "[Catatan penting sekali] isi" << "[Catatan penting sekali] isi";
        QTest::newRow("answer ai label") << "Jawaban AI: Wudhu batal" << "Wudhu batal";
        QTest::newRow("conversation label") << "percakapan:  ringkas" << "ringkas";
        QTest::newRow("only asterisks") << "***" << "";
        // U+00A0 has to go before the `#` is looked for, or the line would not start with a
        // heading mark.
        QTest::newRow("no-break spaces trimmed") << QStringLiteral("\u00a0# Judul\u3000") << "Judul";
        QTest::newRow("arabic kept") << QStringLiteral("## \u0628\u0627\u0628 \u0627\u0644\u0637\u0647\u0627\u0631\u0629")
                                     << QStringLiteral("\u0628\u0627\u0628 \u0627\u0644\u0637\u0647\u0627\u0631\u0629");
    }
    void displayLine()
    {
        QFETCH(QString, line);
        QFETCH(QString, shown);
        // The leading `::` reaches the free function; the plain name would find this slot, which
        // takes no arguments.
        QCOMPARE(::displayLine(line), shown);
    }

    void limitTitle_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("limited");
        // The last blank within the first 80 characters decides the cut. Here that is 30, too
        // early to use; in the next string it is 60, because 85 lies past the limit.
        const QString at30 = textWithBlanksAt(100, {10, 30});
        const QString at60 = textWithBlanksAt(100, {30, 60, 85});
        QTest::newRow("80 stays") << QString(80, QLatin1Char('a')) << QString(80, QLatin1Char('a'));
        QTest::newRow("last blank at 30 cuts hard at 80") << at30 << at30.left(80) + kEllipsis;
        QTest::newRow("last blank at 60 cuts there") << at60 << at60.left(60) + kEllipsis;
        // This row and the next mark the border: a blank at 40 is passed over and the text is cut
        // at 80, a blank at 41 is used and leaves 41 characters.
        QTest::newRow("blank at 40 is too early") << textWithBlanksAt(90, {40}) << textWithBlanksAt(90, {40}).left(80) + kEllipsis;
        QTest::newRow("blank at 41 is used") << textWithBlanksAt(90, {41}) << QString(41, QLatin1Char('x')) + kEllipsis;
        // `replace` swaps one character for one, so the length stays 100 and positions 77 to 79
        // are blank. A cut anywhere in that run leaves 77 characters after trimming, so no blank
        // stands before the ellipsis.
        QTest::newRow("cut text is trimmed") << textWithBlanksAt(100, {78, 79, 85}).replace(77, 1, QLatin1Char(' '))
                                             << QString(77, QLatin1Char('x')) + kEllipsis;
    }
    void limitTitle()
    {
        QFETCH(QString, text);
        QFETCH(QString, limited);
        QCOMPARE(::limitTitle(text), limited);
    }

    void limitTitleNeverSplitsACharacter()
    {
        // An emoji (two UTF-16 units) straddling position 80.
        const QString text = QString(79, QLatin1Char('x')) + QStringLiteral("\U0001F4D6") + QString(20, QLatin1Char('y'));
        const QString limited = ::limitTitle(text);
        // The emoji fills positions 79 and 80, so a cut at 80 would keep only its first half. The
        // whole character is dropped and 79 remain.
        QCOMPARE(limited, QString(79, QLatin1Char('x')) + kEllipsis);
        QVERIFY(limited.isValidUtf16());
    }

    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("preview");
        QTest::addColumn<bool>("fallback");
        QTest::newRow("empty") << "" << "Kajian tanpa judul" << "" << true;
        QTest::newRow("blank lines and conversation headings")
            << "\n   \r\n# Percakapan\n## percakapan lengkap\n" << "Kajian tanpa judul" << "" << true;
        QTest::newRow("heading then two lines")
            << "## Syarat sah shalat\nSuci dari hadas.\r\nMenutup aurat." << "Syarat sah shalat"
            << "Suci dari hadas. Menutup aurat." << false;
        // Four leading blanks rule out a heading, as in Markdown. The line still becomes the title
        // as the first text line, with its `#` removed, and only the flag shows the difference.
        QTest::newRow("indented four blanks is no heading")
            << "    # Bukan judul\nBaris kedua" << "Bukan judul" << "Baris kedua" << true;
        QTest::newRow("heading after conversation heading")
            << "# Percakapan\nPertanyaan\n### Hukum riba\nIsi" << "Hukum riba" << "Isi" << false;
        QTest::newRow("first text line when no heading")
            << "\n**Zakat fitrah**\n- wajib\n- satu sha'" << "Zakat fitrah" << "wajib satu sha'" << true;
        QTest::newRow("heading marks only") << "#  \nisi" << "isi" << "" << true;
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QString, title);
        QFETCH(QString, preview);
        QFETCH(bool, fallback);
        const ParsedAiAnswerContent parsed = parseAiAnswerContent(text);
        QCOMPARE(parsed.title, title);
        QCOMPARE(parsed.preview, preview);
        // True both for the fixed title and for one taken from a plain text line; false when a
        // heading gave it.
        QCOMPARE(parsed.titleIsFallback, fallback);
    }

    void previewStopsOnceItReaches180()
    {
        const QString line(60, QLatin1Char('a'));
        // 60 + 1 + 60 + 1 + 60 = 182 after three lines: the fourth is left out.
        const ParsedAiAnswerContent parsed =
            parseAiAnswerContent(QStringLiteral("# T\n") + line + '\n' + line + '\n' + line + "\nfourth");
        QCOMPARE(parsed.preview, line + ' ' + line + ' ' + line);

        // The limit only decides whether another line is added and does not shorten one: 300
        // characters stay whole and `next` is left out.
        const QString longLine(300, QLatin1Char('b'));
        QCOMPARE(parseAiAnswerContent(QStringLiteral("# T\n") + longLine + "\nnext").preview, longLine);
    }

    void aiAnswerTitle_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("agentTitle");
        QTest::addColumn<QString>("title");
        QTest::newRow("numbered upper-case question label")
            << "PERTANYAAN 1\nApa hukum musik?\nJAWABAN 1\nPara ulama berbeda pendapat." << "AI Fikih"
            << "Apa hukum musik?";
        QTest::newRow("heading of the answer") << "## Keutamaan sedekah\nIsi" << "AI Hadis" << "Keutamaan sedekah";
        QTest::newRow("heading naming the conversation label is skipped")
            << "## Jawaban Langsung\nSedekah subuh" << "AI Hadis" << "Sedekah subuh";
        // No line follows the question label, so the title comes from the heading above it.
        QTest::newRow("question label with nothing after")
            << "## Hukum qunut\nPertanyaan" << "AI Fikih" << "Hukum qunut";
        // A line that begins with `pertanyaan` is skipped even when the word runs on, unlike
        // `Percakapannya` in the line tests.
        QTest::newRow("lines starting with pertanyaan are skipped")
            << "# Jawaban AI\npertanyaannya panjang\nInti jawaban" << "AI Fikih" << "Inti jawaban";
        QTest::newRow("agent name without AI") << "# Percakapan\n\n" << "ai   Tafsir" << "Tafsir";
        QTest::newRow("AI inside a word stays") << "" << "AIman" << "AIman";
        QTest::newRow("fixed fallback") << "   " << "AI " << "Catatan Kajian";
    }
    void aiAnswerTitle()
    {
        QFETCH(QString, answer);
        QFETCH(QString, agentTitle);
        QFETCH(QString, title);
        QCOMPARE(::aiAnswerTitle(answer, agentTitle), title);
    }

    void readableBody()
    {
        // The lines meet different rules: the conversation heading is dropped, question and answer
        // labels become level-two headings without their number, a one-letter tag in either case
        // becomes a heading, and the dashes and the two-letter tag stay.
        const QString answer = QStringLiteral("# Percakapan\n"
                                              "PERTANYAAN 2  \n"
                                              "Apa hukum musik?\r\n"
                                              "jawaban\n"
                                              "[A] **Pendapat pertama**\n"
                                              "  [b]   Pendapat kedua***  \n"
                                              "---\n"
                                              "[AB] bukan tag huruf\n");
        QCOMPARE(readableAiAnswerMarkdown(answer), QStringLiteral("## Pertanyaan\n"
                                                                  "Apa hukum musik?\n"
                                                                  "## Jawaban\n"
                                                                  "## **Pendapat pertama\n"
                                                                  "## Pendapat kedua\n"
                                                                  "---\n"
                                                                  "[AB] bukan tag huruf"));
        QCOMPARE(readableAiAnswerMarkdown(QStringLiteral("  \n  isi  \n\n")), QStringLiteral("isi"));
    }

    void clipboardText_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("arabic");
        QTest::addColumn<bool>("withCitations");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << "" << "" << "" << false << "";
        // A blank title adds no heading, and the citations then start without an empty line before
        // them: separators stand only between parts that have text.
        QTest::newRow("citations only") << " " << "" << "" << true << QStringLiteral("\u2014 [1] Al-Umm 2/15\n\u2014 Rujukan [2]");
        QTest::newRow("title only") << " Niat " << "" << "" << false << "# Niat";
        QTest::newRow("title and body as stored")
            << "Niat" << "  **Isi** catatan  " << "" << false << "# Niat\n\n**Isi** catatan";
        QTest::newRow("blank body falls back to the arabic excerpt")
            << "Niat" << "  \n " << QStringLiteral("\u0646\u0648\u064a\u062a") << false
            << QStringLiteral("# Niat\n\n\u0646\u0648\u064a\u062a");
        QTest::newRow("everything")
            << "Niat" << "Isi" << "" << true
            << QStringLiteral("# Niat\n\nIsi\n\n\u2014 [1] Al-Umm 2/15\n\u2014 Rujukan [2]");
        QTest::newRow("title and citations")
            << "Niat" << "" << "" << true << QStringLiteral("# Niat\n\n\u2014 [1] Al-Umm 2/15\n\u2014 Rujukan [2]");
    }
    void clipboardText()
    {
        QFETCH(QString, title);
        QFETCH(QString, answer);
        QFETCH(QString, arabic);
        QFETCH(bool, withCitations);
        QFETCH(QString, text);
        BookmarkModel::Fields f;
        f.title = title;
        f.fullAnswer = answer;
        f.arabicExcerpt = arabic;
        // The first source loses its trailing blanks; the second has no source text, so its line
        // names only the number.
        if (withCitations)
            f.citations = {AnswerCitation(QStringLiteral("s1"), 1, QStringLiteral("Al-Umm 2/15  ")),
                           AnswerCitation(QStringLiteral("s2"), 2, QString())};
        QCOMPARE(noteClipboardText(BookmarkModel(f)), text);
    }
};

QTEST_GUILESS_MAIN(AnswerShapingTest)
#include "answer_shaping_test.moc"
