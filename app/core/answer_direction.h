#pragma once

#include <QString>
#include <QStringList>
#include <Qt>

// How assistant answers, which mix Latin prose with Arabic quotations, are
// laid out.

// Right to left when the first Latin or Arabic letter, after one Markdown
// marker at the very start is skipped, is Arabic; left to right otherwise. A
// direction mark before any letter decides as a letter of its direction.
Qt::LayoutDirection answerDirection(const QString &text);

// The answer split into blocks of one direction each: blank lines separate
// blocks, a change of direction between lines starts a new one (except inside
// lists and tables), and a fenced code block stays whole.
QStringList answerDisplayBlocks(const QString &text);

// Every Arabic run (words joined by spaces or tabs, never across a line) set
// between a right-to-left isolate and its closing mark.
QString isolateArabicPhrases(const QString &text);

// A line opening or closing a fenced code block (three or more backquotes or
// tildes after any white space).
bool isFenceLine(const QString &line);
