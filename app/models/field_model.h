#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// One field of study; the ten built-in fields group the assistants.
struct FieldModel {
    QString id;
    QString name;        // Indonesian
    QString description; // Indonesian
    QString icon;        // bundled Material symbol, e.g. "balance_rounded"
    int agentCount = 0;
    QStringList agentIds;

    bool operator==(const FieldModel &other) const = default;

    // The ten built-in fields, in display order.
    static const std::vector<FieldModel> &builtIn();
    // The first built-in field with this id.
    static std::optional<FieldModel> byId(const QString &id);
};
Q_DECLARE_METATYPE(FieldModel)
