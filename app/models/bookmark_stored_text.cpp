/*
 * Turns one note's JSON text into a BookmarkModel and back without building a JSON tree for the
 * whole object. A scanner walks the text token by token, fills the stored members and keeps track
 * of whether the bytes could have come from the writer. The full read then builds the note from
 * those members, while the deferred read keeps the id, times and citations and passes the byte
 * range on. Scanner and writer share one UTF-8 check and one eight-byte skip, so they agree on
 * which bytes need handling. The JSON library serves the citations array and the rewriting of
 * ill-formed UTF-8.
 */
#include "models/bookmark_stored_text.h"

#include "base/bounded_json.h"

#include <QLatin1StringView>

#include <array>
#include <cstdint>
#include <cstring>

namespace {

using StoredTextJson = nlohmann::ordered_json;

// The members in the order the writer puts them.
enum StoredMember : int {
    // Each value is both an index into kStoredMemberNames and a bit number in the scan's `seen`
    // mask, so the count must stay within 32. Citations must stay last: the test for a complete
    // note takes every bit below kMemberCitations as required.
    kMemberId,
    kMemberTitle,
    kMemberAgentId,
    kMemberAgentTitle,
    kMemberFieldName,
    kMemberFieldId,
    kMemberArabicExcerpt,
    kMemberFullAnswer,
    kMemberBookReference,
    kMemberPageNumber,
    kMemberAuthor,
    kMemberCreatedAt,
    kMemberUpdatedAt,
    kMemberDeletedAt,
    kMemberDocumentKind,
    kMemberVerificationStatus,
    kMemberCitations,
    kStoredMemberCount,
};

// Entry i is the name of enumerator i. Moving a name without its enumerator would file a value
// under another member.
constexpr std::array<std::string_view, kStoredMemberCount> kStoredMemberNames = {
    "id",         "title",        "agentId",       "agentTitle", "fieldName",
    "fieldId",    "arabicExcerpt", "fullAnswer",   "bookReference", "pageNumber",
    "author",     "createdAt",    "updatedAt",     "deletedAt",  "documentKind",
    "verificationStatus", "citations",
};

// Looked up at the expected place first: the writer's order is the usual one.
int storedMemberOf(std::string_view key, int expected)
{
    // After the citations `expected` equals the member count, so the bound is tested before the
    // table is indexed.
    if (expected < kStoredMemberCount && kStoredMemberNames[std::size_t(expected)] == key)
        return expected;
    // A key out of order, or one after a skipped member, is still found here; the caller notes the
    // break in order by comparing the result with `expected`.
    for (int i = 0; i < kStoredMemberCount; ++i)
        if (kStoredMemberNames[std::size_t(i)] == key)
            return i;
    return -1;
}

// The length of the well-formed UTF-8 sequence whose lead byte (0x80 or
// more) is at `at`; 0 when it is ill-formed, as the JSON reader judges it.
std::size_t storedUtf8Length(std::string_view s, std::size_t at)
{
    // A position past the end reads as 0, which no continuation range admits, so a sequence cut
    // off by the end of the text fails without a bounds test of its own.
    const auto byteAt = [&](std::size_t i) -> unsigned { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u; };
    // The default range is that of a plain continuation byte. Some leads narrow it for the second
    // byte, which is where overlong forms, surrogates and values above U+10FFFF show.
    const auto follows = [&](std::size_t i, unsigned low = 0x80, unsigned high = 0xBF) {
        const unsigned b = byteAt(i);
        return b >= low && b <= high;
    };
    const unsigned lead = byteAt(at);
    // C0 and C1 are left out because they could only spell ASCII in two bytes.
    if (lead >= 0xC2 && lead <= 0xDF)
        return follows(at + 1) ? 2 : 0;
    // With a second byte below A0 the value would fit in two bytes: E0 9F BF would be U+07FF.
    if (lead == 0xE0)
        return follows(at + 1, 0xA0) && follows(at + 2) ? 3 : 0;
    if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF)
        return follows(at + 1) && follows(at + 2) ? 3 : 0;
    // ED A0 80 would be U+D800, the first surrogate, so the second byte stops at 9F.
    if (lead == 0xED)
        return follows(at + 1, 0x80, 0x9F) && follows(at + 2) ? 3 : 0;
    // A second byte below 90 would give a value under U+10000, which belongs in three bytes.
    if (lead == 0xF0)
        return follows(at + 1, 0x90) && follows(at + 2) && follows(at + 3) ? 4 : 0;
    if (lead >= 0xF1 && lead <= 0xF3)
        return follows(at + 1) && follows(at + 2) && follows(at + 3) ? 4 : 0;
    // F4 90 80 80 would be U+110000, one past the last code point.
    if (lead == 0xF4)
        return follows(at + 1, 0x80, 0x8F) && follows(at + 2) && follows(at + 3) ? 4 : 0;
    // What remains is a continuation byte without a lead, C0, C1, or F5 and above.
    return 0;
}

