/*
 * Splits an answer into display blocks, finds the writing direction of a text and wraps Arabic
 * runs in isolates. The splitter makes one pass over the lines, remembering the fence character of
 * an open code block and comparing each ordinary line's direction with that of the block being
 * gathered. Nothing is kept between calls but the compiled patterns, so the functions can be
 * called in any order.
 */
#include "core/answer_direction.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// The last range takes in accented letters, so a text opening with É (U+00C9) reads as Latin.
bool isLatinLetter(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= 0x00C0 && c <= 0x024F);
}

// Arabic-Indic digits (U+0660 to U+0669) and the vowel marks U+064B to U+0652 lie outside these
// ranges, so they settle no direction.
bool isArabicLetter(char16_t c)
{
    return (c >= 0x0620 && c <= 0x064A) || (c >= 0x066E && c <= 0x06D3) || (c >= 0x06FA && c <= 0x06FC)
        || (c >= 0x0750 && c <= 0x077F) || (c >= 0x08A0 && c <= 0x08C9);
}

// The fence character of a fence line, or 0.
QChar fenceChar(const QString &line)
{
    // Text may follow the marks, so "```cpp" is a fence line too.
    static const QRegularExpression fence(QStringLiteral("^\\s*(`{3,}|~{3,})"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch m = fence.match(line);
    return m.hasMatch() ? m.captured(1).at(0) : QChar();
}

bool isListOrTableLine(const QString &line)
{
    // A list marker needs white space after it, so "-5" and "3.14" are plain text; a table row
    // needs only its leading bar.
    static const QRegularExpression listOrTable(QStringLiteral("^\\s*(?:[-*+]\\s|[0-9]+[.)]\\s|\\|)"),
                                                QRegularExpression::UseUnicodePropertiesOption);
    return listOrTable.match(line).hasMatch();
}

} // namespace

bool isFenceLine(const QString &line) { return !fenceChar(line).isNull(); }

Qt::LayoutDirection answerDirection(const QString &text)
{
    static const QRegularExpression marker(QStringLiteral("^\\s*(?:#{1,6}|>|[-*])\\s*"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch m = marker.match(text);
    const qsizetype start = m.hasMatch() ? m.capturedEnd() : 0;
    // Digits, spaces and punctuation are passed over: "12 (a" is decided by the "a".
    for (qsizetype i = start; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // A direction mark (the note editor's direction buttons write them)
        // decides as a letter would.
        if (isArabicLetter(c) || c == 0x200F || c == 0x061C)
            return Qt::RightToLeft;
        if (isLatinLetter(c) || c == 0x200E)
            return Qt::LeftToRight;
    }
    return Qt::LeftToRight;
}

QStringList answerDisplayBlocks(const QString &text)
{
    QStringList blocks;
    QStringList current;
    QChar openFence; // null: outside a code block
    const auto flush = [&] {
        if (!current.isEmpty())
            blocks << current.join(QLatin1Char('\n'));
        current.clear();
    };

    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QChar fence = fenceChar(line);
        if (!fence.isNull()) {
            // An opening fence ends the paragraph above it even without a blank line between them.
            if (openFence.isNull()) {
                flush();
                openFence = fence;
                current << line;
                continue;
            }
            // The closing line is added before the flush so that it stays in the code block.
            if (fence == openFence) {
                current << line;
                flush();
                openFence = QChar();
                continue;
            }
            // The other fence character inside a code block: an ordinary line.
        }
        // Inside a code block blank lines and changes of direction are kept as they are.
        if (openFence.isNull()) {
            if (line.trimmed().isEmpty()) {
                flush();
                continue;
            }
            // One list or table line already gathered keeps the block together. A line without
            // letters counts as left to right, so "123" below an Arabic paragraph starts a new
            // block.
            if (!current.isEmpty()
                && std::none_of(current.cbegin(), current.cend(), isListOrTableLine)
                && answerDirection(current.first()) != answerDirection(line))
                flush();
        }
        current << line;
    }
    // Also delivers a code block whose closing fence never came.
    flush();
    return blocks;
}

QString isolateArabicPhrases(const QString &text)
{
    static const QString letters =
        QStringLiteral("[\\x{0620}-\\x{065F}\\x{0670}\\x{066E}-\\x{06D3}\\x{06FA}-\\x{06FC}\\x{0750}-\\x{077F}"
                       "\\x{08A0}-\\x{08FF}]+");
    // The set includes vowel marks, so a vowelled word stays one run.
    static const QRegularExpression run(letters + QStringLiteral("(?:[ \\t]+") + letters + QStringLiteral(")*"));
    QString out;
    out.reserve(text.size() + 16);
    qsizetype last = 0;
    for (auto it = run.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += QChar(0x2067);
        out += m.capturedView();
        out += QChar(0x2069);
        last = m.capturedEnd();
    }
    // The tail after the last run, or the whole text when there was none.
    out += QStringView(text).mid(last);
    return out;
}
