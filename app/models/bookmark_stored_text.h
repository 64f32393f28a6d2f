#pragma once

#include "models/bookmark_model.h"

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

    // Appends the note's text: the bytes of toJson() dumped compactly with
    // invalid UTF-8 replaced.
    static void write(const BookmarkModel &note, std::string &out);
};
