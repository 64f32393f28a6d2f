#include "widgets/height_caching_column.h"

namespace {
constexpr qsizetype kWidthsKept = 4;
}

int HeightCachingColumn::heightForWidth(int width) const
{
    // The box layout's minimum asks its own height first, through here.
    if (m_measuring)
        return QVBoxLayout::heightForWidth(width);
    return heightsAt(width).height;
}

int HeightCachingColumn::minimumHeightForWidth(int width) const { return heightsAt(width).minimum; }

void HeightCachingColumn::invalidate()
{
    m_heights.clear();
    QVBoxLayout::invalidate();
}

const HeightCachingColumn::Heights &HeightCachingColumn::heightsAt(int width) const
{
    for (qsizetype i = 0; i < m_heights.size(); ++i) {
        if (m_heights[i].width != width)
            continue;
        if (i + 1 < m_heights.size()) {
            const Heights used = m_heights[i];
            m_heights.remove(i);
            m_heights.append(used);
        }
        return m_heights.back();
    }
    // The box layout works both out in one pass over its items.
    m_measuring = true;
    const Heights measured{width, QVBoxLayout::heightForWidth(width), QVBoxLayout::minimumHeightForWidth(width)};
    m_measuring = false;
    if (m_heights.size() == kWidthsKept)
        m_heights.remove(0);
    m_heights.append(measured);
    return m_heights.back();
}
