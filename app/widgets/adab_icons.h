#pragma once

#include <QString>
#include <optional>

// The section icons of the guideline pages.
class AdabIcons {
public:
    // The icon name (under assets/icons) for "guideline_02" .. "guideline_09",
    // none for any other id.
    static std::optional<QString> forSection(const QString &sectionId);
};
