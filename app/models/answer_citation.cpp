/*
 * Converts numbered source references between JSON and objects, and gives them a display text and
 * a hash. tryParse() checks one value and rejects it whole if the source or number is unusable;
 * listFromJson() runs it over an array and drops the rejects, so one bad element does not lose the
 * others.
 */
#include "models/answer_citation.h"

#include <QHashFunctions>

#include <limits>

AnswerCitation::AnswerCitation(QString sourceId, qint64 number, std::optional<QString> excerpt)
    : m_sourceId(std::move(sourceId)), m_number(number), m_excerpt(std::move(excerpt))
{
}

nlohmann::ordered_json AnswerCitation::toJson() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["sourceId"] = m_sourceId.toStdString();
    json["number"] = m_number;
    // Both branches are wrapped as JSON because the conditional operator needs a common type.
    json["excerpt"] = m_excerpt ? nlohmann::ordered_json(m_excerpt->toStdString()) : nlohmann::ordered_json(nullptr);
    return json;
}

std::optional<AnswerCitation> AnswerCitation::tryParse(const nlohmann::ordered_json &value)
{
    if (!value.is_object())
        return std::nullopt;
    const auto source = value.find("sourceId");
    if (source == value.end() || !source->is_string() || source->get_ref<const std::string &>().empty())
        return std::nullopt;
    const auto number = value.find("number");
    if (number == value.end() || !number->is_number_integer())
        return std::nullopt;
    // A larger value, such as 9223372036854775808, would turn negative in qint64.
    if (number->is_number_unsigned() && number->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    std::optional<QString> excerpt;
    // An excerpt of another type is dropped without rejecting the citation.
    if (const auto e = value.find("excerpt"); e != value.end() && e->is_string())
        excerpt = QString::fromStdString(e->get<std::string>());
    return AnswerCitation(QString::fromStdString(source->get<std::string>()), number->get<qint64>(), excerpt);
}

QList<AnswerCitation> AnswerCitation::listFromJson(const nlohmann::ordered_json &value)
{
    QList<AnswerCitation> out;
    if (!value.is_array())
        return out;
    for (const auto &element : value)
        if (auto citation = tryParse(element))
            out.append(std::move(*citation));
    return out;
}

QString AnswerCitation::display() const
{
    // An empty excerpt is shown like a missing one, though operator== tells them apart.
    if (m_excerpt && !m_excerpt->isEmpty())
        return QLatin1Char('[') + QString::number(m_number) + QStringLiteral("] ") + *m_excerpt;
    return QStringLiteral("Rujukan [") + QString::number(m_number) + QLatin1Char(']');
}

size_t qHash(const AnswerCitation &citation, size_t seed)
{
    // has_value() is hashed too, since value_or() alone would give a missing and an empty excerpt
    // the same hash.
    return qHashMulti(seed, citation.sourceId(), citation.number(), citation.excerpt().has_value(),
                      citation.excerpt().value_or(QString()));
}
