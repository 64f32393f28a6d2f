/*
 * Works out the texts, categories and search matches for saved-notes cards from the notes passed
 * in, and keeps nothing between calls but two compiled patterns. For grouping, discipline() names
 * a note, categories() collects the distinct names and inCategory() filters by one of them. For
 * searching, snippet() chooses the body and a line of it, and highlightRanges() later finds the
 * query in whatever text is shown, through the pattern from searchPattern().
 */
#include "widgets/notes/bookmark_cards.h"

#include "core/arabic_utils.h"
#include "core/loc.h"
#include "core/text_keys.h"
#include "models/answer_shaping.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTextBoundaryFinder>

namespace {
// Needs white space after the letters, so "ai Hadis" loses its prefix while "Aisyah" is left
// whole.
const QRegularExpression &aiPrefix()
{
    static const QRegularExpression re(QStringLiteral("^AI\\s+"), QRegularExpression::CaseInsensitiveOption);
    return re;
}

// Removes these characters wherever they stand, not just in pairs: "## *Wudu*" gives "Wudu", and
// "a_b" gives "ab".
QString withoutMarks(QString line)
{
    static const QRegularExpression marks(QStringLiteral("[#*>`_~]"));
    return line.remove(marks).trimmed();
}
} // namespace

namespace BookmarkCards {

QString allCategory() { return QStringLiteral("Semua"); }

QStringList fixedCategories()
{
    return {allCategory(), QStringLiteral("Fikih Syafi'i"), QStringLiteral("Fikih Vavezedaze"), QStringLiteral("Hadis"),
            QStringLiteral("Tafsir")};
}

QString withoutAiPrefix(const QString &agentTitle)
{
    QString t = agentTitle;
    return t.remove(aiPrefix()).trimmed();
}

// The order of the tests is the priority. The result can be empty, as for an assistant title of
// "AI ", and categories() leaves such a name out.
QString discipline(const BookmarkModel &note)
{
    if (!note.agentTitle().isEmpty())
        return withoutAiPrefix(note.agentTitle());
    if (!note.fieldName().isEmpty() && !note.fieldName().toLower().contains(QLatin1String("catatan")))
        return note.fieldName().trimmed();
    if (!note.bookReference().isEmpty())
        return QStringLiteral("Kitab");
    return QStringLiteral("Catatan");
}

QStringList categories(const QList<BookmarkModel> &notes)
{
    // The list keeps the order of first appearance, while the set makes the duplicate test quick.
    QStringList found;
    QSet<QString> seen;
    // Thousands of notes share a few assistants: each title is worked out once.
    QHash<QString, QString> byAssistant;
    for (const BookmarkModel &note : notes) {
        const QString &assistant = note.agentTitle();
        QString d;
        if (assistant.isEmpty()) {
            // Without an assistant the result depends on the note's other fields, so it can't be
            // shared through the hash.
            d = discipline(note);
        } else {
            auto known = byAssistant.constFind(assistant);
            if (known == byAssistant.cend())
                known = byAssistant.insert(assistant, discipline(note));
            d = *known;
        }
        if (!d.isEmpty() && !seen.contains(d)) {
            seen.insert(d);
            found << d;
        }
    }
    if (found.isEmpty())
        return fixedCategories();
    found.prepend(allCategory());
    return found;
}

// Wider than comparing disciplines: "Hadis" also takes a note whose assistant is "AI Hadis
// Arbain", so one note can fall under several categories.
bool inCategory(const BookmarkModel &note, const QString &category)
{
    if (category == allCategory())
        return true;
    const QString lower = category.toLower();
    return discipline(note).compare(category, Qt::CaseInsensitive) == 0 || note.agentTitle().toLower().contains(lower)
        || note.fieldName().toLower().contains(lower);
}

QString kindLabel(const BookmarkModel &note)
{
    switch (note.documentKind()) {
    case BookmarkDocumentKind::bookReference:
        return Loc::tr(QStringLiteral("bookReferenceLabel"));
    case BookmarkDocumentKind::personalNote:
        return Loc::tr(QStringLiteral("navSaved"));
    case BookmarkDocumentKind::aiAnswer:
        break;
    }
    if (!note.agentTitle().isEmpty())
        return Loc::text(withoutAiPrefix(note.agentTitle()));
    if (note.fieldName().contains(QLatin1String("Catatan")))
        return Loc::tr(QStringLiteral("navSaved"));
    if (!note.fieldName().isEmpty())
        return Loc::text(note.fieldName());
    return Loc::tr(TextKeys::studySpace);
}

QString displayTitle(const BookmarkModel &note)
{
    if (note.documentKind() == BookmarkDocumentKind::aiAnswer)
        return aiAnswerTitle(note.fullAnswer(), note.agentTitle());
    return note.title();
}

QString snippetBody(const BookmarkModel &note)
{
    return note.documentKind() == BookmarkDocumentKind::aiAnswer ? readableAiAnswerMarkdown(note.fullAnswer())
                                                                 : note.fullAnswer();
}

// A blank query shows the parsed preview of an AI answer. A real query searches the whole readable
// body instead, because the match can lie outside the preview.
QString snippet(const BookmarkModel &note, const QString &query)
{
    if (note.fullAnswer().trimmed().isEmpty())
        return QString();
    const QString body = snippetBody(note);
    // One line of plain text: Markdown marks left in a preview go too.
    if (note.documentKind() == BookmarkDocumentKind::aiAnswer && query.trimmed().isEmpty())
        return withoutMarks(parseAiAnswerContent(body).preview);
    return snippetFor(body, query);
}

QString cleanSingleLine(const QString &text)
{
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            return withoutMarks(trimmed);
    }
    return QString();
}

