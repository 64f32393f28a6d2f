#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <nlohmann/json.hpp>

#include <optional>

// One numbered source reference of a note, as shown in the answer it came
// from. Citations arrive with stored and cloud notes; nothing here makes them.
class AnswerCitation {
public:
    // `sourceId` should not be empty; tryParse never gives an empty one.
    AnswerCitation(QString sourceId, qint64 number, std::optional<QString> excerpt = std::nullopt);

    const QString &sourceId() const { return m_sourceId; }
    qint64 number() const { return m_number; }
    const std::optional<QString> &excerpt() const { return m_excerpt; }

    // {"sourceId", "number", "excerpt"}; "excerpt" is null when absent.
    nlohmann::ordered_json toJson() const;
    // A citation only for an object with a non-empty "sourceId" text and an
    // integer "number"; "excerpt" is kept when it is a text.
    static std::optional<AnswerCitation> tryParse(const nlohmann::ordered_json &value);
    // Every element of an array that parses, in order; nothing for a non-array.
    static QList<AnswerCitation> listFromJson(const nlohmann::ordered_json &value);

    // "[3] excerpt", or "Rujukan [3]" without an excerpt.
    QString display() const;

    bool operator==(const AnswerCitation &other) const = default;

private:
    QString m_sourceId;
    qint64 m_number = 0;
    std::optional<QString> m_excerpt;
};

size_t qHash(const AnswerCitation &citation, size_t seed = 0);

Q_DECLARE_METATYPE(AnswerCitation)
