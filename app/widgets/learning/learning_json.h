#pragma once

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

// Safe reading of the learning module's data files: a value of the wrong kind
// reads as absent instead of throwing, so a damaged file shows less, never
// crashes a page.
namespace learning {

using Json = nlohmann::ordered_json;

// The value under key, or null when object is not an object or lacks it.
const Json &member(const Json &object, std::string_view key);
// Element i of an array, or null.
const Json &element(const Json &array, size_t i);
// A JSON text as a QString; empty for anything else.
QString text(const Json &value);
// The texts of an array, skipping anything that is not a text.
QStringList texts(const Json &array);
// An integer value, when value is one.
std::optional<qint64> integer(const Json &value);

// The text of a localized text object ({"id", "en", "ar"}) for a language:
// the language's own text, else the Indonesian one. A plain text stands for
// itself in every language.
QString localized(const Json &value, const QString &language);

// Parses a data file; an object top level only, nested no deeper than
// zq::kMaxJsonDepth. Null on any failure.
Json parseObject(const QByteArray &bytes);

} // namespace learning
