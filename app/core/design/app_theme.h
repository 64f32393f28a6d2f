/*
 * Value types that together describe one look of the application, and the static lookup that hands
 * out the finished theme for light or dark. The component structs hold colours, text styles,
 * corner shapes and sizes, and AppThemeData gathers them. A widget asks at() for its theme; the
 * brightness found by isDarkAt() goes to forBrightness(), which picks one of the two themes.
 * Equality is defaulted member by member in each struct, so two whole themes compare with a single
 * ==.
 */
#pragma once

#include "core/design/zq_button_style.h"
#include "core/design/zq_colors.h"
#include "core/design/zq_radius.h"
#include "core/design/zq_text_style.h"

#include <QColor>
#include <QString>

// A pointer is all this header needs, so the widget header stays out of the files that include it.
class QWidget;

// Material 3 colour roles of one brightness.
struct ZQColorScheme {
    // A QColor left unset is invalid, not transparent: its alpha reads 255 and its channels 0, so
    // a forgotten role shows up as black.
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
    QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    QColor tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
    QColor error, onError, errorContainer, onErrorContainer;
    QColor surface, onSurface;
    QColor surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh, surfaceContainerHighest;
    QColor outline, outlineVariant, shadow, scrim, inverseSurface, inversePrimary;
    // QColor equality also compares the colour model, so one shade stored as RGB and as HSV counts
    // as different.
    bool operator==(const ZQColorScheme &) const = default;
};

// The styles are fixed when they are built, with the face and line height chosen for the interface
// language of that moment. A change of language therefore needs a new text theme.
struct ZQTextTheme {
    ZQTextStyle displayLarge, displayMedium, displaySmall;
    ZQTextStyle headlineLarge, headlineMedium, headlineSmall;
    ZQTextStyle titleLarge, titleMedium, titleSmall;
    ZQTextStyle bodyLarge, bodyMedium, bodySmall;
    ZQTextStyle labelLarge, labelMedium, labelSmall;
    bool operator==(const ZQTextTheme &) const = default;
};

struct ZQAppBarTheme {
    QColor background, foreground, actionsForeground;
    int iconSize = 22;
    int titleSpacing = 20;
    bool centerTitle = false;
    double elevation = 0;
    ZQTextStyle titleStyle;
    QString backIcon;
    int backIconSize = 22;
    bool operator==(const ZQAppBarTheme &) const = default;
};

struct ZQCardTheme {
    QColor fill, border;
    double borderWidth = 1;
    ZQCorners shape;
    int margin = 0;
    bool operator==(const ZQCardTheme &) const = default;
};

struct ZQDividerTheme {
    QColor color;
    double space = 1;
    double thickness = 1;
    bool operator==(const ZQDividerTheme &) const = default;
};

struct ZQBottomSheetTheme {
    QColor fill;
    ZQCorners shape;
    bool operator==(const ZQBottomSheetTheme &) const = default;
};

struct ZQSnackBarTheme {
    // The border starts transparent and 0 wide, so an outline appears once both are set. Without
    // the initialiser its alpha would read 255.
    QColor fill, text, border = Qt::transparent;
    double borderWidth = 0;
    ZQCorners shape;
    ZQTextStyle textStyle;
    bool operator==(const ZQSnackBarTheme &) const = default;
};

struct ZQInputTheme {
    QColor fill, hint, border, focusedBorder;
    int paddingH = 16;
    int paddingV = 14;
    ZQCorners shape;
    double borderWidth = 1;
    double focusedBorderWidth = 1.5;
    ZQTextStyle hintStyle;
    bool operator==(const ZQInputTheme &) const = default;
};

struct ZQTooltipTheme {
    QColor fill, text, border = Qt::transparent;
    double borderWidth = 0;
    ZQCorners shape;
    ZQTextStyle textStyle;
    bool operator==(const ZQTooltipTheme &) const = default;
};

struct ZQPopupMenuTheme {
    QColor fill, border, shadow;
    ZQCorners shape;
    double borderWidth = 0.8;
    int padding = 6;
    int elevation = 6;
    bool operator==(const ZQPopupMenuTheme &) const = default;
};

struct ZQDialogTheme {
    QColor fill, border, titleColor, contentColor;
    ZQCorners shape;
    double borderWidth = 1;
    ZQTextStyle titleStyle, contentStyle;
    int maxWidth = 560;
    bool operator==(const ZQDialogTheme &) const = default;
};

struct ZQChipTheme {
    QColor fill, disabledFill, selectedFill;
    int paddingH = 12;
    int paddingV = 8;
    ZQCorners shape;
    ZQTextStyle labelStyle;
    QColor labelColor, selectedLabelColor;
    bool showCheckmark = false;
    bool operator==(const ZQChipTheme &) const = default;
};

// The selected item has its own label style and icon colour, so selection does not rest on the
// indicator alone.
struct ZQNavigationTheme {
    int height = 68; // bar only
    QColor fill, indicator;
    ZQTextStyle label, selectedLabel;
    int iconSize = 24;
    QColor icon, selectedIcon;
    bool operator==(const ZQNavigationTheme &) const = default;
};

// One complete application theme.
struct AppThemeData {
    bool isDark = false;
    ZQColorScheme colors;
    QColor scaffoldBackground;
    ZQTextTheme text;
    ZQAppBarTheme appBar;
    ZQCardTheme card;
    ZQDividerTheme divider;
    ZQBottomSheetTheme bottomSheet;
    ZQSnackBarTheme snackBar;
    ZQInputTheme input;
    ZQTooltipTheme tooltip;
    ZQPopupMenuTheme popupMenu;
    ZQDialogTheme dialog;
    // ZQButton takes one of these four by its variant, unless the button has a style function of
    // its own.
    ZQButtonStyle filledButton, elevatedButton, outlinedButton, textButton;
    ZQChipTheme chip;
    ZQNavigationTheme navigationBar, navigationRail;
    // A new member is compared automatically, but its type needs an == too, or this operator
    // becomes deleted.
    bool operator==(const AppThemeData &) const = default;
};

// The light and dark themes. Text styles follow the interface language of
// the moment: a read after a change of language gives that language's theme.
// Interface thread only.
class AppTheme {
public:
    // A style copied out of the theme keeps the language it was read in, which is why ZQButton
    // reads its style again for each size hint and paint.
    static const AppThemeData &lightTheme();
    static const AppThemeData &darkTheme();
    // Both branches return references, so the choice copies no theme.
    static const AppThemeData &forBrightness(bool isDark) { return isDark ? darkTheme() : lightTheme(); }

    // The brightness a widget is shown in: set on a root with applyTo (the
    // root view, the failure application, the login screen); light when none.
    static bool isDarkAt(const QWidget *widget);
    // Looks up the brightness on each call. Code that needs the flag as well can call isDarkAt()
    // once and then forBrightness(), as ZQButton::buttonStyle() does.
    static const AppThemeData &at(const QWidget *widget) { return forBrightness(isDarkAt(widget)); }
    // Marks root with the brightness and gives it the theme's palette and
    // interface font, which its children inherit. Call again on a language change.
    static void applyTo(QWidget *root, bool isDark);

private:
    static const AppThemeData &built(bool isDark);
    static AppThemeData base(bool isDark);
    // Takes the starting theme by value, so changes made to it do not reach the caller's object.
    static AppThemeData withComponents(AppThemeData base, bool isDark);
    static ZQTextTheme buildTextTheme(bool isDark);
};
