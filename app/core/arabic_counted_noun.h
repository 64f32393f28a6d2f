#pragma once

#include <QString>

// The form an Arabic unit word takes after a number written in digits.
namespace ArabicCountedNoun {
enum class Form {
    // After 1, a whole hundred or thousand, and 101, 102, 200...: «١٠٠ كتاب».
    Singular,
    // After 2: «٢ كتابان».
    Dual,
    // After 3 to 10 by the last two digits (3, 10, 103): «٣ كتب», «١٠ مجلدات».
    Plural,
    // After 11 to 99 by the last two digits (11, 67, 111, 1,250):
    // «٦٧ كتابًا», «٧٥+ مجلدًا».
    AccusativeSingular,
};

// The form after this count as shown. Western and Arabic-Indic digits count
// alike; grouping marks and a "+" do not. Singular for a text without digits.
Form formAfter(const QString &count);
} // namespace ArabicCountedNoun