// Eight bytes at once: true when none needs a closer look inside a string
// (a quote, a backslash, a control character or a byte of a longer
// sequence).
bool storedPlainWord(const char *p)
{
    // Copied rather than read through a cast pointer, since `p` can have any alignment. Byte order
    // has no effect: the test asks whether some byte is special, not which one.
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t highs = 0x8080808080808080ull;
    // Subtracting 1 from a zero byte borrows and sets its top bit, and `~x` drops bytes whose top
    // bit was set already. A borrow can mark a neighbour wrongly only when there is a real zero
    // below it, so the yes-or-no answer holds.
    const auto hasZero = [](std::uint64_t x) { return (x - ones) & ~x & highs; };
    // The four terms catch a byte of 0x80 or more, one below 0x20, a quote and a backslash. For
    // the second, 0x1F - 0x20 gives 0xFF with the top bit set, while 0x20 - 0x20 gives 0. For the
    // last two, the XOR turns the sought byte into the zero that hasZero finds.
    const std::uint64_t special = (v & highs) | ((v - 0x20 * ones) & ~v & highs) | hasZero(v ^ (0x22 * ones))
        | hasZero(v ^ (0x5C * ones));
    return special == 0;
}

// Takes both letter cases and gives -1 for anything else. Whether the case is the writer's is
// judged in string().
int storedHexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Expects a code point up to 0x10FFFF that is no surrogate, which string() has settled before the
// call. Example: 0x627 goes to the two-byte branch, where 0x627 >> 6 is 0x18 and the low six bits
// are 0x27, giving D8 A7.
void appendCodePoint(std::string &out, std::uint32_t cp)
{
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

// One JSON string as read.
struct StoredString {
    std::string_view raw;   // between the quotes
    // When it views the buffer, it holds only until the next string with an escape is read into
    // that buffer.
    std::string_view value; // decoded UTF-8: `raw` itself, or the buffer
    bool canonical = true;  // every escape is the one the writer would use
};

// Reads the tokens of one object, as strictly as the JSON reader does.
class StoredTextScanner {
public:
    // Keeps only a view, so the text must outlive the scanner and every `raw` or array view taken
    // from it.
    explicit StoredTextScanner(std::string_view text) : m_s(text) {}

    std::size_t at() const { return m_at; }
    bool atEnd() const { return m_at >= m_s.size(); }
    // The end reads as a NUL, which matches no token, so callers need no separate end test before
    // take().
    char peek() const { return m_at < m_s.size() ? m_s[m_at] : '\0'; }
    // Whitespace between tokens; the writer leaves none.
    void skipSpace()
    {
        // Called before the opening brace and after the closing one too, so blanks around the
        // object also clear `tight`.
        const std::size_t from = m_at;
        while (m_at < m_s.size() && (m_s[m_at] == ' ' || m_s[m_at] == '\t' || m_s[m_at] == '\n' || m_s[m_at] == '\r'))
            ++m_at;
        if (m_at != from)
            tight = false;
    }
    bool take(char c)
    {
        if (peek() != c)
            return false;
        ++m_at;
        return true;
    }
    bool takeLiteral(std::string_view word)
    {
        // substr shortens the piece near the end of the text, so a cut-off literal compares
        // unequal instead of reading beyond it.
        if (m_s.substr(m_at, word.size()) != word)
            return false;
        m_at += word.size();
        return true;
    }

    // The string opening at the current quote; false for one the JSON
    // reader refuses. `buffer` holds the decoded text when it has escapes.
    bool string(StoredString &out, std::string &buffer)
    {
        // A failure after this point leaves the position just past the opening quote, with no way
        // back; the caller gives up on the whole note.
        if (!take('"'))
            return false;
        const std::size_t start = m_at;
        const std::size_t n = m_s.size();
        const char *data = m_s.data();
        std::size_t i = start;
        // Start of the bytes not yet copied to the buffer. Copying happens only at an escape, so a
        // string without one never touches the buffer.
        std::size_t run = start;
        bool escaped = false;
        out.canonical = true;
        for (;;) {
            // The bound keeps the eight-byte load inside the text. The bytes near the end, and any
            // word holding a special byte, are stepped through singly below.
            while (i + 8 <= n && storedPlainWord(data + i))
                i += 8;
            // The text ended before a closing quote.
            if (i >= n)
                return false;
            const unsigned char c = static_cast<unsigned char>(data[i]);
            if (c >= 0x80) {
                // Moves over the whole sequence, so the loop never lands on a continuation byte of
                // a sequence already accepted.
                const std::size_t length = storedUtf8Length(m_s, i);
                if (length == 0)
                    return false;
                i += length;
                continue;
            }
            if (c < 0x20)
                return false;
            if (c == '"')
                break;
            if (c != '\\') {
                ++i;
                continue;
            }
            // The buffer is shared between strings, so leftovers are dropped, but once per string:
            // later escapes add to what is there.
            if (!escaped) {
                buffer.clear();
                escaped = true;
            }
            buffer.append(data + run, i - run);
            // A backslash as the last byte has nothing to escape.
            if (i + 1 >= n)
                return false;
            const char e = data[i + 1];
            i += 2;
            switch (e) {
            case '"':
                buffer.push_back('"');
                break;
            case '\\':
                buffer.push_back('\\');
                break;
            case '/':
                buffer.push_back('/');
                // The writer leaves a slash bare, so the decoded text is right but the bytes are
                // not its own.
                out.canonical = false;
                break;
            case 'b':
                buffer.push_back('\b');
                break;
            case 'f':
                buffer.push_back('\f');
                break;
            case 'n':
                buffer.push_back('\n');
                break;
            case 'r':
                buffer.push_back('\r');
                break;
            case 't':
                buffer.push_back('\t');
                break;
            case 'u': {
                const std::size_t hexAt = i;
                std::uint32_t unit = 0;
                if (!hex4(i, unit))
                    return false;
                i += 4;
                std::uint32_t cp = unit;
                // A high surrogate is half a character and counts only with a low one escaped
                // directly after it. The length is tested before data[i] and data[i + 1] are read,
                // and hex4 tests its own four digits.
                if (unit >= 0xD800 && unit <= 0xDBFF) {
                    std::uint32_t low = 0;
                    if (i + 2 > n || data[i] != '\\' || data[i + 1] != 'u' || !hex4(i + 2, low) || low < 0xDC00
                        || low > 0xDFFF)
                        return false;
                    i += 6;
                    cp = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
                    return false;
                }
                appendCodePoint(buffer, cp);
                // The writer spells out only control characters without a
                // short form, in lower-case hex.
                static constexpr char kHexDigits[] = "0123456789abcdef";
                const bool shortForm = cp == 0x08 || cp == 0x09 || cp == 0x0A || cp == 0x0C || cp == 0x0D;
                // `cp >= 0x20` has to come first: it keeps `cp >> 4` within the sixteen digits.
                if (cp >= 0x20 || shortForm || data[hexAt] != '0' || data[hexAt + 1] != '0'
                    || data[hexAt + 2] != kHexDigits[cp >> 4] || data[hexAt + 3] != kHexDigits[cp & 0xF])
                    out.canonical = false;
                break;
            }
            default:
                return false;
            }
            // The next plain run starts after the escape, so the escape's own characters are never
            // copied.
            run = i;
        }
        out.raw = m_s.substr(start, i - start);
        if (escaped) {
            // Adds the plain text between the last escape and the closing quote.
            buffer.append(data + run, i - run);
            out.value = buffer;
        } else {
            out.value = out.raw;
        }
        m_at = i + 1;
        return true;
    }

    // The array opening at the current bracket, as text; its end is found by
    // nesting alone, the caller parses it.
    bool arrayText(std::string_view &out)
    {
        const std::size_t start = m_at;
        int depth = 0;
        for (std::size_t i = start; i < m_s.size(); ++i) {
            const char c = m_s[i];
            if (c == '"') {
                // Brackets inside strings must not change the depth, so each string is jumped over
                // whole.
                i = zq::jsonStringEnd(m_s, i);
                if (i == std::string_view::npos)
                    return false;
            } else if (c == '[' || c == '{') {
                ++depth;
            } else if (c == ']' || c == '}') {
                // Braces and brackets share one counter without being paired, so `[}` passes here
                // and is refused by the parser. In `[{"a":[1]}]` the depth goes 1, 2, 3, 2, 1, 0
                // and the text ends at the last bracket.
                if (--depth == 0) {
                    out = m_s.substr(start, i + 1 - start);
                    m_at = i + 1;
                    return true;
                }
            }
        }
        return false;
    }

    // Cleared by skipSpace() and never set again; read once the whole object has been scanned.
    bool tight = true;

private:
    bool hex4(std::size_t from, std::uint32_t &value) const
    {
        // Leaves the scanner where it is: string() advances its own index after a success.
        if (from + 4 > m_s.size())
            return false;
        value = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const int digit = storedHexValue(m_s[from + k]);
            if (digit < 0)
                return false;
            // The first digit weighs most: 00e9 runs 0, 0, 14, 14 * 16 + 9 = 233.
            value = value * 16 + std::uint32_t(digit);
        }
        return true;
    }

    std::string_view m_s;
    std::size_t m_at = 0;
};

