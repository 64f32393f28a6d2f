#pragma once

#include <QString>

#include <optional>

// The built-in notebook of every assistant and of the older ids that stand for
// it: "https://" + the notebook service host + "/notebook/" + the notebook's id.
class CanonicalNotebookCatalog {
public:
    // The address for `id` exactly as given (no trimming, case-sensitive).
    static std::optional<QString> getUrl(const QString &id);
    // Every key the catalogue knows.
    static QStringList keys();
};
