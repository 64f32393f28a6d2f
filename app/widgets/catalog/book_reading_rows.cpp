#include "widgets/catalog/book_reading_rows.h"

#include "platform/display_preferences.h"
#include "platform/native_services.h"

#include <cmath>

namespace BookReadingRows {

int columns(double availableWidth, double textScale)
{
    if (std::isnan(availableWidth) || availableWidth < kTwoColumnWidth)
        return 1;
    return textScale < kLargeTextScale ? 2 : 1;
}

double platformTextScale()
{
    const auto display = NativeServices::instance().display;
    const double scale = display ? display->textScale() : 1.0;
    return scale > 0 ? scale : 1.0;
}

QList<int> rowItems(int row, int columns, int itemCount)
{
    QList<int> out;
    if (columns < 1 || row < 0)
        return out;
    const int first = row * columns;
    for (int c = 0; c < columns; ++c)
        out << (first + c < itemCount ? first + c : -1);
    return out;
}

int rowCount(int columns, int itemCount)
{
    if (columns < 1 || itemCount <= 0)
        return 0;
    return (itemCount + columns - 1) / columns;
}

} // namespace BookReadingRows
