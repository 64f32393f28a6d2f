#pragma once

#include "models/bookmark_model.h"

#include <QByteArray>

#include <optional>
#include <string>
#include <string_view>

// A note's stored text read and written directly, without a JSON document in
// between: a list of thousands of notes is read at every start and written
// at every change. Both give exactly what the general path gives (fromJson
// of the parsed object, the compact dump of toJson) and leave to it whatever
// they do not handle.
class BookmarkStoredText {
public:
    struct Read {
        BookmarkModel note;
        // The text is exactly what write() makes of the note.
        bool canonical = false;
    };

    // One stored object's text (nothing around it). Nothing when the text is
    // left to the general reader: not JSON, a member of another type, an
    // unknown or repeated member, no readable creation time.
    static std::optional<Read> read(std::string_view text);
    // The same for the object at `list[at, at + length)`, making only what a
    // synchronisation needs (the id, times and citations) now: the other
    // texts are checked, and made from `list` when the note is first asked
    // for them (BookmarkModel::deferred). Takes exactly what read() takes,
    // and tells the same of its text.
    static std::optional<Read> readDeferred(const QByteArray &list, qsizetype at, qsizetype length);

    // Appends the note's text: the bytes of toJson() dumped compactly with
    // invalid UTF-8 replaced.
    static void write(const BookmarkModel &note, std::string &out);
};
