#pragma once

class QScrollArea;
class QWidget;

// A frameless, see-through scroll area that scrolls vertically only: the
// page or panel behind it shows through.
QScrollArea *zqVerticalScrollArea(QWidget *parent);
