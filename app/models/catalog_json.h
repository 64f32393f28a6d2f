#pragma once

#include <QString>
#include <nlohmann/json.hpp>

#include <initializer_list>
#include <optional>

// Small readers shared by the catalogue and figures records.
namespace catalog_json {

using Json = nlohmann::ordered_json;

// The member's value when the object has it and it is not null, else nullptr.
const Json *present(const Json &object, const char *key);
// The first of keys whose value is present (absent and null are skipped).
const Json *firstPresent(const Json &object, std::initializer_list<const char *> keys);
// A value as text: a string as it stands, a number in its decimal form,
// anything else in its JSON form.
QString textForm(const Json &value);
// The text rule of the research-library readers: absent or null gives "",
// anything else its text form, trimmed.
QString trimmedText(const Json *value);
// The integer rule: an integer unchanged, a real rounded half away from zero,
// anything else its text with every character but 0-9 dropped, then read;
// absent, null, nothing left or too long for 64 bits gives 0.
qint64 integer(const Json *value);
// As integer, but absent, null or a value without any ASCII digit gives none.
std::optional<qint64> optionalInteger(const Json *value);
// A JSON text as UTF-8 bytes, decoded keeping member order; throws the
// decoder's error when it is not JSON.
Json decode(const QByteArray &text);

} // namespace catalog_json
