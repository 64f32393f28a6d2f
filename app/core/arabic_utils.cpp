#include "core/arabic_utils.h"


QString ArabicUtils::normalize(const QString &text)
{
    if (text.isEmpty())
        return text;
    // Diacritics, Qur'anic annotation marks and tatweel, one code unit at a
    // time: a regular expression matches nothing at all in a text holding a
    // lone surrogate (as a page's text may), which left the whole text as it was.
    QString s = text;
    s.removeIf([](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 0x064B && u <= 0x065F) || u == 0x0670 || (u >= 0x06D6 && u <= 0x06ED) || u == 0x0640;
    });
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
