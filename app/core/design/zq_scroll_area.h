#pragma once

class QAbstractScrollArea;
class QScrollArea;
class QWidget;

// A frameless, see-through scroll area that scrolls vertically only: the
// page or panel behind it shows through. Its scroll bar is thin, drawn in the
// line colour, without arrow buttons, and stops short of the rounded corners
// (of cornerRadius) of the panel it sits in.
QScrollArea *zqVerticalScrollArea(QWidget *parent, int cornerRadius = 24);

// Gives any scroll area (a list view, say) the same thin vertical bar.
void zqUseThinScrollBar(QAbstractScrollArea *area, int cornerRadius = 24);
