#pragma once

#include <QDateTime>
#include <QHashFunctions>
#include <QString>

#include <optional>

// One message of the in-memory mirror of a notebook page's conversation.
// Ids: "bot_<ms since epoch>" for an answer mirrored while written,
// "history_<position>" for one taken over from the page's transcript.
struct VelmoraChatMessage {
    QString id;
    QString text;
    bool isUser = false;
    QDateTime timestamp;

    VelmoraChatMessage copyWith(std::optional<QString> newText) const
    {
        return {id, newText ? *newText : text, isUser, timestamp};
    }

    // The timestamp takes no part in equality.
    friend bool operator==(const VelmoraChatMessage &a, const VelmoraChatMessage &b)
    {
        return a.id == b.id && a.text == b.text && a.isUser == b.isUser;
    }
};

inline size_t qHash(const VelmoraChatMessage &m, size_t seed = 0)
{
    return qHashMulti(seed, m.id, m.text, m.isUser);
}
