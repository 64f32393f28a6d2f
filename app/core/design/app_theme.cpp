/*
 * Builds the light and dark themes and applies one to a widget tree. base() fills in colours, text
 * styles and simple surfaces, withComponents() adds buttons, chips and navigation on top, and
 * built() keeps the finished result for each pair of brightness and script. applyTo() records a
 * widget as a root with its brightness and sets its palette and font; isDarkAt() later finds that
 * record by walking up the parents. The roots and the kept themes are static state without a lock,
 * so they belong to the GUI thread.
 */
#include "core/design/app_theme.h"

#include "core/design/scholarly_fonts.h"
#include "core/design/zq_typography.h"
#include "core/loc.h"

#include <QHash>
#include <QPalette>
#include <QVariant>
#include <QWidget>
#include <optional>

namespace {
// The roots given a brightness, by address. Every size hint and paint walks
// up its widget's parents to one; a hash lookup per level, where a dynamic
// property searched each class's own properties first.
QHash<const QWidget *, bool> &brightnessRoots()
{
    static QHash<const QWidget *, bool> roots;
    return roots;
}

// QColor(QRgb) ignores the alpha byte and yields an opaque colour, so c(0x171717) is solid
// although its top byte is zero.
QColor c(QRgb rgb) { return QColor(rgb); }

ZQColorScheme scheme(bool d)
{
    // Each "on" colour is the one drawn over its partner, so change the two together: dark primary
    // 0xF5F5F5 carries 0x171717, and light swaps to 0x171717 under 0xFFFFFF. Neighbouring surface
    // roles often share a value, such as surfaceContainerHigh and surfaceContainerHighest.
    ZQColorScheme s;
    s.primary = d ? c(0xF5F5F5) : c(0x171717);
    s.onPrimary = d ? c(0x171717) : c(0xFFFFFF);
    s.primaryContainer = d ? c(0x222222) : c(0xF0F0F0);
    s.onPrimaryContainer = d ? c(0xF5F5F5) : c(0x171717);
    s.secondary = d ? c(0xF5F5F5) : c(0x171717);
    s.onSecondary = d ? c(0x151515) : c(0xFFFFFF);
    s.secondaryContainer = d ? c(0x353535) : c(0xEDEDED);
    s.onSecondaryContainer = d ? c(0xF5F5F5) : c(0x171717);
    s.tertiary = d ? c(0xB8B8B8) : c(0x606060);
    s.onTertiary = d ? c(0x151515) : c(0xFFFFFF);
    s.tertiaryContainer = d ? c(0x353535) : c(0xEDEDED);
    s.onTertiaryContainer = d ? c(0xF5F5F5) : c(0x171717);
    s.error = d ? c(0xF87171) : c(0xB91C1C);
    s.onError = d ? c(0x171717) : c(0xFFFFFF);
    s.errorContainer = d ? c(0x2F1616) : c(0xFEF2F2);
    // Text on the error container repeats the error colour itself; a new error colour has to be
    // entered in both places.
    s.onErrorContainer = d ? c(0xF87171) : c(0xB91C1C);
    s.surface = d ? c(0x151515) : c(0xF6F6F6);
    s.onSurface = d ? c(0xF5F5F5) : c(0x171717);
    s.surfaceContainerLowest = d ? c(0x151515) : c(0xFFFFFF);
    s.surfaceContainerLow = d ? c(0x151515) : c(0xF6F6F6);
    s.surfaceContainer = d ? c(0x292929) : c(0xFFFFFF);
    s.surfaceContainerHigh = d ? c(0x353535) : c(0xEDEDED);
    s.surfaceContainerHighest = d ? c(0x353535) : c(0xEDEDED);
    s.outline = d ? c(0x454545) : c(0xDADADA);
    s.outlineVariant = d ? c(0x2D2D2D) : c(0xEBEBEB);
    s.shadow = c(0x000000);
    s.scrim = c(0x000000);
    s.inverseSurface = d ? c(0xFFFFFF) : c(0x292929);
    s.inversePrimary = d ? c(0x171717) : c(0xF5F5F5);
    return s;
}

// Height and letter spacing are optional; left out, they reach ScholarlyFonts as empty values
// rather than as zero.
ZQTextStyle outfit(QColor color, int weight, double size, std::optional<double> height = {},
                   std::optional<double> letterSpacing = {})
{
    return ScholarlyFonts::outfit(
        {.color = color, .fontSize = size, .fontWeight = weight, .height = height, .letterSpacing = letterSpacing});
}

ZQTextStyle newsreader(QColor color, int weight, double size, double letterSpacing)
{
    return ScholarlyFonts::newsreader(color, weight, size, {}, letterSpacing);
}

// The toolkit's defaults for the roles this theme leaves alone.
ZQTextStyle toolkitDefault(QColor color, int weight, double size, double height, double letterSpacing)
{
    ZQTextStyle s;
    s.color = color;
    s.weight = weight;
    s.size = size;
    s.height = height;
    s.letterSpacing = letterSpacing;
    return s;
}
} // namespace

