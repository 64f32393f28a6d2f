#pragma once

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>

#include <string_view>

// JSON read from outside the program (replies) or from the preferences store.
// Copying and printing a document recurse once per level of nesting, so a
// document nested deep enough would overflow the stack long after it was
// read; such documents are refused while they are parsed, before any value
// exists.
namespace zq {

inline constexpr int kMaxJsonDepth = 64;

// The document, or a discarded value (is_discarded()) when the text is not
// one JSON document or nests arrays and objects deeper than maxDepth.
nlohmann::ordered_json parseBoundedJson(std::string_view text, int maxDepth = kMaxJsonDepth);
nlohmann::ordered_json parseBoundedJson(const QByteArray &text, int maxDepth = kMaxJsonDepth);
nlohmann::ordered_json parseBoundedJson(const QString &text, int maxDepth = kMaxJsonDepth);

// Where the string whose opening quote is at `openQuote` closes: the next
// quote not escaped by an odd run of backslashes; npos when none follows.
std::size_t jsonStringEnd(std::string_view text, std::size_t openQuote);

// True when the text is one JSON document nested no deeper than maxDepth.
bool withinJsonDepth(std::string_view text, int maxDepth = kMaxJsonDepth);

} // namespace zq