// Compares the raw bytes one character each, so a date or name spelled with an escape does not
// match even if it decodes to the same text.
bool writtenAs(std::string_view raw, const QString &text)
{
    return text == QLatin1StringView(raw.data(), qsizetype(raw.size()));
}

// write() and the canonical check both take the text from here; separate dump settings would make
// notes just written look foreign.
std::string storedCitationsText(const QList<AnswerCitation> &citations)
{
    StoredTextJson array = StoredTextJson::array();
    for (const AnswerCitation &c : citations)
        array.push_back(c.toJson());
    return array.dump(-1, ' ', false, StoredTextJson::error_handler_t::replace);
}

// Appends the bytes escaped as the JSON writer escapes them; false (nothing
// appended) for ill-formed UTF-8, which the writer replaces.
bool appendEscaped(std::string &out, std::string_view s)
{
    // The length to fall back to, since plain runs and escapes may be appended before an
    // ill-formed byte turns up.
    const std::size_t mark = out.size();
    const char *data = s.data();
    const std::size_t n = s.size();
    std::size_t run = 0;
    std::size_t i = 0;
    while (i < n) {
        while (i + 8 <= n && storedPlainWord(data + i))
            i += 8;
        if (i >= n)
            break;
        const unsigned char c = static_cast<unsigned char>(data[i]);
        if (c >= 0x80) {
            const std::size_t length = storedUtf8Length(s, i);
            if (length == 0) {
                out.resize(mark);
                return false;
            }
            i += length;
            continue;
        }
        if (c >= 0x20 && c != '"' && c != '\\') {
            ++i;
            continue;
        }
        // Puts out the plain bytes before this one in a single append.
        out.append(data + run, i - run);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\r':
            out += "\\r";
            break;
        default: {
            static constexpr char kHexDigits[] = "0123456789abcdef";
            const char escape[] = {'\\', 'u', '0', '0', kHexDigits[c >> 4], kHexDigits[c & 0xF]};
            out.append(escape, sizeof escape);
            break;
        }
        }
        ++i;
        run = i;
    }
    // Adds what follows the last escape, or the whole text if there was none.
    out.append(data + run, n - run);
    return true;
}

