#pragma once

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>
#include <nlohmann/json.hpp>

#include <optional>
#include <utility>

// The library figures of one assistant module: how many books, volumes,
// pages and lectures stand behind it.
struct AiLibraryMetadata {
    QString moduleId;
    QString displayName;
    QString arabicName;                 // "" when the entry has none
    qint64 totalBooks = 0;
    QString totalVolumes;               // as written, e.g. "412 jilid"
    qint64 totalPages = 0;
    std::optional<qint64> totalLectures; // none when the entry has no such key

    bool operator==(const AiLibraryMetadata &) const = default;

    // One entry of the figures file.
    static AiLibraryMetadata fromJson(const nlohmann::ordered_json &entry);
};
Q_DECLARE_METATYPE(AiLibraryMetadata)

// The figures of every module, keyed by module key in the order of the file.
class AiLibraryMetadataMap {
public:
    // Adds a key at the end, or replaces the value of a key already there.
    void insert(const QString &key, AiLibraryMetadata value);

    const AiLibraryMetadata *find(const QString &key) const;
    std::optional<AiLibraryMetadata> value(const QString &key) const;
    bool contains(const QString &key) const { return m_index.contains(key); }
    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    const QList<std::pair<QString, AiLibraryMetadata>> &entries() const { return m_entries; }

    bool operator==(const AiLibraryMetadataMap &other) const { return m_entries == other.m_entries; }

private:
    QList<std::pair<QString, AiLibraryMetadata>> m_entries;
    QHash<QString, qsizetype> m_index;
};
