#include "services/scoped_json_list_store.h"

#include "base/bounded_json.h"

#include <QCryptographicHash>

#include <cstring>

namespace list_store_detail {

namespace {

bool isJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::size_t skipJsonSpace(std::string_view text, std::size_t at)
{
    while (at < text.size() && isJsonSpace(text[at]))
        ++at;
    return at;
}

// The end (one past the closing brace) of the object starting at `at`,
// following nested brackets and skipping strings; npos when it does not close.
std::size_t objectEnd(std::string_view text, std::size_t at)
{
    int depth = 0;
    for (std::size_t i = at; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            i = zq::jsonStringEnd(text, i);
            if (i == std::string_view::npos)
                return std::string_view::npos;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            if (--depth == 0)
                return c == '}' ? i + 1 : std::string_view::npos;
            if (depth < 0)
                return std::string_view::npos;
        }
    }
    return std::string_view::npos;
}

} // namespace

ObjectSpanScanner::ObjectSpanScanner(std::string_view text) : m_text(text)
{
    std::size_t at = skipJsonSpace(text, 0);
    if (at >= text.size() || text[at] != '[') {
        m_state = State::Failed;
        return;
    }
    at = skipJsonSpace(text, at + 1);
    if (at < text.size() && text[at] == ']') {
        m_state = skipJsonSpace(text, at + 1) == text.size() ? State::Done : State::Failed;
        return;
    }
    m_at = at;
}

bool ObjectSpanScanner::scan(std::size_t bytes)
{
    const std::size_t stopAt = m_at + bytes;
    while (m_state == State::Scanning && m_at < stopAt) {
        std::size_t at = m_at;
        if (at >= m_text.size() || m_text[at] != '{') {
            m_state = State::Failed;
            break;
        }
        const std::size_t end = objectEnd(m_text, at);
        if (end == std::string_view::npos) {
            m_state = State::Failed;
            break;
        }
        m_spans.emplace_back(qsizetype(at), qsizetype(end - at));
        at = skipJsonSpace(m_text, end);
        if (at >= m_text.size()) {
            m_state = State::Failed;
        } else if (m_text[at] == ']') {
            m_state = skipJsonSpace(m_text, at + 1) == m_text.size() ? State::Done : State::Failed;
        } else if (m_text[at] != ',') {
            m_state = State::Failed;
        } else {
            m_at = skipJsonSpace(m_text, at + 1);
        }
    }
    return m_state == State::Scanning;
}

std::optional<std::vector<Span>> ObjectSpanScanner::take()
{
    if (m_state != State::Done)
        return std::nullopt;
    return std::move(m_spans);
}

std::optional<std::vector<Span>> objectSpans(std::string_view text)
{
    ObjectSpanScanner scanner(text);
    while (scanner.scan(std::string_view::npos / 2)) {
    }
    return scanner.take();
}

Json parseElement(std::string_view text)
{
    // The element sits one level inside the stored array.
    Json value = zq::parseBoundedJson(text, zq::kMaxJsonDepth - 1);
    if (!value.is_discarded() && !value.is_object())
        return Json(Json::value_t::discarded);
    return value;
}

std::optional<Json> decodeObjectArray(std::string_view raw)
{
    Json value = zq::parseBoundedJson(raw);
    if (value.is_discarded() || !value.is_array())
        return std::nullopt;
    for (const Json &element : value)
        if (!element.is_object())
            return std::nullopt;
    return value;
}

std::string encodeCompact(const Json &value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

QByteArray joinArray(const std::vector<std::string_view> &pieces, std::vector<Span> &spans)
{
    qsizetype length = 2 + qsizetype(pieces.empty() ? 0 : pieces.size() - 1);
    for (std::string_view piece : pieces)
        length += qsizetype(piece.size());
    QByteArray text(length, Qt::Uninitialized);
    char *out = text.data();
    qsizetype at = 0;
    out[at++] = '[';
    spans.clear();
    spans.reserve(pieces.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            out[at++] = ',';
        spans.emplace_back(at, qsizetype(pieces[i].size()));
        std::memcpy(out + at, pieces[i].data(), pieces[i].size());
        at += qsizetype(pieces[i].size());
    }
    out[at++] = ']';
    return text;
}

QString backupKey(const QString &key, const QByteArray &raw)
{
    const QByteArray digest = QCryptographicHash::hash(raw, QCryptographicHash::Sha256).toHex();
    return key + QStringLiteral("_corrupt_") + QString::fromLatin1(digest);
}

QCoro::Task<void> preserveDamaged(PreferencesStringStore strings, QString key, QByteArray raw)
{
    const QString backup = backupKey(key, raw);
    const std::optional<QByteArray> existing = co_await strings.readUtf8(backup);
    if (existing && *existing == raw)
        co_return;
    const bool written = co_await strings.writeUtf8(backup, raw);
    if (!written)
        throw SavedDataError(kCannotPreserve);
}

} // namespace list_store_detail