void appendStoredString(std::string &out, const QString &text)
{
    // Held in a local because `bytes` only points into it.
    const QByteArray utf8 = text.toUtf8();
    const std::string_view bytes(utf8.constData(), std::size_t(utf8.size()));
    out.push_back('"');
    if (appendEscaped(out, bytes)) {
        out.push_back('"');
        return;
    }
    // The library's dump brings its own quotes, so the opening one is taken back first.
    out.pop_back();
    out += StoredTextJson(std::string(bytes)).dump(-1, ' ', false, StoredTextJson::error_handler_t::replace);
}

// One stored note's members as scanned. `canonical` tells whether the text
// can still be the writer's, as far as its members' order, spacing, escapes
// and dates show; the kind, status and citations are judged by the caller.
struct StoredNoteScan {
    BookmarkModel::StoredMembers m;
    bool canonical = true;
    // Raw spellings, kept as views into the scanned text. They stay usable after `m` has been
    // moved away.
    std::string_view documentKindRaw;
    std::string_view statusRaw;
    std::string_view citationsRaw;
    // Tells a missing member from one that is null or an empty array; the writer makes only the
    // first of these.
    bool citationsPresent = false;
};

// Scans one stored note as the direct reader takes it: nothing for text left
// to the general reader. With `textsToo` false, the texts other than the id
// are checked but not made (the same text is accepted either way).
std::optional<StoredNoteScan> scanStoredNote(std::string_view text, bool textsToo)
{
    StoredTextScanner scan(text);
    StoredNoteScan out;
    BookmarkModel::StoredMembers &m = out.m;
    // One buffer serves keys and values. This works because a key is resolved to its member before
    // its value is read.
    std::string buffer;
    std::uint32_t seen = 0;
    int expected = 0;
    bool &canonical = out.canonical;
    std::string_view &documentKindRaw = out.documentKindRaw;
    std::string_view &statusRaw = out.statusRaw;
    std::string_view &citationsRaw = out.citationsRaw;
    bool &citationsPresent = out.citationsPresent;

    scan.skipSpace();
    if (!scan.take('{'))
        return std::nullopt;
    scan.skipSpace();
    if (scan.peek() == '}')
        return std::nullopt; // no creation time: made now, left to the general reader
    for (;;) {
        scan.skipSpace();
        StoredString key;
        if (scan.peek() != '"' || !scan.string(key, buffer))
            return std::nullopt;
        const int member = storedMemberOf(key.value, expected);
        // A repeated member is refused here, so which of the two counts is left to the general
        // reader.
        if (member < 0 || (seen & (1u << member)))
            return std::nullopt;
        seen |= 1u << member;
        if (member != expected || key.raw.size() != key.value.size())
            canonical = false;
        expected = member + 1;
        scan.skipSpace();
        if (!scan.take(':'))
            return std::nullopt;
        scan.skipSpace();

        const char lead = scan.peek();
        if (lead == 'n') {
            // A null leaves the member unset in `m`, as if it had been missing.
            if (!scan.takeLiteral("null"))
                return std::nullopt;
            // Only these two are written as null; any other null member is
            // written as its stand-in.
            if (member != kMemberAuthor && member != kMemberDeletedAt)
                canonical = false;
            if (member == kMemberCitations)
                citationsPresent = true;
        } else if (lead == '"') {
            StoredString value;
            if (!scan.string(value, buffer))
                return std::nullopt;
            const auto made = [&] {
                return BookmarkModel::storedText(QByteArrayView(value.value.data(), qsizetype(value.value.size())));
            };
            // Checked above either way; made only when asked for.
            const auto asText = [&] { return textsToo ? made() : QString(); };
            if (!value.canonical)
                canonical = false;
            switch (member) {
            case kMemberCreatedAt:
            case kMemberUpdatedAt:
            case kMemberDeletedAt: {
                // A date that cannot be read is left empty and costs only the canonical mark; for
                // the creation time the check at the end then refuses the note. A readable date in
                // another spelling is kept but is not canonical either.
                const std::optional<zq::DateTime> date = BookmarkModel::storedDate(value.value);
                if (!date || !writtenAs(value.raw, date->toIsoString()))
                    canonical = false;
                if (member == kMemberCreatedAt)
                    m.createdAt = date;
                else if (member == kMemberUpdatedAt)
                    m.updatedAt = date;
                else
                    m.deletedAt = date;
                break;
            }
            case kMemberDocumentKind:
                m.documentKind = asText();
                documentKindRaw = value.raw;
                break;
            case kMemberVerificationStatus:
                m.verificationStatus = asText();
                statusRaw = value.raw;
                break;
            case kMemberCitations:
                return std::nullopt;
            case kMemberId:
                // Made in both modes, because the deferred note needs its id at once.
                m.id = made();
                break;
            case kMemberTitle:
                m.title = asText();
                break;
            case kMemberAgentId:
                m.agentId = asText();
                break;
            case kMemberAgentTitle:
                m.agentTitle = asText();
                break;
            case kMemberFieldName:
                m.fieldName = asText();
                break;
            case kMemberFieldId:
                m.fieldId = asText();
                break;
            case kMemberArabicExcerpt:
                m.arabicExcerpt = asText();
                break;
            case kMemberFullAnswer:
                m.fullAnswer = asText();
                break;
            case kMemberBookReference:
                m.bookReference = asText();
                break;
            case kMemberPageNumber:
                m.pageNumber = asText();
                break;
            case kMemberAuthor:
                m.author = asText();
                break;
            default:
                return std::nullopt;
            }
        } else if (lead == '[' && member == kMemberCitations) {
            if (!scan.arrayText(citationsRaw))
                return std::nullopt;
            // The array sits two levels inside the stored list.
            const StoredTextJson citations = zq::parseBoundedJson(citationsRaw, zq::kMaxJsonDepth - 2);
            // arrayText matched brackets only, so malformed contents come to light here.
            if (citations.is_discarded())
                return std::nullopt;
            m.citations = AnswerCitation::listFromJson(citations);
            citationsPresent = true;
        } else {
            // Numbers, booleans, objects and an array under any other member.
            return std::nullopt;
        }

        scan.skipSpace();
        // The next round insists on a quote, so a trailing comma as in `{"id":"a",}` is refused.
        if (scan.take(','))
            continue;
        if (scan.take('}'))
            break;
        return std::nullopt;
    }
    scan.skipSpace();
    if (!scan.atEnd() || !m.createdAt)
        return std::nullopt;
    // The creation time read is the one written: an unreadable one is made
    // now, which only the general reader decides.

    const bool everyMember = (seen & ((1u << kMemberCitations) - 1)) == (1u << kMemberCitations) - 1;
    // The sixteen members before the citations must all have been seen, that is bits 0 to 15 or
    // 0xFFFF. Citations are not required, since the writer omits them when there are none.
    canonical = canonical && everyMember && scan.tight;
    return out;
}

