/*
 * Guesses the direction of a text from its words, and shortens text without splitting a surrogate
 * pair. Both direction tests go through estimate(), which splits at white space and has classify()
 * judge each word. titleFromBody() relies on leftOnCodePoint() for its cut.
 */
#include "core/note_text.h"

#include <QRegularExpression>
#include <QStringView>

namespace {

bool isRtlLetter(char32_t c)
{
    return (c >= 0x0591 && c <= 0x07FF) || (c >= 0xFB1D && c <= 0xFDFD) || (c >= 0xFE70 && c <= 0xFEFC);
}

bool isLtrLetter(char32_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0x00C0 && c <= 0x00D6)
        || (c >= 0x00D8 && c <= 0x00F6) || (c >= 0x00F8 && c <= 0x02B8) || (c >= 0x0300 && c <= 0x0590)
        || (c >= 0x0800 && c <= 0x1FFF) || (c >= 0x2C00 && c <= 0xFB1C) || (c >= 0xFDFE && c <= 0xFE6F)
        || (c >= 0xFEFD && c <= 0xFFFF);
}

enum class WordKind { Rtl, Ltr, Weak, None };

WordKind classify(QStringView word, bool skipWeak)
{
    bool hasLtr = false;
    bool hasDigit = false;
    bool firstStrongSeen = false;
    for (char32_t c : word.toUcs4()) {
        const bool rtl = isRtlLetter(c);
        const bool ltr = isLtrLetter(c);
        // The first letter with a direction decides: a word that starts left-to-right stays Ltr
        // even if right-to-left letters follow.
        if (!firstStrongSeen && (rtl || ltr)) {
            if (rtl)
                return WordKind::Rtl;
            firstStrongSeen = true;
        }
        hasLtr = hasLtr || ltr;
        hasDigit = hasDigit || (c >= '0' && c <= '9');
    }
    if (skipWeak && (word.startsWith(u"http://") || (!hasLtr && hasDigit)))
        return WordKind::Weak;
    return hasLtr ? WordKind::Ltr : WordKind::None;
}

bool estimate(const QString &text, bool skipWeak)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    int rtl = 0;
    // Two of five words give 10 > 10, not enough; three of seven give 15 > 14. Text with no
    // counted word is left-to-right.
    int counted = 0;
    for (const QString &word : text.split(blanks, Qt::SkipEmptyParts)) {
        switch (classify(word, skipWeak)) {
        case WordKind::Rtl:
            ++rtl;
            ++counted;
            break;
        case WordKind::Ltr:
            ++counted;
            break;
        case WordKind::Weak:
        case WordKind::None:
            break;
        }
    }
    // More than 40 %, in whole numbers: 5 * rtl > 2 * counted.
    return counted > 0 && 5 * rtl > 2 * counted;
}

} // namespace

namespace NoteText {

bool isRtlForEditor(const QString &text) { return estimate(text, true); }

bool isRtlByWords(const QString &text) { return estimate(text, false); }

QString leftOnCodePoint(const QString &text, int limit)
{
    // The limit counts UTF-16 units. Past this check the text is longer than the limit, so at(cut)
    // below stays in range.
    if (text.size() <= limit)
        return text;
    int cut = std::max(0, limit);
    // Never keep a high surrogate without the low one after it.
    if (cut > 0 && text.at(cut - 1).isHighSurrogate() && text.at(cut).isLowSurrogate())
        --cut;
    return text.left(cut);
}

QString titleFromBody(const QString &body)
{
    constexpr int kTitleUnits = 50;
    if (body.size() <= kTitleUnits)
        return body;
    // A body of 51 units becomes 50 plus the dots, or 49 plus the dots when a pair straddles the
    // cut.
    return leftOnCodePoint(body, kTitleUnits) + QStringLiteral("...");
}

} // namespace NoteText
