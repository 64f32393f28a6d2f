/*
 * Loads the three-language text table from a bundled JSON resource and answers lookups both ways,
 * from key to row and from text back to key. instance() parses once through fromJson, which fills
 * the rows and their index together. keyForText derives its reverse map from the rows on first
 * use, so the rows must be complete by then.
 */
#include "core/text_table.h"

#include <QDebug>
#include <QFile>
#include <nlohmann/json.hpp>

const TextTable &TextTable::instance()
{
    static const TextTable table = [] {
        QFile f(QStringLiteral(":/assets/data/text_table.json"));
        // Without the resource the table is empty, and lookups find nothing.
        if (!f.open(QIODevice::ReadOnly)) {
            qWarning() << "[Loc] Text table missing";
            return TextTable();
        }
        QString error;
        TextTable t = fromJson(f.readAll(), &error);
        if (!error.isEmpty())
            qWarning().noquote() << "[Loc] Text table:" << error;
        return t;
    }();
    return table;
}

TextTable TextTable::fromJson(const QByteArray &json, QString *error)
{
    TextTable t;
    // With exceptions off, malformed input gives a discarded value, which the object check
    // rejects.
    const auto doc = nlohmann::ordered_json::parse(json.constData(), json.constData() + json.size(), nullptr, false);
    if (!doc.is_object()) {
        if (error)
            *error = QStringLiteral("not a JSON object");
        return t;
    }
    for (const auto &[key, value] : doc.items()) {
        if (!value.is_array() || value.size() != 3 || !value[0].is_string() || !value[1].is_string()
            || !value[2].is_string()) {
            // A bad row is skipped and the rest still load; the error keeps only the last one.
            if (error)
                *error = QStringLiteral("row %1 is not three texts").arg(QString::fromStdString(key));
            continue;
        }
        Row row;
        row.key = QString::fromStdString(key);
        for (int i = 0; i < 3; ++i)
            row.texts[i] = QString::fromStdString(value[i].get<std::string>());
        // The size before push_back is the new row's position; row.key must be read before the
        // move.
        t.m_index.insert(row.key, int(t.m_rows.size()));
        t.m_rows.push_back(std::move(row));
    }
    return t;
}

const TextTable::Row *TextTable::find(const QString &key) const
{
    auto it = m_index.constFind(key);
    return it == m_index.constEnd() ? nullptr : &m_rows[*it];
}

std::optional<QString> TextTable::keyForText(const QString &text) const
{
    if (!m_sourceKeys) {
        QHash<QString, QString> map;
        map.reserve(int(m_rows.size()) * 3);
        // Named rows go first, "ui_" rows second. The first insertion wins, so a text found in
        // both gives the named key.
        for (const bool textKeys : {false, true}) {
            for (const Row &row : m_rows) {
                if (row.key.startsWith(textKeyPrefix) != textKeys)
                    continue;
                for (const QString &t : row.texts)
                    if (!map.contains(t))
                        map.insert(t, row.key);
            }
        }
        m_sourceKeys = std::move(map);
    }
    auto it = m_sourceKeys->constFind(text);
    if (it == m_sourceKeys->constEnd())
        return std::nullopt;
    return *it;
}
