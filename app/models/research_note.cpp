#include "models/research_note.h"

#include "models/record_type_error.h"

namespace {

using Json = nlohmann::ordered_json;

std::optional<QString> optionalNoteText(const Json &map, const char *key)
{
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw RecordTypeError(key);
    return QString::fromStdString(it->get_ref<const std::string &>());
}

Json textOrNull(const std::optional<QString> &value) { return value ? Json(value->toStdString()) : Json(nullptr); }

} // namespace

Json ResearchNote::toMap() const
{
    Json map = Json::object();
    map["id"] = id.toStdString();
    map["agent_id"] = agentId.toStdString();
    map["agent_title"] = agentTitle.toStdString();
    map["title"] = title.toStdString();
    map["excerpt"] = excerpt.toStdString();
    map["book_title"] = textOrNull(bookTitle);
    map["book_volume"] = textOrNull(bookVolume);
    map["book_page"] = textOrNull(bookPage);
    Json tagArray = Json::array();
    for (const QString &tag : tags)
        tagArray.push_back(tag.toStdString());
    map["tags"] = std::move(tagArray);
    map["created_at"] = createdAt.toIsoString().toStdString();
    return map;
}

ResearchNote ResearchNote::fromMap(const Json &map)
{
    if (!map.is_object())
        throw RecordTypeError("research note");
    ResearchNote note;
    note.id = optionalNoteText(map, "id").value_or(QString());
    note.agentId = optionalNoteText(map, "agent_id").value_or(QString());
    note.agentTitle = optionalNoteText(map, "agent_title").value_or(QString());
    note.title = optionalNoteText(map, "title").value_or(QString());
    note.excerpt = optionalNoteText(map, "excerpt").value_or(QString());
    note.bookTitle = optionalNoteText(map, "book_title");
    note.bookVolume = optionalNoteText(map, "book_volume");
    note.bookPage = optionalNoteText(map, "book_page");
    if (const auto tags = map.find("tags"); tags != map.end() && !tags->is_null()) {
        if (!tags->is_array())
            throw RecordTypeError("tags");
        for (const Json &tag : *tags) {
            if (!tag.is_string())
                throw RecordTypeError("tags");
            note.tags << QString::fromStdString(tag.get_ref<const std::string &>());
        }
    }
    std::optional<zq::DateTime> created;
    if (const auto at = map.find("created_at"); at != map.end() && at->is_string())
        created = zq::DateTime::parse(QString::fromStdString(at->get_ref<const std::string &>()));
    note.createdAt = created ? *created : zq::DateTime::now();
    return note;
}
