#pragma once

#include <QVBoxLayout>
#include <QVarLengthArray>

// A column that keeps its height for the last few widths asked. A scroll area
// asks its content's height at the content's natural width and then at the
// width it really has, on every resize; a box layout keeps only the last
// width, so a long column would go through every item twice each time.
// Whatever makes a box layout forget its own answer (an item changed, added
// or removed, a new spacing or margin) goes through invalidate(), which
// clears these too.
class HeightCachingColumn : public QVBoxLayout {
public:
    using QVBoxLayout::QVBoxLayout;

    int heightForWidth(int width) const override;
    int minimumHeightForWidth(int width) const override;
    void invalidate() override;

private:
    struct Heights {
        int width;
        int height;
        int minimum;
    };
    const Heights &heightsAt(int width) const;

    // The most recently used last.
    mutable QVarLengthArray<Heights, 4> m_heights;
    mutable bool m_measuring = false;
};