ZQTextTheme AppTheme::buildTextTheme(bool d)
{
    const QColor primary = ZQColors::ink(d);
    const QColor secondary = ZQColors::secondaryText(d);
    const QColor tertiary = ZQColors::tertiaryText(d);
    // Three sources are mixed: newsreader() for most display and headline roles and titleLarge,
    // outfit() for most of the smaller roles, and toolkitDefault() for displaySmall, headlineSmall
    // and labelMedium. The last sets no family here.
    ZQTextTheme t;
    t.displayLarge = newsreader(primary, 700, 36, -0.6);
    t.displayMedium = newsreader(primary, 600, 26, -0.4);
    t.displaySmall = toolkitDefault(primary, 400, 36, 1.22, 0);
    t.headlineLarge = newsreader(primary, 600, 26, -0.3);
    t.headlineMedium = newsreader(primary, 600, 20, -0.2);
    t.headlineSmall = toolkitDefault(primary, 400, 24, 1.33, 0);
    t.titleLarge = newsreader(primary, 600, 16, -0.1);
    t.titleMedium = outfit(primary, 600, 16);
    t.titleSmall = outfit(secondary, 600, 14);
    t.bodyLarge = outfit(primary, 400, 16, 1.55);
    t.bodyMedium = outfit(secondary, 400, 14, 1.45);
    t.bodySmall = outfit(tertiary, 400, 12, 1.4);
    t.labelLarge = outfit(primary, 600, 14);
    t.labelMedium = toolkitDefault(primary, 500, 12, 1.33, 0.5);
    // The empty braces skip the height so that 0.2 lands on the letter spacing.
    t.labelSmall = outfit(tertiary, 500, 11, {}, 0.2);
    return t;
}

// First of two stages. The app bar's title style and the component styles are still unset on
// return; withComponents() fills them in.
AppThemeData AppTheme::base(bool d)
{
    AppThemeData t;
    t.isDark = d;
    t.colors = scheme(d);
    t.scaffoldBackground = ZQColors::page(d);
    t.text = buildTextTheme(d);

    t.appBar.background = ZQColors::page(d);
    t.appBar.foreground = ZQColors::ink(d);
    t.appBar.actionsForeground = ZQColors::secondaryText(d);
    t.appBar.backIcon = QStringLiteral("arrow_back_rounded");

    // Positional initialisers: the values follow the declaration order of the theme's fields, so
    // reordering those fields changes the meaning here.
    t.card = {ZQColors::raised(d), ZQColors::border(d), 1, ZQRadius::cardBorder(), 0};
    t.divider = {ZQColors::border(d), 1, 1};
    t.bottomSheet = {ZQColors::raised(d), ZQRadius::sheetBorder()};

    t.snackBar.fill = d ? c(0x353535) : c(0x171717);
    t.snackBar.text = d ? c(0xF5F5F5) : c(0xFFFFFF);
    // The light snack bar has no outline: a transparent colour and, on the next line, a width of
    // 0. The tooltip below works the same way.
    t.snackBar.border = d ? c(0x454545) : QColor(Qt::transparent);
    t.snackBar.borderWidth = d ? 1 : 0;
    t.snackBar.shape = ZQCorners::all(28);
    // Reads the text colour assigned above, so it has to come after it; the hint, tooltip and
    // dialog styles depend on their colours in the same way.
    t.snackBar.textStyle = outfit(t.snackBar.text, 400, 14);

    t.input.fill = ZQColors::raised(d);
    t.input.hint = ZQColors::tertiaryText(d);
    t.input.border = d ? c(0x808080) : c(0x767676);
    t.input.focusedBorder = ZQColors::ink(d);
    t.input.shape = ZQRadius::inputBorder();
    t.input.hintStyle = outfit(t.input.hint, 400, 14);

    t.tooltip.fill = d ? c(0x353535) : c(0x171717);
    t.tooltip.text = d ? c(0xF5F5F5) : c(0xFFFFFF);
    t.tooltip.border = d ? c(0x454545) : QColor(Qt::transparent);
    t.tooltip.borderWidth = d ? 1 : 0;
    t.tooltip.shape = ZQRadius::xsBorder();
    t.tooltip.textStyle = outfit(t.tooltip.text, 400, 12);

    t.popupMenu.fill = ZQColors::raised(d);
    t.popupMenu.border = ZQColors::border(d);
    // The alpha is out of 255: 0x66 is 102, or 40 % black on dark, and 0x1F is 31, or about 12 %
    // on light.
    t.popupMenu.shadow = QColor(0, 0, 0, d ? 0x66 : 0x1F);
    t.popupMenu.shape = ZQRadius::cardBorder();

    t.dialog.fill = ZQColors::raised(d);
    t.dialog.border = ZQColors::border(d);
    t.dialog.titleColor = ZQColors::ink(d);
    t.dialog.contentColor = ZQColors::secondaryText(d);
    t.dialog.shape = ZQRadius::dialogBorder();
    t.dialog.titleStyle = outfit(t.dialog.titleColor, 600, 18);
    t.dialog.contentStyle = outfit(t.dialog.contentColor, 400, 14);
    return t;
}

