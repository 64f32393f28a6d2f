#pragma once

#include "core/design/app_theme.h"
#include "core/design/zq_text_style.h"

#include <QColor>
#include <QString>

#include <optional>

// Catalogue data as the book screens show it, in Arabic whatever the
// interface language: Arabic-Indic digits, the Arabic thousands separator,
// "ت 676 هـ" death years and Arabic captions.
class ArabicCatalog {
public:
    // A value the sources mark as missing; read like an empty value.
    static constexpr const char16_t *kNotAvailable = u"غير متوفر في المصدر";

    // Western digits as Arabic-Indic digits; everything else unchanged.
    static QString digits(const QString &text);
    // A whole number with grouped Arabic-Indic digits ("1234567" gives
    // "١٬٢٣٤٬٥٦٧"); any other text only has its digits converted.
    static QString number(const QString &text);
    // The author without a parenthesised death note.
    static QString authorName(const QString &author);
    // A free death text as written, else "ت <year> هـ"; none when neither says anything.
    static std::optional<QString> death(std::optional<qint64> year, const QString &text = {});
    // "المجلدات: n" and "الصفحات: n"; none when the value is not present.
    static std::optional<QString> volumes(const QString &text);
    static std::optional<QString> pages(const QString &text);
    static QString bookCount(qint64 count);
    static QString shown(qint64 shown, qint64 total);
    // Present: not empty, "-" or the not-available mark once trimmed.
    static bool isPresent(const QString &value);

    // The Arabic interface face at the given colour and size.
    static ZQTextStyle ui(const QColor &color, double size, std::optional<int> fontWeight = std::nullopt);
    // The theme with every text style in the Arabic interface face.
    static AppThemeData theme(AppThemeData theme);
};
