#pragma once

class QScrollArea;
class QScrollBar;
class QWidget;

// A frameless, see-through scroll area that scrolls vertically only: the
// page or panel behind it shows through. Its scroll bar is thin, drawn in the
// line colour, without arrow buttons, and stops short of the rounded corners
// (of cornerRadius) of the panel it sits in.
QScrollArea *zqVerticalScrollArea(QWidget *parent, int cornerRadius = 24);

// The thin vertical bar of those areas, for a scrolling view of its own.
QScrollBar *zqThinScrollBar(QWidget *parent, int cornerRadius = 24);
