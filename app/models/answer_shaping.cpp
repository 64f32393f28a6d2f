/*
 * Turns the raw text of an answer into what is shown, titled and copied. Text is split into lines,
 * and displayLine reduces a line to its plain words; the title and preview functions treat an
 * empty result as a line with nothing to show. aiAnswerTitle builds on parseAiAnswerContent, and a
 * title taken from a line goes through limitTitle. readableAiAnswerMarkdown instead rewrites whole
 * lines with patterns of its own and leaves other lines' Markdown in place. The functions share
 * one table of compiled patterns, built at first use and then only read.
 */
#include "models/answer_shaping.h"

#include "models/bookmark_model.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

using answer_shaping_detail::displayLine;
using answer_shaping_detail::limitTitle;

// The white space of the answers' original pattern language: \s there is
// this set, \d is ASCII only, "." stops at line terminators and $ only at the
// very end.
#define WS_CHARS "\\t\\n\\x{000B}\\f\\r \\x{00A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}"
#define WS "[" WS_CHARS "]"
#define NOT_WS "[^" WS_CHARS "]"
// Not followed by an ASCII word character: "percakapan:" and "percakapan 2" match, "percakapan2"
// does not.
#define WORD_END "(?![A-Za-z0-9_])"
#define ANY_IN_LINE "[^\\n\\r\\x{2028}\\x{2029}]"

QRegularExpression pattern(const char *source, bool caseBlind = false)
{
    QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption;
    if (caseBlind)
        options |= QRegularExpression::CaseInsensitiveOption;
    QRegularExpression re(QString::fromUtf8(source), options);
    // Compiles now rather than at the first match, so the cost falls in the building of the table.
    re.optimize();
    return re;
}

// No pattern has the multiline option, so ^ and \z mean the ends of the string given. Apart from
// lineBreak, the patterns expect a single line.
struct Patterns {
    QRegularExpression lineBreak = pattern("\\r?\\n");
    QRegularExpression conversationHeading = pattern("^#{1,6}" WS "*percakapan" WORD_END, true);
    QRegularExpression headingMarks = pattern("^#{1,6}" WS "*");
    QRegularExpression leadingTag = pattern("^\\[[^\\]]{1,12}\\]" WS "*");
    QRegularExpression answerLabel = pattern("^(jawaban" WS "+langsung|jawaban" WS "+ai|percakapan)" WS "*:" WS "*", true);
    QRegularExpression leadingMarks = pattern("^[>*\\-" WS_CHARS "]+");
    QRegularExpression outerAsterisks = pattern("^\\*+|\\*+\\z");
    // The white space after the marks is required: "# Dalil" is a heading, "#Dalil" is not.
    QRegularExpression headingLine = pattern("^" WS "{0,3}#{1,6}" WS "+" NOT_WS);
    QRegularExpression aiPrefix = pattern("^AI" WS "+", true);
    QRegularExpression questionLabel = pattern("^" WS "*pertanyaan" WS "*[0-9]*" WS "*\\z", true);
    QRegularExpression bodyConversationHeading = pattern("^" WS "*#" WS "*percakapan" WORD_END, true);
    QRegularExpression answerLabelLine = pattern("^" WS "*jawaban" WS "*[0-9]*" WS "*\\z", true);
    // The lazy group leaves closing asterisks and blanks outside the capture: "[A] Dalil** "
    // captures "Dalil". A bare "[A]" does not match.
    QRegularExpression letterTagLine = pattern("^" WS "*\\[[A-Za-z]\\]" WS "*(" ANY_IN_LINE "+?)(?:\\*+)?" WS "*\\z");
    QRegularExpression trailingAsterisks = pattern("\\*+\\z");
};

const Patterns &patterns()
{
    static const Patterns p;
    return p;
}

// The WS set and also U+0085, which the patterns do not count as white space.
bool isWhite(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x09 && u <= 0x0D) || u == 0x20 || u == 0x85 || u == 0xA0 || u == 0x1680
           || (u >= 0x2000 && u <= 0x200A) || u == 0x2028 || u == 0x2029 || u == 0x202F || u == 0x205F
           || u == 0x3000 || u == 0xFEFF;
}

