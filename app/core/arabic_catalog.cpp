#include "core/arabic_catalog.h"

#include "core/design/app_fonts.h"

#include <QRegularExpression>

namespace {

constexpr char16_t kArabicIndicZero = 0x0660;
constexpr char16_t kArabicThousands = 0x066C;

QString notAvailable() { return QString::fromUtf16(ArabicCatalog::kNotAvailable); }

QString westernDigits(QString text)
{
    for (QChar &c : text) {
        if (c.unicode() >= kArabicIndicZero && c.unicode() <= kArabicIndicZero + 9)
            c = QChar(u'0' + (c.unicode() - kArabicIndicZero));
    }
    return text;
}

// A whole decimal number with an optional sign; ASCII digits only.
std::optional<qint64> parseWhole(const QString &text)
{
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    if (!whole.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

} // namespace

QString ArabicCatalog::digits(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c >= u'0' && c <= u'9')
            c = QChar(kArabicIndicZero + (c.unicode() - u'0'));
    }
    return out;
}

QString ArabicCatalog::number(const QString &text)
{
    const auto value = parseWhole(westernDigits(text).trimmed());
    if (!value)
        return digits(text);
    static const QRegularExpression groups(QStringLiteral("([0-9])(?=([0-9]{3})+$)"));
    QString grouped = QString::number(*value);
    grouped.replace(groups, QStringLiteral("\\1,"));
    return digits(grouped).replace(QLatin1Char(','), QChar(kArabicThousands));
}

QString ArabicCatalog::authorName(const QString &author)
{
    static const QRegularExpression deceased(QStringLiteral("\\s*\\((?:ال)?متو[فـ]ى[^)]*\\)"));
    // The mark after the year is optional, with or without its tatweel.
    static const QRegularExpression yearNote(QStringLiteral("\\s*\\(ت\\s*[0-9٠-٩]+\\s*(?:هـ?)?\\)"));
    QString name = author;
    name.remove(deceased);
    name.remove(yearNote);
    return name.trimmed();
}

std::optional<QString> ArabicCatalog::death(std::optional<qint64> year, const QString &text)
{
    static const QRegularExpression bareYear(QStringLiteral("^[0-9٠-٩]+\\s*هـ$"));
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty() && trimmed != notAvailable() && !bareYear.match(trimmed).hasMatch())
        return digits(trimmed);
    if (!year || *year < 1)
        return std::nullopt;
    return QStringLiteral("ت ") + digits(QString::number(*year)) + QStringLiteral(" هـ");
}

bool ArabicCatalog::isPresent(const QString &value)
{
    const QString trimmed = value.trimmed();
    return !trimmed.isEmpty() && trimmed != QLatin1String("-") && trimmed != notAvailable();
}

std::optional<QString> ArabicCatalog::volumes(const QString &text)
{
    if (!isPresent(text))
        return std::nullopt;
    return QStringLiteral("المجلدات: ") + number(text);
}

std::optional<QString> ArabicCatalog::pages(const QString &text)
{
    if (!isPresent(text))
        return std::nullopt;
    return QStringLiteral("الصفحات: ") + number(text);
}

QString ArabicCatalog::bookCount(qint64 count) { return QStringLiteral("عدد الكتب: ") + number(QString::number(count)); }

QString ArabicCatalog::shown(qint64 shown, qint64 total)
{
    return QStringLiteral("الكتب المعروضة: ") + number(QString::number(shown)) + QStringLiteral(" من ")
        + number(QString::number(total));
}

ZQTextStyle ArabicCatalog::ui(const QColor &color, double size, std::optional<int> fontWeight)
{
    ZQTextStyle style;
    style.family = QLatin1String(AppFonts::kArabicUI);
    style.fallbackFamilies = {QLatin1String(AppFonts::kInter)};
    style.color = color;
    style.size = size;
    style.weight = fontWeight;
    style.height = 1.5;
    return style;
}

AppThemeData ArabicCatalog::theme(AppThemeData theme)
{
    const QString family = QLatin1String(AppFonts::kArabicUI);
    ZQTextTheme &t = theme.text;
    for (ZQTextStyle *style : {&t.displayLarge, &t.displayMedium, &t.displaySmall, &t.headlineLarge,
                               &t.headlineMedium, &t.headlineSmall, &t.titleLarge, &t.titleMedium, &t.titleSmall,
                               &t.bodyLarge, &t.bodyMedium, &t.bodySmall, &t.labelLarge, &t.labelMedium,
                               &t.labelSmall})
        style->family = family;
    return theme;
}
