#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <optional>

// One text style: the fields a view sets, each unset field inherited from the
// surrounding text (the widget's font and palette).
struct ZQTextStyle {
    QString family;              // a style family name, e.g. "NativeOutfit"
    QStringList fallbackFamilies;
    std::optional<QColor> color;
    std::optional<double> size;          // logical pixels
    std::optional<int> weight;           // 100..900
    std::optional<double> height;        // line height as a multiple of size
    std::optional<double> letterSpacing; // logical pixels

    // The font for this style on top of base (the inherited font).
    QFont font(const QFont &base = QFont()) const;
    // Line height in pixels, when both the multiple and the size are set.
    std::optional<double> lineHeightPx() const;
    QColor colorOr(const QColor &inherited) const { return color.value_or(inherited); }

    ZQTextStyle withColor(const QColor &c) const;
    ZQTextStyle withSize(double s) const;
    ZQTextStyle withWeight(int w) const;
    ZQTextStyle withHeight(double h) const;

    bool operator==(const ZQTextStyle &other) const = default;
};
