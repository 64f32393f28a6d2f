#pragma once

#include <QString>

// The form an Arabic unit word takes after a number.
namespace ArabicCountedNoun {
// True when the word after this count, as shown, is an accusative singular:
// a number whose last two digits read 11 to 99 («٦٧ كتابًا», «٧٥+ مجلدًا»,
// «١٬٢٥٠ مجلدًا»). Western and Arabic-Indic digits count alike; grouping
// marks and a "+" do not. False for a text without digits.
bool takesAccusativeSingular(const QString &count);
} // namespace ArabicCountedNoun
