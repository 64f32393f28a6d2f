#include "core/arabic_counted_noun.h"

ArabicCountedNoun::Form ArabicCountedNoun::formAfter(const QString &count)
{
    // The noun follows the number word read last: the last two digits decide
    // (خمسون in 1,250, ثلاثة in 103), and one or two are a dual only alone;
    // after a hundred or a thousand ("مئة كتاب", 101, 102) the noun is a
    // genitive singular. These are the Arabic plural categories of Unicode's
    // CLDR (one, two, few, many, other).
    qint64 value = 0;
    bool anyDigit = false;
    for (const QChar c : count) {
        const int digit = c.digitValue();
        if (digit < 0)
            continue;
        anyDigit = true;
        // Past a hundred only the last two digits and "more than two" matter.
        value = value >= 100 ? 100 + (value * 10 + digit) % 100 : value * 10 + digit;
    }
    if (!anyDigit)
        return Form::Singular;
    const qint64 lastTwo = value % 100;
    if (value == 2)
        return Form::Dual;
    if (lastTwo >= 3 && lastTwo <= 10)
        return Form::Plural;
    if (lastTwo >= 11)
        return Form::AccusativeSingular;
    return Form::Singular;
}
