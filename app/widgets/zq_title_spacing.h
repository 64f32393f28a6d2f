#pragma once

class QWidget;

// Title spacing of a page's top bar: 0 when the page holding the widget can
// go back to a previous page, otherwise 20 (also outside any page).
double zqTitleSpacing(const QWidget *context);