// The writer's citations text when the note has citations.
bool citationsWrittenAs(const StoredNoteScan &scan, const QList<AnswerCitation> &citations)
{
    if (!scan.citationsPresent)
        return true;
    // An empty array or null is never written. Otherwise the list is dumped again and compared
    // byte for byte, which also catches spacing, key order and escapes inside the array.
    return !citations.isEmpty() && storedCitationsText(citations) == scan.citationsRaw;
}

// A kind or status text is the writer's exactly when it is one of the
// names: the note then has that kind or status, and any other text gives a
// value whose name differs from it.
template<typename E, std::size_t N>
bool isWrittenName(std::string_view raw, QString (*name)(E), const E (&values)[N])
{
    for (E value : values)
        if (writtenAs(raw, name(value)))
            return true;
    return false;
}

// readDeferred() accepts just the kinds listed here. One left out would make it deny the canonical
// mark where read() grants it.
constexpr BookmarkDocumentKind kStoredKinds[] = {BookmarkDocumentKind::personalNote, BookmarkDocumentKind::aiAnswer,
                                                 BookmarkDocumentKind::bookReference};
constexpr BookmarkVerificationStatus kStoredStatuses[] = {
    BookmarkVerificationStatus::notApplicable, BookmarkVerificationStatus::unverified,
    BookmarkVerificationStatus::needsReview, BookmarkVerificationStatus::verified};

} // namespace

