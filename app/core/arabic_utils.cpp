#include "core/arabic_utils.h"

#include <QRegularExpression>

QString ArabicUtils::normalize(const QString &text)
{
    if (text.isEmpty())
        return text;
    // Diacritics and Qur'anic annotation marks.
    static const QRegularExpression harakat(QStringLiteral("[\\x{064B}-\\x{065F}\\x{0670}\\x{06D6}-\\x{06ED}]"));
    QString s = text;
    s.remove(harakat);
    s.remove(QChar(0x0640)); // tatweel
    for (const char16_t alif : {u'\u0623', u'\u0625', u'\u0622', u'\u0671'})
        s.replace(QChar(alif), QChar(0x0627));
    s.replace(QChar(0x0629), QChar(0x0647)); // ta marbuta -> ha
    s.replace(QChar(0x0649), QChar(0x064A)); // alif maqsura -> ya
    s.replace(QChar(0x0624), QChar(0x0621)); // hamza on waw
    s.replace(QChar(0x0626), QChar(0x0621)); // hamza on ya
    return s.toLower().trimmed();
}

bool ArabicUtils::matches(const QString &haystack, const QString &query)
{
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty())
        return true;
    if (normalize(haystack).contains(normalize(query)))
        return true;
    return haystack.toLower().contains(trimmed.toLower());
}
