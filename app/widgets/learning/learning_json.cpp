/*
 * Reads values out of parsed JSON so that a missing key or a wrong kind gives null or empty
 * instead of an exception. The lookups return references, either into the document, which must
 * outlive them, or to one shared null, so they can be chained without checks in between.
 */
#include "widgets/learning/learning_json.h"

#include "base/bounded_json.h"

#include <QByteArray>
#include <limits>

namespace learning {

namespace {
const Json &nullJson()
{
    // Static, because callers hold a reference to it after the return.
    static const Json none;
    return none;
}
} // namespace

const Json &member(const Json &object, std::string_view key)
{
    if (!object.is_object())
        return nullJson();
    const auto found = object.find(key);
    return found == object.end() ? nullJson() : *found;
}

const Json &element(const Json &array, size_t i)
{
    if (!array.is_array() || i >= array.size())
        return nullJson();
    return array[i];
}

QString text(const Json &value)
{
    if (!value.is_string())
        return QString();
    return QString::fromStdString(value.get_ref<const std::string &>());
}

QStringList texts(const Json &array)
{
    QStringList out;
    if (!array.is_array())
        return out;
    for (const Json &item : array)
        if (item.is_string())
            out << text(item);
    return out;
}

std::optional<qint64> integer(const Json &value)
{
    // Tested first, since is_number_integer is true for unsigned values too. 9223372036854775808,
    // one past the qint64 maximum, gives nothing instead of wrapping to a negative number.
    if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        if (v > std::uint64_t(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(v);
    }
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    return std::nullopt;
}

QString localized(const Json &value, const QString &language)
{
    if (value.is_string())
        return text(value);
    const Json &own = member(value, language.toStdString());
    if (own.is_string())
        return text(own);
    // Also reached when value is not an object: both lookups then give null and the result is
    // empty.
    return text(member(value, "id"));
}

Json parseObject(const QByteArray &bytes)
{
    // Bounded: the deck copies its slides, and a copy recurses once per level.
    Json doc = zq::parseBoundedJson(bytes);
    if (doc.is_discarded() || !doc.is_object())
        return Json();
    return doc;
}

} // namespace learning