QString trimEnd(const QString &s)
{
    qsizetype end = s.size();
    while (end > 0 && isWhite(s.at(end - 1)))
        --end;
    return s.left(end);
}

QString trim(const QString &s)
{
    qsizetype start = 0;
    const QString tail = trimEnd(s);
    while (start < tail.size() && isWhite(tail.at(start)))
        ++start;
    return tail.mid(start);
}

QString removeFirst(const QString &s, const QRegularExpression &re)
{
    const QRegularExpressionMatch m = re.match(s);
    if (!m.hasMatch())
        return s;
    QString out = s;
    out.remove(m.capturedStart(), m.capturedLength());
    return out;
}

// Empty lines are kept, so an index is a line's place in the text; an empty text gives one empty
// line.
QStringList splitLines(const QString &text) { return text.split(patterns().lineBreak); }

// The search is case-sensitive, so the caller must pass lower case.
bool mentionsTurnLabel(const QString &lower)
{
    return lower.contains(QLatin1String("percakapan")) || lower.contains(QLatin1String("jawaban langsung"))
           || lower.contains(QLatin1String("jawaban ai"));
}

} // namespace

namespace answer_shaping_detail {

QString displayLine(const QString &line)
{
    const Patterns &p = patterns();
    QString s = trim(line);
    if (p.conversationHeading.match(s).hasMatch())
        return QString();
    // These patterns are anchored at the start, so a marker is seen once those before it are gone.
    // "## [A] Jawaban AI: **Dalil**" loses "## ", "[A] ", "Jawaban AI: " and "**" in turn; the
    // replace below takes the closing "**".
    s = removeFirst(s, p.headingMarks);
    s = removeFirst(s, p.leadingTag);
    s = removeFirst(s, p.answerLabel);
    // A line of marks alone, such as "---", ends up empty here and so counts as no text.
    s = trim(removeFirst(s, p.leadingMarks));
    s.replace(p.outerAsterisks, QString());
    return trim(s);
}

QString limitTitle(const QString &text)
{
    constexpr qsizetype kLimit = 80;
    constexpr qsizetype kWordCutAfter = 40;
    if (text.size() <= kLimit)
        return text;
    qsizetype end = kLimit;
    if (text.at(end - 1).isHighSurrogate())
        --end; // never split a character in two
    QString cut = text.left(end);
    const qsizetype blank = cut.lastIndexOf(QLatin1Char(' '));
    // With the last blank at index 72 the title keeps 72 units; with it at 40 or before, the cut
    // stays where it was, so one long word cannot leave a very short title.
    if (blank > kWordCutAfter)
        cut.truncate(blank);
    return trim(cut) + QChar(0x2026);
}

} // namespace answer_shaping_detail

ParsedAiAnswerContent parseAiAnswerContent(const QString &text)
{
    const Patterns &p = patterns();
    const QStringList lines = splitLines(text);
    qsizetype titleIndex = -1;
    bool fallback = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // A conversation heading is passed over: "# Percakapan" followed by "## Dalil" gives the
        // title "Dalil".
        if (!p.conversationHeading.match(trim(lines[i])).hasMatch() && p.headingLine.match(lines[i]).hasMatch()) {
            titleIndex = i;
            break;
        }
    }
    if (titleIndex < 0) {
        fallback = true;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (!displayLine(lines[i]).isEmpty()) {
                titleIndex = i;
                break;
            }
        }
        if (titleIndex < 0)
            return ParsedAiAnswerContent::fallback();
    }

    ParsedAiAnswerContent out;
    out.titleIsFallback = fallback;
    out.title = limitTitle(displayLine(lines[titleIndex]));
    // A heading of marks alone, such as "# ---", shows as nothing: it takes the default title
    // while titleIsFallback stays false.
    if (out.title.isEmpty())
        out.title = ParsedAiAnswerContent::fallback().title;

    constexpr qsizetype kPreviewLength = 180;
    QStringList preview;
    qsizetype joinedLength = 0;
    for (qsizetype i = titleIndex + 1; i < lines.size(); ++i) {
        const QString shown = displayLine(lines[i]);
        if (!shown.isEmpty()) {
            // The 1 is the joining space, so the sum equals the size of the joined preview. Lines
            // are not cut: 100 and 90 characters give 100 + 91 = 191.
            joinedLength += shown.size() + (preview.isEmpty() ? 0 : 1);
            preview << shown;
        }
        if (joinedLength >= kPreviewLength)
            break;
    }
    out.preview = preview.join(QLatin1Char(' '));
    return out;
}

