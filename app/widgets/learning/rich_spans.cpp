/*
 * Turns marked-up text into a flat list of styled runs in two steps. spans splits at the emphasis
 * markers and calls itself on what they enclose; pieces without a match go to plain, which cuts
 * out the Arabic runs. Both append to one list in text order, so joining the runs gives the text
 * without its markers.
 */
#include "widgets/learning/rich_spans.h"

#include <QRegularExpression>

namespace {

// The longest marker comes first, or "***x***" would match as bold around "*x" and leave an
// asterisk over. The dot does not match a line feed, so a span cannot run across one.
const QRegularExpression &emphasisPattern()
{
    static const QRegularExpression re(QStringLiteral("\\*\\*\\*(.+?)\\*\\*\\*|\\*\\*(.+?)\\*\\*|\\*(.+?)\\*"));
    return re;
}

// A run of Arabic script: an optional opening mark, Arabic letters, then any
// groups of separators (spaces, guillemets, ornate parentheses, brackets,
// colon, Arabic comma) each followed by more letters, then an optional
// closing mark.
const QRegularExpression &arabicRunPattern()
{
    static const QString letters = QStringLiteral("[\\x{0600}-\\x{06FF}\\x{FB50}-\\x{FDFF}\\x{FE70}-\\x{FEFF}]");
    static const QString separators =
        QStringLiteral("[\\s\\x{00A0}\\x{2000}-\\x{200A}\\x{202F}\\x{3000}\\x{00AB}\\x{00BB}\\x{FD3E}\\x{FD3F}\\[\\]:\\x{060C}]");
    // Separators count only when more letters follow, so a space after the last Arabic word stays
    // in the surrounding style.
    static const QRegularExpression re(QStringLiteral("[\\x{00AB}\\x{FD3F}\\[]?%1+(?:%2+%1+)*[\\x{00BB}\\x{FD3E}\\]]?")
                                           .arg(letters, separators));
    return re;
}

struct RunBuilder {
    const ZQTextStyle &arStyle;
    QList<RichRun> runs;

    void plain(const QString &text, const ZQTextStyle &style, bool italic)
    {
        if (text.isEmpty())
            return;
        qsizetype from = 0;
        QRegularExpressionMatchIterator it = arabicRunPattern().globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            if (m.capturedStart() > from)
                runs.append({text.mid(from, m.capturedStart() - from), style, italic});
            // Arabic inside a bold span turns bold too; everything else stays as in arStyle.
            ZQTextStyle arabic = arStyle;
            if (style.weight)
                arabic.weight = style.weight;
            runs.append({m.captured(), arabic, false});
            from = m.capturedEnd();
        }
        if (from < text.size())
            runs.append({text.mid(from), style, italic});
    }

    // The recursion ends because the captured text is shorter than its match by the markers. "**a
    // *b* c**" gives "a " in bold, "b" in bold italic and " c" in bold.
    void spans(const QString &text, const ZQTextStyle &style, bool italic)
    {
        qsizetype from = 0;
        QRegularExpressionMatchIterator it = emphasisPattern().globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            plain(text.mid(from, m.capturedStart() - from), style, italic);
            // A group that took no part in the match starts at -1, which tells the three markers
            // apart.
            if (m.capturedStart(1) >= 0)
                spans(m.captured(1), style.withWeight(700), true);
            else if (m.capturedStart(2) >= 0)
                spans(m.captured(2), style.withWeight(700), italic);
            else
                spans(m.captured(3), style, true);
            from = m.capturedEnd();
        }
        plain(text.mid(from), style, italic);
    }
};

} // namespace

QFont RichRun::font(const QFont &base) const
{
    QFont f = style.font(base);
    f.setItalic(italic);
    return f;
}

QList<RichRun> richSpans(const QString &text, const ZQTextStyle &style, const ZQTextStyle &arStyle)
{
    RunBuilder builder{arStyle, {}};
    builder.spans(text, style, false);
    return builder.runs;
}

QString richPlainText(const QList<RichRun> &runs)
{
    QString out;
    for (const RichRun &run : runs)
        out += run.text;
    return out;
}
