#include "widgets/catalog/book_figures.h"

#include "core/arabic_catalog.h"

#include <QRegularExpression>

namespace {
// Trimmed, and none when empty or the "-" the sources write for nothing.
std::optional<QString> givenFigure(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString t = text->trimmed();
    if (t.isEmpty() || t == QLatin1String("-"))
        return std::nullopt;
    return t;
}
} // namespace

namespace BookFigures {

std::optional<Figure> volumes(const CanonicalBookPresentation &book)
{
    static const QRegularExpression digitsOnly(QStringLiteral("^[0-9٠-٩]+$"));
    if (const auto text = givenFigure(book.volumesText())) {
        if (digitsOnly.match(*text).hasMatch())
            return Figure{ArabicCatalog::number(*text), true};
        return Figure{ArabicCatalog::digits(*text), false};
    }
    if (book.volumesCount() && *book.volumesCount() >= 1)
        return Figure{ArabicCatalog::number(QString::number(*book.volumesCount())), true};
    return std::nullopt;
}

std::optional<Figure> pages(const CanonicalBookPresentation &book)
{
    static const QRegularExpression countOnly(QStringLiteral("^[0-9٠-٩.,،\\s]+$"));
    static const QRegularExpression separators(QStringLiteral("[.,،\\s]"));
    const auto text = givenFigure(book.pagesText());
    if (!text)
        return std::nullopt;
    if (countOnly.match(*text).hasMatch()) {
        const QString bare = QString(*text).remove(separators);
        if (bare.isEmpty()) // separators alone say nothing
            return std::nullopt;
        return Figure{ArabicCatalog::number(bare), true};
    }
    return Figure{ArabicCatalog::digits(*text), false};
}

std::optional<QString> volumesFact(const CanonicalBookPresentation &book)
{
    const auto figure = volumes(book);
    if (!figure)
        return std::nullopt;
    return figure->numeric ? QStringLiteral("المجلدات: ") + figure->value : figure->value;
}

std::optional<QString> pagesFact(const CanonicalBookPresentation &book)
{
    const auto figure = pages(book);
    if (!figure)
        return std::nullopt;
    return figure->numeric ? QStringLiteral("الصفحات: ") + figure->value : figure->value;
}

} // namespace BookFigures
