#include "core/arabic_counted_noun.h"

bool ArabicCountedNoun::takesAccusativeSingular(const QString &count)
{
    // The last two digits decide: the noun follows the number word read last
    // (خمسون in 1,250), and a whole hundred or thousand takes the genitive.
    int lastTwo = 0;
    bool anyDigit = false;
    for (const QChar c : count) {
        const int digit = c.digitValue();
        if (digit < 0)
            continue;
        anyDigit = true;
        lastTwo = (lastTwo * 10 + digit) % 100;
    }
    return anyDigit && lastTwo >= 11;
}
