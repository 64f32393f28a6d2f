#pragma once

#include <QColor>

// Colour tokens of the monochrome palette; isDark is the active brightness.
class ZQColors {
public:
    static QColor border(bool isDark);
    static QColor borderSubtle(bool isDark);
    static QColor surfaceSubtle(bool isDark);
    // Text on an inverted panel (dark panel in light theme, light in dark).
    static QColor onInverted(bool isDark);
    static QColor onInvertedMuted(bool isDark);

    // The palette's named roles.
    static QColor ink(bool isDark);
    static QColor secondaryText(bool isDark);
    static QColor tertiaryText(bool isDark);
    static QColor page(bool isDark);
    static QColor raised(bool isDark);
    static QColor error(bool isDark);

    // The colour with its alpha replaced by opacity.
    static QColor atOpacity(QColor color, double opacity);
};
