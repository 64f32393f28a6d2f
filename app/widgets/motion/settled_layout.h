#pragma once

class QWidget;

// Shows a widget and delivers the polish and layout requests waiting in the
// queue, pass after pass, until a pass delivers none: the widget and its
// descendants have their final geometry before anything draws them.
//
// A motion effect keeps the picture of its widget only until a descendant is
// placed again, even at the same geometry; a layout pass landing a turn after
// the first picture would have the whole widget painted again.
void showSettled(QWidget *widget);
