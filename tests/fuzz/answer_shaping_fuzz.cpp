// Any text a notebook page hands over as an answer: the title and preview of
// a saved answer, the readable Markdown, the note made from a copied answer,
// its clipboard text and the note-title rules of the notes screens.
//
// Properties: a title is never empty and never longer than 80 characters and
// an ellipsis; a text of whole characters gives titles of whole characters;
// the copied-answer note is refused exactly for a blank or too long answer,
// and is otherwise written and read back unchanged, under an id that is the
// same for the same answer.

#include "core/note_text.h"
#include "fuzz_support.h"
#include "models/agent_model.h"
#include "models/answer_shaping.h"
#include "models/copied_answer_bookmark.h"

#include <stdexcept>

namespace {

void checkTitle(const QString &title, bool wholeInput, const char *what)
{
    FUZZ_CHECK(!title.isEmpty(), QString::fromLatin1(what));
    FUZZ_CHECK(title.size() <= 81, QString::fromLatin1(what) + QStringLiteral(": ") + title);
    FUZZ_CHECK(!wholeInput || title.isValidUtf16(), QString::fromLatin1(what) + QStringLiteral(": ") + title);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::ensureApplication(Fuzz::AppKind::core);
    Fuzz::Services services;
    const QString text = Fuzz::text(Fuzz::bytes(data, size));
    const bool whole = text.isValidUtf16();
    static const QList<AgentModel> agents = AgentModel::defaultAgents();
    const AgentModel &agent = agents.at(int(size % std::size_t(agents.size())));

    const ParsedAiAnswerContent parsed = parseAiAnswerContent(text);
    checkTitle(parsed.title, whole, "parsed title");
    FUZZ_CHECK(!whole || parsed.preview.isValidUtf16(), parsed.preview);
    checkTitle(aiAnswerTitle(text, agent.title()), whole, "answer title");
    checkTitle(aiAnswerTitle(text, QString()), whole, "answer title without an assistant");
    const QString readable = readableAiAnswerMarkdown(text);
    FUZZ_CHECK(!whole || readable.isValidUtf16(), readable);

    const QString body = NoteText::titleFromBody(text);
    FUZZ_CHECK(body.size() <= 53, body);
    FUZZ_CHECK(!whole || body.isValidUtf16(), body);
    NoteText::isRtlForEditor(text);
    NoteText::isRtlByWords(text);

    const QString trimmed = text.trimmed();
    const bool acceptable = !trimmed.isEmpty() && trimmed.size() <= kMaxCopiedAnswerLength;
    try {
        const BookmarkModel note = copiedAnswerBookmark(text, agent);
        FUZZ_CHECK(acceptable, QString::number(trimmed.size()));
        checkTitle(note.title(), whole, "note title");
        FUZZ_CHECK(note.id().size() == 64, note.id());
        FUZZ_CHECK(note.fullAnswer() == trimmed, QString());
        FUZZ_CHECK(copiedAnswerBookmark(text + QStringLiteral("  "), agent).id() == note.id(), QString());
        const auto json = note.toJson();
        const BookmarkModel back = BookmarkModel::fromJson(json);
        FUZZ_CHECK(back.toJson() == json, QString::fromStdString(json.dump()));
        FUZZ_CHECK(!whole || back.fullAnswer() == note.fullAnswer(), QString());
        const QString clip = noteClipboardText(note);
        FUZZ_CHECK(clip.startsWith(QStringLiteral("# ")), clip.left(100));
    } catch (const std::invalid_argument &) {
        FUZZ_CHECK(!acceptable, QString::number(trimmed.size()));
    }
    return 0;
}
