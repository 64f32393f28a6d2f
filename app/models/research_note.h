#pragma once

#include "core/date_time.h"

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

#include <optional>

// The book card's record of a saved book, kept per user on the device only.
struct ResearchNote {
    QString id;
    QString agentId;
    QString agentTitle;
    QString title;
    QString excerpt;
    std::optional<QString> bookTitle;
    std::optional<QString> bookVolume;
    std::optional<QString> bookPage;
    QStringList tags;
    zq::DateTime createdAt;

    // The ten keys "id", "agent_id", "agent_title", "title", "excerpt",
    // "book_title", "book_volume", "book_page" (null when absent), "tags",
    // "created_at", in this order.
    nlohmann::ordered_json toMap() const;
    // Missing texts are empty (or absent for the book fields), missing tags
    // none, a missing or unreadable "created_at" is now. Throws
    // RecordTypeError for a present value of the wrong type.
    static ResearchNote fromMap(const nlohmann::ordered_json &map);

    bool operator==(const ResearchNote &other) const = default;
};
