#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

// The three-language text table (Indonesian, English, Arabic), in table order.
class TextTable {
public:
    struct Row {
        QString key;
        std::array<QString, 3> texts;
    };

    static const TextTable &instance();
    // Parses a table file: one JSON object, key -> [id, en, ar], in table order.
    static TextTable fromJson(const QByteArray &json, QString *error = nullptr);

    const Row *find(const QString &key) const;
    const std::vector<Row> &rows() const { return m_rows; }

private:
    std::vector<Row> m_rows;
    QHash<QString, int> m_index;
};
