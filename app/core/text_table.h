#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

// The three-language text table (Indonesian, English, Arabic), in table order.
class TextTable {
public:
    struct Row {
        QString key;
        std::array<QString, 3> texts;
    };

    // Keys of this form name rows that exist so a literal text can be translated.
    static constexpr QLatin1String textKeyPrefix{"ui_"};

    static const TextTable &instance();
    // Parses a table file: one JSON object, key -> [id, en, ar], in table order.
    static TextTable fromJson(const QByteArray &json, QString *error = nullptr);

    const Row *find(const QString &key) const;
    const std::vector<Row> &rows() const { return m_rows; }

    // The key of the row holding `text` in any language: named rows before
    // text-key rows, then table order. Built on first use.
    std::optional<QString> keyForText(const QString &text) const;

private:
    std::vector<Row> m_rows;
    QHash<QString, int> m_index;
    mutable std::optional<QHash<QString, QString>> m_sourceKeys;
};