QString aiAnswerTitle(const QString &answer, const QString &agentTitle)
{
    const Patterns &p = patterns();
    const QString agentName = removeFirst(agentTitle, p.aiPrefix);
    const QStringList lines = splitLines(answer);

    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The label must stand alone on its line: "Pertanyaan 2" matches, "Pertanyaan: apa" does
        // not.
        if (!p.questionLabel.match(lines[i]).hasMatch())
            continue;
        for (qsizetype j = i + 1; j < lines.size(); ++j) {
            const QString shown = displayLine(lines[j]);
            if (!shown.isEmpty())
                return limitTitle(shown);
        }
        // No later label can follow: a label line has text itself and would have ended the inner
        // loop.
        break;
    }

    const QString parsed = parseAiAnswerContent(answer).title;
    // The default title and a turn label say nothing about the content, so the search goes on line
    // by line.
    if (!parsed.isEmpty() && parsed != ParsedAiAnswerContent::fallback().title && !mentionsTurnLabel(parsed.toLower()))
        return parsed;

    for (const QString &line : lines) {
        const QString shown = displayLine(line);
        const QString lower = shown.toLower();
        if (shown.isEmpty() || mentionsTurnLabel(lower) || lower.startsWith(QLatin1String("pertanyaan")))
            continue;
        return limitTitle(shown);
    }
    return agentName.isEmpty() ? QStringLiteral("Catatan Kajian") : agentName;
}

QString readableAiAnswerMarkdown(const QString &text)
{
    const Patterns &p = patterns();
    QStringList out;
    for (const QString &raw : splitLines(text)) {
        const QString line = trimEnd(raw);
        if (p.bodyConversationHeading.match(line).hasMatch())
            continue;
        // A number after the label is dropped: "Pertanyaan 2" becomes "## Pertanyaan".
        if (p.questionLabel.match(line).hasMatch()) {
            out << QStringLiteral("## Pertanyaan");
            continue;
        }
        if (p.answerLabelLine.match(line).hasMatch()) {
            out << QStringLiteral("## Jawaban");
            continue;
        }
        if (const QRegularExpressionMatch m = p.letterTagLine.match(line); m.hasMatch()) {
            out << QStringLiteral("## ") + trim(removeFirst(m.captured(1), p.trailingAsterisks));
            continue;
        }
        out << line;
    }
    return trim(out.join(QLatin1Char('\n')));
}

QString noteClipboardText(const BookmarkModel &note)
{
    const QString title = trim(note.title());
    // A full answer of white space alone counts as missing, and the excerpt takes its place.
    const QString body = trim(trim(note.fullAnswer()).isEmpty() ? note.arabicExcerpt() : note.fullAnswer());
    QStringList references;
    for (const AnswerCitation &citation : note.citations()) {
        const QString shown = trim(citation.display());
        if (!shown.isEmpty())
            references << QStringLiteral("\u2014 ") + shown;
    }
    QString out;
    if (!title.isEmpty()) {
        out += QStringLiteral("# ") + title;
        if (!body.isEmpty())
            out += QStringLiteral("\n\n");
    }
    out += body;
    // The blank line goes in only when something precedes the references, so citations alone start
    // at the top.
    if (!references.isEmpty()) {
        if (!out.isEmpty())
            out += QStringLiteral("\n\n");
        out += references.join(QLatin1Char('\n'));
    }
    return trim(out);
}
