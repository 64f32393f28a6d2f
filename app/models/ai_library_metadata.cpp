/*
 * Reads the library figures of one module from a JSON entry and keeps such records in a map that
 * preserves insertion order. The map pairs a list, which holds the order, with a hash from key to
 * list position. insert() must keep both in step, since find() trusts the stored position and
 * value() builds on find().
 */
#include "models/ai_library_metadata.h"

#include "models/catalog_json.h"

AiLibraryMetadata AiLibraryMetadata::fromJson(const nlohmann::ordered_json &entry)
{
    using namespace catalog_json;
    AiLibraryMetadata m;
    m.moduleId = trimmedText(present(entry, "id_modul"));
    m.displayName = trimmedText(firstPresent(entry, {"nama_tampilan", "nama"}));
    m.arabicName = trimmedText(present(entry, "nama_arab"));
    m.totalBooks = integer(present(entry, "total_kitab"));
    m.totalVolumes = trimmedText(firstPresent(entry, {"total_jilid_fisik", "total_jilid"}));
    m.totalPages = integer(firstPresent(entry, {"total_halaman_fisik", "total_halaman"}));
    // Set only when the key is there, so a missing figure stays distinct from zero.
    if (const auto *lectures = present(entry, "total_muhadharah"))
        m.totalLectures = integer(lectures);
    return m;
}

void AiLibraryMetadataMap::insert(const QString &key, AiLibraryMetadata value)
{
    const auto it = m_index.constFind(key);
    if (it != m_index.constEnd()) {
        // Replacing in place keeps the key's position, so the index needs no change.
        m_entries[*it].second = std::move(value);
        return;
    }
    // The size before the append is the new entry's position.
    m_index.insert(key, m_entries.size());
    m_entries.append({key, std::move(value)});
}

const AiLibraryMetadata *AiLibraryMetadataMap::find(const QString &key) const
{
    const auto it = m_index.constFind(key);
    return it == m_index.constEnd() ? nullptr : &m_entries.at(*it).second;
}

std::optional<AiLibraryMetadata> AiLibraryMetadataMap::value(const QString &key) const
{
    const AiLibraryMetadata *found = find(key);
    return found ? std::optional<AiLibraryMetadata>(*found) : std::nullopt;
}
