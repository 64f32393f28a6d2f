#pragma once

#include <QString>
#include <Qt>

// Text rules shared by the notes screens: which way a note's text runs and
// how a title is made from a body.
namespace NoteText {

// The editor's estimate: a word counts right to left when its first letter
// with a strong direction is Arabic or Hebrew; a plain "http://" word or a
// word of digits without Latin letters is left out; any other word holding a
// Latin letter counts left to right. Right to left when the right-to-left
// words are more than 40 % of the counted words.
bool isRtlForEditor(const QString &text);
// The reader's estimate: as the editor's, without leaving addresses and
// numbers out (a word with a left-to-right letter counts left to right).
bool isRtlByWords(const QString &text);

inline Qt::LayoutDirection directionForEditor(const QString &text)
{
    return isRtlForEditor(text) ? Qt::RightToLeft : Qt::LeftToRight;
}
inline Qt::LayoutDirection directionByWords(const QString &text)
{
    return isRtlByWords(text) ? Qt::RightToLeft : Qt::LeftToRight;
}

// At most `limit` UTF-16 code units of text, shortened to the code point
// boundary before a surrogate pair the limit would split.
QString leftOnCodePoint(const QString &text, int limit);

// The title of a note saved without one: the body itself when it has at most
// 50 UTF-16 code units, else its first 50 (one fewer when that would split a
// surrogate pair) followed by "...".
QString titleFromBody(const QString &body);

} // namespace NoteText
