#pragma once

#include <QList>

// How both book lists lay their cards out: one or two cards per reading row,
// or, in the research library's card view, a grid of fixed-height cells.
namespace BookReadingRows {

constexpr int kGap = 12;          // between the cards of a row, and below every row
constexpr double kTwoColumnWidth = 800;
constexpr double kLargeTextScale = 1.5; // 16 px turned into 24 px or more

// 1 below 800 (or for a width that is not a number); 2 at 800 and wider
// unless the text scale is large.
int columns(double availableWidth, double textScale);

// The platform's text scale (1 without display preferences).
double platformTextScale();

// The item indexes of one row: the first, then the next ones while they
// exist; -1 marks an empty cell that keeps the row's columns equal.
QList<int> rowItems(int row, int columns, int itemCount);
// Rows needed for itemCount items: count / columns, rounded up.
int rowCount(int columns, int itemCount);

} // namespace BookReadingRows
