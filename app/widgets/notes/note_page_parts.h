#pragma once

#include <QString>

class QScrollArea;
class QWidget;
class ScholarlyAnswer;
class ZQText;

// Parts of the note pages, shared by the reader and the editor.
namespace NotePageParts {

// The note's title: Scheherazade New when it reads right to left, else
// Newsreader bold, at size pixels in the ink colour.
ZQText *title(const QString &text, bool rightToLeft, int size, bool dark, QWidget *parent);
// The note's body: its Markdown laid out as a scholarly answer whose links
// open in the browser.
ScholarlyAnswer *body(const QString &markdown, bool dark, QWidget *parent);
// Shows content in scroll, in place of what it showed.
void replaceContent(QScrollArea *scroll, QWidget *content);
// A thin rule in the line colour of the brightness parent is shown in.
QWidget *rule(QWidget *parent);

} // namespace NotePageParts
