#include "core/design/zq_text_style.h"

#include "core/design/app_fonts.h"

#include <QtMath>

QFont ZQTextStyle::font(const QFont &base) const
{
    QFont f = base;
    if (!family.isEmpty())
        f.setFamilies(QStringList{family} + fallbackFamilies);
    // Only the faces this style can show: the rest load after the first frame.
    AppFonts::ensureLoaded(f.families());
    if (size)
        f.setPixelSize(qMax(1, qRound(*size)));
    if (weight)
        f.setWeight(QFont::Weight(*weight));
    if (letterSpacing)
        f.setLetterSpacing(QFont::AbsoluteSpacing, *letterSpacing);
    return f;
}

std::optional<double> ZQTextStyle::lineHeightPx() const
{
    if (!height || !size)
        return std::nullopt;
    return *height * *size;
}

ZQTextStyle ZQTextStyle::withColor(const QColor &c) const
{
    ZQTextStyle s = *this;
    s.color = c;
    return s;
}

ZQTextStyle ZQTextStyle::withSize(double value) const
{
    ZQTextStyle s = *this;
    s.size = value;
    return s;
}

ZQTextStyle ZQTextStyle::withWeight(int w) const
{
    ZQTextStyle s = *this;
    s.weight = w;
    return s;
}

ZQTextStyle ZQTextStyle::withHeight(double h) const
{
    ZQTextStyle s = *this;
    s.height = h;
    return s;
}
