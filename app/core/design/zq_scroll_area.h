#pragma once

class QAbstractScrollArea;
class QKeyEvent;
class QScrollArea;
class QWidget;

// A frameless, see-through scroll area that scrolls vertically only: the
// page or panel behind it shows through. Its scroll bar is thin, drawn in the
// line colour, without arrow buttons, and stops short of the rounded corners
// (of cornerRadius) of the panel it sits in.
QScrollArea *zqVerticalScrollArea(QWidget *parent, int cornerRadius = 24);

// Gives any scroll area (a list view, say) the same thin vertical bar.
void zqUseThinScrollBar(QAbstractScrollArea *area, int cornerRadius = 24);

// A scroll area that the keyboard drives on its own, for content in which
// nothing takes the focus: a stop for Tab, with a ring in ink around it
// (outset pixels out into the space around it, as far as its parent reaches,
// corners of cornerRadius) while the keyboard brought the focus there.
// Besides the arrows and Page Up and Down that every scroll area takes, Home,
// End, Space and Shift+Space scroll it; after End it stays at the bottom while
// content below is still being laid out. The area needs its parent already.
void zqKeyboardScrolling(QAbstractScrollArea *area, int outset = 0, int cornerRadius = 0);

// Scrolls area vertically as a key of scrolling asks (Up, Down, Page Up, Page
// Down, Home, End, Space, Shift+Space); false, doing nothing, for any other
// key.
bool zqScrollForKey(QAbstractScrollArea *area, const QKeyEvent &key);
