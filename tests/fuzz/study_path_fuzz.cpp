// The study path's file as the module page reads it: the file parsed as one
// object, then every section's texts taken in each interface language through
// the same safe accessors the page uses (members, elements, text lists,
// localized text objects and integers).
//
// Properties: nothing throws or faults; the reader gives an object or
// nothing; an object document it accepts comes back whole (the same value
// the bytes hold), and one nested deeper than stored JSON may be is refused.

#include "base/bounded_json.h"
#include "fuzz_support.h"
#include "widgets/learning/learning_json.h"

namespace {

using learning::Json;

// The page reaches at most a section, an entry, a pair and its texts.
void walk(const Json &value, int depth)
{
    for (const char *language : {"id", "en", "ar"})
        learning::localized(value, QString::fromLatin1(language));
    learning::text(value);
    learning::texts(value);
    learning::integer(value);
    if (depth == 4)
        return;
    if (value.is_object()) {
        for (const auto &[key, member] : value.items()) {
            FUZZ_CHECK(&learning::member(value, key) == &member, QString::fromStdString(key));
            walk(member, depth + 1);
        }
    } else if (value.is_array()) {
        for (size_t i = 0; i <= value.size(); ++i)
            walk(learning::element(value, i), depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::ensureApplication(Fuzz::AppKind::core);
    const QByteArray bytes = Fuzz::bytes(data, size);
    const Json doc = learning::parseObject(bytes);
    FUZZ_CHECK(doc.is_object() || doc.is_null(), QString::fromStdString(std::string(doc.type_name())));
    const std::string_view text(bytes.constData(), size_t(bytes.size()));
    if (zq::withinJsonDepth(text)) {
        // The JSON library ends its input at a NUL byte, so a text holding
        // one has no second reading to compare.
        const Json whole = Json::parse(text, nullptr, false);
        if (!bytes.contains('\0') && !whole.is_discarded() && whole.is_object())
            FUZZ_CHECK(doc == whole, QStringLiteral("the document came back changed"));
    } else {
        FUZZ_CHECK(doc.is_null(), QStringLiteral("a document nested too deep was accepted"));
    }
    walk(doc, 0);
    return 0;
}
