#include "models/output_language.h"

const QList<OutputLanguage> &OutputLanguage::builtIn()
{
    static const QList<OutputLanguage> languages{
        {QStringLiteral("id"), QStringLiteral("Bahasa Indonesia"),
         {QStringLiteral("indonesia"), QStringLiteral("bahasa indonesia"), QStringLiteral("indonesian")}},
        {QStringLiteral("en"), QStringLiteral("English"),
         {QStringLiteral("english (united states)"), QStringLiteral("english (us)"), QStringLiteral("english")}},
        {QStringLiteral("ar"), QStringLiteral("العربية"),
         {QStringLiteral("العربية"), QStringLiteral("arabic"), QStringLiteral("arabic (العربية)")}},
    };
    return languages;
}

std::optional<OutputLanguage> OutputLanguage::byCode(const QString &code)
{
    for (const OutputLanguage &language : builtIn())
        if (language.code == code)
            return language;
    return std::nullopt;
}
