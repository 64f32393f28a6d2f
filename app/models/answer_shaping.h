#pragma once

#include <QString>

class BookmarkModel;

// What a saved AI answer is shown as: a title (at most 80 characters and an
// ellipsis), the text after it as a preview, and whether the title had to be
// taken from plain text because the answer has no Markdown heading.
struct ParsedAiAnswerContent {
    QString title;
    QString preview;
    bool titleIsFallback = true;

    // The value of an answer with no text at all.
    static ParsedAiAnswerContent fallback() { return {QStringLiteral("Kajian tanpa judul"), QString(), true}; }

    bool operator==(const ParsedAiAnswerContent &other) const = default;
};

// Pure functions over the raw text a notebook page hands over: Markdown with
// headings, letter tags, bold marks and, for a copied conversation, the
// Indonesian turn labels and conversation heading.

// The first Markdown heading (else the first text line) as title, and the
// display lines after it, collected until they reach 180 characters.
ParsedAiAnswerContent parseAiAnswerContent(const QString &text);
// The title of an AI-answer note; never empty. `agentTitle` loses a leading
// "AI ".
QString aiAnswerTitle(const QString &answer, const QString &agentTitle);
// The answer as readable Markdown: turn labels become "## Pertanyaan" and
// "## Jawaban", letter-tagged lines become headings, the conversation heading
// goes.
QString readableAiAnswerMarkdown(const QString &text);
// The clipboard text of any note: "# title", the body as stored, and one
// "— " line per citation.
QString noteClipboardText(const BookmarkModel &note);

namespace answer_shaping_detail {
// One line as shown: markers, tags, labels and bold marks removed.
QString displayLine(const QString &line);
// At most 80 characters; a longer text is cut at its last blank past
// character 40 (else at 80) and ends with "…".
QString limitTitle(const QString &text);
} // namespace answer_shaping_detail
