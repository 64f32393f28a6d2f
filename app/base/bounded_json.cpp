#include "base/bounded_json.h"

#include <cstring>

namespace {

using BoundedJson = nlohmann::ordered_json;

// Follows the nesting while the text is read and stops at the first level
// past the limit. The reader itself keeps its own stack, so this pass is safe
// at any depth.
class DepthCheck final : public nlohmann::json_sax<BoundedJson> {
public:
    explicit DepthCheck(int maxDepth) : m_maxDepth(maxDepth) {}

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t &) override { return true; }
    bool string(string_t &) override { return true; }
    bool binary(binary_t &) override { return true; }
    bool start_object(std::size_t) override { return enter(); }
    bool key(string_t &) override { return true; }
    bool end_object() override { return leave(); }
    bool start_array(std::size_t) override { return enter(); }
    bool end_array() override { return leave(); }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) override { return false; }

private:
    bool enter() { return ++m_depth <= m_maxDepth; }
    bool leave()
    {
        --m_depth;
        return true;
    }

    int m_maxDepth;
    int m_depth = 0;
};

// How deep arrays and objects nest, counted over the raw text (strings
// skipped) without reading any value: false past maxDepth, and for a closing
// bracket with nothing open (no JSON either). Otherwise says nothing about
// whether the text is JSON; the parser decides that afterwards.
bool nestingWithin(std::string_view text, int maxDepth)
{
    int depth = 0;
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size; ++i) {
        switch (text[i]) {
        case '"':
            i = zq::jsonStringEnd(text, i);
            if (i == std::string_view::npos)
                return true;
            break;
        case '[':
        case '{':
            if (++depth > maxDepth)
                return false;
            break;
        case ']':
        case '}':
            if (--depth < 0)
                return false;
            break;
        default:
            break;
        }
    }
    return true;
}

} // namespace

std::size_t zq::jsonStringEnd(std::string_view text, std::size_t openQuote)
{
    // Long texts (a note's answer) are searched for quotes a block at a time.
    std::size_t from = openQuote + 1;
    while (from < text.size()) {
        const void *hit = std::memchr(text.data() + from, '"', text.size() - from);
        if (!hit)
            break;
        const std::size_t quote = std::size_t(static_cast<const char *>(hit) - text.data());
        std::size_t slashes = 0;
        while (quote - slashes > openQuote + 1 && text[quote - slashes - 1] == '\\')
            ++slashes;
        if (slashes % 2 == 0)
            return quote;
        from = quote + 1;
    }
    return std::string_view::npos;
}

bool zq::withinJsonDepth(std::string_view text, int maxDepth)
{
    DepthCheck check(maxDepth);
    try {
        return BoundedJson::sax_parse(text.begin(), text.end(), &check);
    } catch (...) {
        return false;
    }
}

nlohmann::ordered_json zq::parseBoundedJson(std::string_view text, int maxDepth)
{
    // One quick pass over the bytes before the parser builds anything.
    if (!nestingWithin(text, maxDepth))
        return BoundedJson(BoundedJson::value_t::discarded);
    return BoundedJson::parse(text.begin(), text.end(), nullptr, false);
}

nlohmann::ordered_json zq::parseBoundedJson(const QByteArray &text, int maxDepth)
{
    return parseBoundedJson(std::string_view(text.constData(), std::size_t(text.size())), maxDepth);
}

nlohmann::ordered_json zq::parseBoundedJson(const QString &text, int maxDepth)
{
    const QByteArray utf8 = text.toUtf8();
    return parseBoundedJson(utf8, maxDepth);
}
