#pragma once

#include <QMetaType>
#include <QString>

// One sub-assistant of an assistant. Its id is also an assistant id for
// availability and notebook addresses.
struct SubAgentModel {
    QString id;
    QString storedName; // Latin script
    QString nameArabic;
    QString storedDescription; // Latin script, Indonesian
    QString descriptionArabic;
    QString icon; // one emoji

    // The Arabic name in the Arabic interface, else the Latin name translated.
    QString name() const;
    // The Arabic description in the Arabic interface, else the Latin one translated.
    QString description() const;

    bool operator==(const SubAgentModel &other) const = default;
};
Q_DECLARE_METATYPE(SubAgentModel)