// Takes the theme by value, completes that copy and returns it; d has to be the brightness given
// to base(), or the two halves would not match.
AppThemeData AppTheme::withComponents(AppThemeData t, bool d)
{
    const QColor ink = ZQColors::ink(d);
    const QColor muted = ZQColors::secondaryText(d);
    // Text on an ink-coloured fill: ink flips with the brightness, so this flips the opposite way.
    // Filled buttons and selected chips share it.
    const QColor onInk = d ? c(0x171717) : c(0xFFFFFF);

    t.appBar.titleStyle = ZQTypography::screenTitle(ink);

    ZQButtonStyle filled;
    filled.fill = ink;
    filled.foreground = onInk;
    filled.disabledFill = d ? c(0x353535) : c(0xEDEDED);
    filled.disabledForeground = muted;
    filled.minHeight = 48;
    filled.paddingH = 24;
    filled.shape = ZQRadius::chipBorder();
    filled.label = ZQTypography::button();
    t.filledButton = filled;
    // Elevated buttons are a copy of the filled style, so later changes to `filled` would not
    // reach them.
    t.elevatedButton = filled;

    ZQButtonStyle outlined;
    outlined.foreground = ink;
    // Outlined and text buttons fade the ink to 38 % when disabled, while filled ones switch to a
    // separate fill and the muted text colour.
    outlined.disabledForeground = ZQColors::atOpacity(ink, 0.38);
    outlined.border = d ? c(0x808080) : c(0x767676);
    outlined.borderWidth = 1;
    outlined.minHeight = 48;
    outlined.paddingH = 24;
    outlined.shape = ZQRadius::chipBorder();
    outlined.label = ZQTypography::button();
    t.outlinedButton = outlined;

    ZQButtonStyle text;
    text.foreground = ink;
    text.disabledForeground = ZQColors::atOpacity(ink, 0.38);
    text.minHeight = 44;
    text.paddingH = 16;
    text.shape = ZQRadius::chipBorder();
    text.label = ZQTypography::button();
    t.textButton = text;

    t.chip.fill = ZQColors::surfaceSubtle(d);
    t.chip.disabledFill = ZQColors::surfaceSubtle(d);
    t.chip.selectedFill = ink;
    t.chip.shape = ZQRadius::chipBorder();
    t.chip.labelStyle = ZQTypography::captionMedium();
    t.chip.labelColor = ink;
    t.chip.selectedLabelColor = onInk;

    ZQNavigationTheme nav;
    nav.fill = ZQColors::raised(d);
    nav.indicator = d ? c(0x222222) : c(0xF0F0F0);
    nav.icon = muted;
    nav.selectedIcon = ink;
    // The rail is copied here while `nav` holds only the shared colours. The labels set next go to
    // the bar alone, and the rail gets its own at the end; moving this line down would first give
    // it the bar's labels.
    t.navigationRail = nav;
    nav.selectedLabel = ZQTypography::caption(ink).withWeight(600);
    nav.label = ZQTypography::caption(muted).withWeight(400);
    t.navigationBar = nav;
    t.navigationRail.selectedLabel = ZQTypography::bodyMedium(ink);
    t.navigationRail.label = ZQTypography::body(muted);
    return t;
}

