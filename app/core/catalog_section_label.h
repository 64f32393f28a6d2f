#pragma once

#include <QString>

#include <array>

// Short labels, in the interface language, for the Arabic science sections
// the catalogues write.
class CatalogSectionLabel {
public:
    struct Row {
        const char16_t *prefix; // Arabic, as the catalogues begin the section
        const char16_t *id;
        const char16_t *en;
        const char16_t *ar;
    };

    // In table order; the first row whose prefix begins a section wins.
    static const std::array<Row, 26> &rows();

    // The label of the first row whose prefix begins the trimmed section; the
    // section itself when no row does; the "not recorded" text when it is
    // empty or "-".
    static QString of(const QString &section);
};
