#pragma once

#include "widgets/learning/learning_json.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// How the deck file's content blocks read.
namespace learning {

enum class BlockKind { None, Paragraph, Lines, List, Arabic, Caption, Table, Trio };

// The kind of a block: the first of "p", "lines", "ul"/"ol", "ar", "cap",
// "table", "trio" that is present and not null. None for anything else.
BlockKind blockKind(const Json &block);
// Whether a list block is numbered ("ol" present), and its items.
bool listIsNumbered(const Json &block);
QStringList listItems(const Json &block);

// A slide's first paragraph written wholly as one bold phrase ("**...**",
// with no "**" inside) is its heading: the text between the markers. None
// for any other paragraph or position.
std::optional<QString> headingOf(const QString &paragraph, int position);

// The marker of item n (from 1) of a numbered list: "n." or, in Arabic, n.
QString listMarker(int n, bool arabic);

// The rows of a "table" block, each cut or padded with empty cells to the
// number of columns of its "head", so a ragged row never shifts its cells
// or loses the grid.
QList<QStringList> tableRows(const Json &table);

// A position from 1 written with at least two digits: 01 ... 09, 10, 11.
QString twoDigitNumber(int n);

} // namespace learning
