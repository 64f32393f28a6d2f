// Text as the Arabic-aware search meets it: what the user types into a
// search field and the catalogue and note texts it is matched against. The
// input is the searched text; a query is cut from it at places the input's
// length picks.
//
// Properties: for a text of whole characters (what a search field or a
// catalogue file holds), normalising twice gives what normalising once gives,
// the result is made of whole characters, and a query always finds the text
// it was cut from; an empty or blank query finds every text.

#include "core/arabic_utils.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::ensureApplication(Fuzz::AppKind::core);
    const QString text = Fuzz::text(Fuzz::bytes(data, size));
    const QString once = ArabicUtils::normalize(text);
    if (text.isValidUtf16()) {
        FUZZ_CHECK(ArabicUtils::normalize(once) == once, once);
        FUZZ_CHECK(once.isValidUtf16(), once);
    }
    FUZZ_CHECK(ArabicUtils::matches(text, QString()), QString());
    FUZZ_CHECK(ArabicUtils::matches(text, QStringLiteral(" \t")), QString());
    FUZZ_CHECK(!text.isValidUtf16() || ArabicUtils::matches(text, text), text);
    if (!text.isEmpty()) {
        const qsizetype from = qsizetype(size * 7 % std::size_t(text.size()));
        const qsizetype length = qsizetype(size % 13) + 1;
        const QString query = text.mid(from, length);
        // A query of whole characters; a half character is nothing a user types.
        if (query.isValidUtf16()) {
            FUZZ_CHECK(ArabicUtils::matches(text, query), query);
            FUZZ_CHECK(ArabicUtils::matches(text, ArabicUtils::normalize(query)), query);
        }
    }
    return 0;
}
