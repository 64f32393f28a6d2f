/*
 * Reads loosely typed JSON members without throwing over their type. The lookups fold absent, null
 * and "not an object" into a null pointer, so the value readers need a single null test. The
 * integer readers then branch on the JSON type: integers are range-checked, reals rounded, and
 * anything else is reduced to the ASCII digits of its text form.
 */
#include "models/catalog_json.h"

#include <QByteArray>

#include <cmath>
#include <limits>

namespace catalog_json {

const Json *present(const Json &object, const char *key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

const Json *firstPresent(const Json &object, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        if (const Json *value = present(object, key))
            return value;
    }
    return nullptr;
}

QString textForm(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get_ref<const std::string &>());
    // Compact output with non-ASCII characters left unescaped; the replace handler substitutes
    // invalid UTF-8, where the default handler would throw.
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

QString trimmedText(const Json *value) { return value ? textForm(*value).trimmed() : QString(); }

namespace {
std::optional<qint64> fromInteger(const Json &value)
{
    if (value.is_number_unsigned()) {
        const auto n = value.get<std::uint64_t>();
        // Casting a larger value would turn it negative, so it gives none, which both callers turn
        // into 0.
        if (n > std::uint64_t(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(n);
    }
    return value.get<std::int64_t>();
}

std::optional<qint64> fromReal(double real)
{
    const double rounded = std::round(real); // halves away from zero
    // The bound is 2^63, the first double past the qint64 range, hence >= above but only < below,
    // where -2^63 itself still fits. The test has to precede the cast, which is undefined for NaN
    // and out-of-range values.
    if (!std::isfinite(rounded) || rounded >= 9.2233720368547758e18 || rounded < -9.2233720368547758e18)
        return std::nullopt;
    return qint64(rounded);
}

// Digits 0-9 kept, in order; everything else dropped.
QString asciiDigits(const QString &text)
{
    QString digits;
    digits.reserve(text.size());
    for (const QChar c : text) {
        // Signs and separators go too: "1.234" gives 1234 and "-5" gives 5.
        if (c >= u'0' && c <= u'9')
            digits.append(c);
    }
    return digits;
}

qint64 readDigits(const QString &digits)
{
    bool ok = false;
    // toLongLong reports failure for an empty string as well as for an overflow, so both read as
    // 0.
    const qint64 n = digits.toLongLong(&ok);
    return ok ? n : 0;
}
} // namespace

qint64 integer(const Json *value)
{
    if (!value)
        return 0;
    if (value->is_number_integer())
        return fromInteger(*value).value_or(0);
    if (value->is_number_float())
        return fromReal(value->get<double>()).value_or(0);
    return readDigits(asciiDigits(textForm(*value)));
}

std::optional<qint64> optionalInteger(const Json *value)
{
    if (!value)
        return std::nullopt;
    // A number never gives none, even out of range, where it gives 0. Only text can: "3 jilid"
    // gives 3, "-" gives none.
    if (value->is_number_integer())
        return fromInteger(*value).value_or(0);
    if (value->is_number_float())
        return fromReal(value->get<double>()).value_or(0);
    const QString digits = asciiDigits(textForm(*value));
    if (digits.isEmpty())
        return std::nullopt;
    return readDigits(digits);
}

Json decode(const QByteArray &text) { return Json::parse(text.constData(), text.constData() + text.size()); }

} // namespace catalog_json