std::optional<BookmarkStoredText::Read> BookmarkStoredText::read(std::string_view text)
{
    std::optional<StoredNoteScan> scan = scanStoredNote(text, true);
    if (!scan)
        return std::nullopt;
    // Only the members are moved into the note; the flag and the raw views are still needed for
    // the checks below.
    const bool canonical = scan->canonical;
    Read out{BookmarkModel::fromStoredMembers(std::move(scan->m)), false};
    const BookmarkModel &note = out.note;
    if (canonical) {
        // The finished note is asked for its names: a text that was not understood yields a kind
        // or status whose name differs from what was stored.
        out.canonical = writtenAs(scan->documentKindRaw, bookmarkDocumentKindName(note.documentKind()))
            && writtenAs(scan->statusRaw, bookmarkVerificationStatusName(note.verificationStatus()))
            && citationsWrittenAs(*scan, note.citations());
    }
    return out;
}

std::optional<BookmarkStoredText::Read> BookmarkStoredText::readDeferred(const QByteArray &list, qsizetype at,
                                                                        qsizetype length)
{
    // The range must lie within `list`; it is not tested here.
    const std::string_view text(list.constData() + at, std::size_t(length));
    std::optional<StoredNoteScan> scan = scanStoredNote(text, false);
    if (!scan)
        return std::nullopt;
    BookmarkModel::Fields known;
    // A missing or null id becomes an empty one.
    known.id = std::move(scan->m.id).value_or(QString());
    // Always has a value, because the scan gives no result without a creation time.
    known.createdAt = *scan->m.createdAt;
    known.updatedAt = scan->m.updatedAt;
    known.deletedAt = scan->m.deletedAt;
    known.citations = std::move(scan->m.citations);
    // No kind or status is made in this mode, so the raw texts are held against every name
    // instead. This has to come before `known`, with the citations it compares, is moved into the
    // note.
    const bool canonical = scan->canonical && isWrittenName(scan->documentKindRaw, &bookmarkDocumentKindName, kStoredKinds)
        && isWrittenName(scan->statusRaw, &bookmarkVerificationStatusName, kStoredStatuses)
        && citationsWrittenAs(*scan, known.citations);
    return Read{BookmarkModel::deferred(std::move(known), list, at, length), canonical};
}