// Lines are tested with their Markdown marks still in place, and the marks go only from the line
// returned. With "Niat" and "Wudu wajib" on two lines, the query " WUDU " returns the second; a
// query found nowhere returns "Niat".
QString snippetFor(const QString &text, const QString &query)
{
    const QString q = query.trimmed().toLower();
    if (q.isEmpty())
        return cleanSingleLine(text);
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        if (trimmed.toLower().contains(q) || ArabicUtils::matches(trimmed, q))
            return withoutMarks(trimmed);
    }
    return cleanSingleLine(text);
}

// Splits by grapheme, so a letter and the marks typed on it stay one unit and those marks remain
// required. Each unit is escaped before joining, which keeps punctuation literal without escaping
// the joining class: "a.b" becomes a, the optional marks, an escaped dot, the optional marks, b.
QString searchPattern(const QString &query)
{
    const QString q = query.trimmed();
    if (q.isEmpty())
        return QString();
    QStringList characters;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, q);
    int start = 0;
    // The finder returns -1 once past the end, which ends the loop.
    for (int end = finder.toNextBoundary(); end > 0; end = finder.toNextBoundary()) {
        characters << QRegularExpression::escape(q.mid(start, end - start));
        start = end;
    }
    return characters.join(QStringLiteral("[\\x{064B}-\\x{065F}\\x{0670}\\x{06D6}-\\x{06ED}\\x{0640}]*"));
}

// Ranges come in ascending order and never overlap: "aa" in "aaaa" gives (0, 2) and (2, 2).
// Callers may rely on that order to stop early. Positions count UTF-16 units, as QString does.
QList<QPair<int, int>> highlightRanges(const QString &text, const QString &query)
{
    QList<QPair<int, int>> ranges;
    if (text.isEmpty() || query.trimmed().isEmpty())
        return ranges;
    const QString pattern = searchPattern(query);
    if (pattern.isEmpty())
        return ranges;
    const QRegularExpression re(pattern, QRegularExpression::CaseInsensitiveOption
                                             | QRegularExpression::UseUnicodePropertiesOption);
    if (!re.isValid())
        return ranges;
    for (auto it = re.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedLength() > 0)
            ranges.append({int(m.capturedStart()), int(m.capturedLength())});
    }
    return ranges;
}

} // namespace BookmarkCards