const AppThemeData &AppTheme::lightTheme() { return built(false); }
const AppThemeData &AppTheme::darkTheme() { return built(true); }

// A theme reads only its brightness and whether the interface is in Arabic
// (its text styles): one is built for each pair, when first read. Widgets ask
// for theirs on every size hint and paint.
const AppThemeData &AppTheme::built(bool isDark)
{
    // Indexed by [dark][Arabic]: dark with an Arabic interface is themes[1][1]. A slot is filled
    // once and never replaced, so references handed out stay valid, and a language change simply
    // selects another slot on the next read.
    static std::optional<AppThemeData> themes[2][2];
    std::optional<AppThemeData> &theme = themes[isDark ? 1 : 0][Loc::isArabic() ? 1 : 0];
    if (!theme)
        theme = withComponents(base(isDark), isDark);
    return *theme;
}

bool AppTheme::isDarkAt(const QWidget *widget)
{
    const QHash<const QWidget *, bool> &roots = brightnessRoots();
    // The nearest registered ancestor wins, the widget itself included, so a dark panel can sit
    // inside a light window.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const auto root = roots.constFind(w);
        if (root != roots.cend())
            return *root;
    }
    // Light is the answer for a null widget and for a tree without a registered root.
    return false;
}

void AppTheme::applyTo(QWidget *root, bool isDark)
{
    const AppThemeData &t = forBrightness(isDark);
    QHash<const QWidget *, bool> &roots = brightnessRoots();
    // Connected only on the first registration; otherwise every change of theme would add another
    // handler. Removal matters because a new widget may get the freed address and would inherit
    // the old brightness. The handler uses the pointer only as a key, as the widget part is
    // already gone when destroyed() is emitted.
    if (!roots.contains(root))
        QObject::connect(root, &QObject::destroyed, [root] { brightnessRoots().remove(root); });
    // Replaces the earlier value when the root is already known, which is how a switch between
    // light and dark is recorded.
    roots.insert(root, isDark);
    // Starts from the present palette, so roles not set below keep their colours.
    QPalette pal = root->palette();
    const QColor ink = ZQColors::ink(isDark);
    // Both groups get the same colours, so a window does not change its look when it loses focus.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::Window, t.scaffoldBackground);
        pal.setColor(group, QPalette::WindowText, ink);
        pal.setColor(group, QPalette::Base, ZQColors::raised(isDark));
        pal.setColor(group, QPalette::AlternateBase, ZQColors::surfaceSubtle(isDark));
        pal.setColor(group, QPalette::Text, ink);
        pal.setColor(group, QPalette::Button, ZQColors::raised(isDark));
        pal.setColor(group, QPalette::ButtonText, ink);
        pal.setColor(group, QPalette::BrightText, t.colors.onPrimary);
        // Selections are ink with onPrimary text; the two flip together, so the text stays
        // readable in both themes.
        pal.setColor(group, QPalette::Highlight, ink);
        pal.setColor(group, QPalette::HighlightedText, t.colors.onPrimary);
        pal.setColor(group, QPalette::PlaceholderText, ZQColors::tertiaryText(isDark));
        pal.setColor(group, QPalette::ToolTipBase, t.tooltip.fill);
        pal.setColor(group, QPalette::ToolTipText, t.tooltip.text);
        pal.setColor(group, QPalette::Link, ink);
        pal.setColor(group, QPalette::Mid, ZQColors::border(isDark));
        pal.setColor(group, QPalette::Midlight, ZQColors::borderSubtle(isDark));
        pal.setColor(group, QPalette::Dark, ZQColors::border(isDark));
        pal.setColor(group, QPalette::Light, ZQColors::raised(isDark));
    }
    // The disabled group gets only the two backgrounds and the three text roles; its other roles
    // stay as they were.
    const QColor disabled = ZQColors::atOpacity(ink, 0.38);
    pal.setColor(QPalette::Disabled, QPalette::Window, t.scaffoldBackground);
    pal.setColor(QPalette::Disabled, QPalette::Base, ZQColors::raised(isDark));
    pal.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    pal.setColor(QPalette::Disabled, QPalette::Text, disabled);
    pal.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
    // Qt passes the palette, and the font below, on to child widgets except where they set their
    // own.
    root->setPalette(pal);
    root->setFont(ScholarlyFonts::outfit({.fontSize = 14, .fontWeight = 400}).font(root->font()));
}