void BookmarkStoredText::write(const BookmarkModel &note, std::string &out)
{
    // Appends to `out` without clearing it, so a caller can write several notes into one string.
    const BookmarkModel::Fields &f = note.fields();
    const auto member = [&](const char *name, const QString &value) {
        out += name;
        appendStoredString(out, value);
    };
    out += "{";
    // The name pieces carry the comma, quotes and colon, and only the first goes without a comma.
    // Their order must match kStoredMemberNames, or the reader would call this output not
    // canonical.
    member("\"id\":", f.id);
    member(",\"title\":", f.title);
    member(",\"agentId\":", f.agentId);
    member(",\"agentTitle\":", f.agentTitle);
    member(",\"fieldName\":", f.fieldName);
    member(",\"fieldId\":", f.fieldId);
    member(",\"arabicExcerpt\":", f.arabicExcerpt);
    member(",\"fullAnswer\":", f.fullAnswer);
    member(",\"bookReference\":", f.bookReference);
    member(",\"pageNumber\":", f.pageNumber);
    if (f.author)
        member(",\"author\":", *f.author);
    else
        out += ",\"author\":null";
    member(",\"createdAt\":", f.createdAt.toIsoString());
    // A note never updated is written with its creation time, so after reading the text back the
    // update time is set.
    member(",\"updatedAt\":", f.updatedAt.value_or(f.createdAt).toIsoString());
    if (f.deletedAt)
        member(",\"deletedAt\":", f.deletedAt->toIsoString());
    else
        out += ",\"deletedAt\":null";
    member(",\"documentKind\":", bookmarkDocumentKindName(f.documentKind));
    member(",\"verificationStatus\":", bookmarkVerificationStatusName(f.verificationStatus));
    // Left out when empty, which is what citationsWrittenAs() expects of a missing member.
    if (!f.citations.isEmpty()) {
        out += ",\"citations\":";
        out += storedCitationsText(f.citations);
    }
    out += "}";
}
