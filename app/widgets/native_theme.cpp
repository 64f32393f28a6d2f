/*
 * Derives a native-look theme from the surrounding one and applies it to a wrapper widget around a
 * single child. The constructor marks the wrapper with a dynamic property, and at() climbs the
 * parent chain to that mark to give descendants the same derived theme. derive() holds the rules
 * and reads only the base theme and the current language. apply() copies part of its result into
 * the wrapper's palette and font, and runs again when the parent or the language changes.
 */
#include "widgets/native_theme.h"

#include "core/design/app_fonts.h"
#include "core/design/native_type.h"
#include "core/loc.h"

#include <QEvent>
#include <QVBoxLayout>

namespace {
QColor ink(bool d) { return d ? QColor(0xF5F5F5) : QColor(0x171717); }

// Empties the fallback list too, so the style names no family but the one given here.
ZQTextStyle inFace(ZQTextStyle s, const QString &family, const QColor &color)
{
    s.family = family;
    s.fallbackFamilies.clear();
    s.color = color;
    return s;
}

// Raises small minimums and leaves larger ones alone: 36 becomes 48, 56 stays 56.
ZQButtonStyle sized(ZQButtonStyle s)
{
    s.minWidth = std::max(s.minWidth, 48);
    s.minHeight = std::max(s.minHeight, 48);
    return s;
}
} // namespace

AppThemeData NativeTheme::derive(const AppThemeData &base)
{
    const bool d = base.isDark;
    AppThemeData t = base;
    const QColor inkColor = ink(d);
    const QString family = QString::fromLatin1(Loc::isArabic() ? AppFonts::kArabic : AppFonts::kInter);
    ZQTextTheme &x = t.text;
    // This pass changes the face only, so headline, title and label styles keep the base theme's
    // colours. The display styles are in the next pass as well, which also gives them the ink
    // colour.
    for (ZQTextStyle *s : {&x.displayLarge, &x.displayMedium, &x.displaySmall, &x.headlineLarge, &x.headlineMedium,
                           &x.headlineSmall, &x.titleLarge, &x.titleMedium, &x.titleSmall, &x.labelLarge,
                           &x.labelMedium, &x.labelSmall})
        s->family = family, s->fallbackFamilies.clear();
    for (ZQTextStyle *s : {&x.bodyLarge, &x.bodyMedium, &x.bodySmall, &x.displayLarge, &x.displayMedium, &x.displaySmall})
        *s = inFace(*s, family, inkColor);

    const QColor surface = d ? QColor(0x292929) : QColor(0xFFFFFF);
    t.colors.primary = inkColor;
    t.colors.onPrimary = d ? QColor(0x171717) : QColor(0xFFFFFF);
    t.colors.surface = surface;
    t.colors.onSurface = inkColor;
    t.colors.outline = d ? QColor(0x808080) : QColor(0x767676);
    t.colors.outlineVariant = d ? QColor(0x454545) : QColor(0xDADADA);
    const QColor page = d ? QColor(0x151515) : QColor(0xF6F6F6);
    t.scaffoldBackground = page;

    t.appBar.titleStyle = NativeType::title(d, 26);
    t.appBar.background = page;
    t.appBar.centerTitle = false;
    t.appBar.elevation = 0;

    t.filledButton = sized(t.filledButton);
    t.filledButton.fill = inkColor;
    t.filledButton.foreground = d ? QColor(0x171717) : QColor(0xFFFFFF);
    t.filledButton.paddingH = 20;
    t.filledButton.paddingV = 12;
    t.filledButton.label = NativeType::body(d, 17);
    // Drops the colour that came with the body style, so the label carries none of its own beside
    // the button's foreground.
    t.filledButton.label.color.reset();

    t.outlinedButton = sized(t.outlinedButton);
    t.outlinedButton.foreground = inkColor;
    t.outlinedButton.paddingH = 20;
    t.outlinedButton.paddingV = 12;
    t.outlinedButton.label = NativeType::body(d, 15);
    t.outlinedButton.label.color.reset();

    t.textButton = sized(t.textButton);
    t.textButton.foreground = inkColor;
    t.textButton.label = NativeType::body(d, 14);
    t.textButton.label.color.reset();

    t.divider.color = d ? QColor(0x454545) : QColor(0xDADADA);
    t.divider.space = 1;
    t.divider.thickness = 0.8;

    t.bottomSheet.fill = surface;
    t.bottomSheet.shape = ZQCorners{32, 32, 0, 0};
    return t;
}

// The layout makes the child a child widget of this one, so Qt deletes it with the wrapper.
NativeTheme::NativeTheme(QWidget *child, QWidget *parent) : QWidget(parent), m_child(child)
{
    setProperty("zqNativeTheme", true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    Loc::watch(this, [this] { apply(); });
    apply();
}

// The search starts at the widget itself and stops at the nearest marked one. The base is read
// from that wrapper's parent, or from the wrapper when it has no parent. A null widget gives no
// theme.
std::optional<AppThemeData> NativeTheme::at(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (w->property("zqNativeTheme").toBool())
            return derive(AppTheme::at(w->parentWidget() ? w->parentWidget() : w));
    return std::nullopt;
}

// A new parent can sit under a different theme, so the palette and font are worked out again.
void NativeTheme::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ParentChange)
        apply();
}

void NativeTheme::apply()
{
    // A call that arrives while apply() is still setting the palette or font returns here instead
    // of nesting.
    if (m_applying)
        return;
    m_applying = true;
    const AppThemeData t = derive(AppTheme::at(parentWidget() ? parentWidget() : this));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, t.scaffoldBackground);
    pal.setColor(QPalette::WindowText, t.colors.onSurface);
    pal.setColor(QPalette::Text, t.colors.onSurface);
    pal.setColor(QPalette::Base, t.colors.surface);
    setPalette(pal);
    QFont f = font();
    const QString face = QString::fromLatin1(Loc::isArabic() ? AppFonts::kArabic : AppFonts::kInter);
    AppFonts::ensureLoaded({face});
    f.setFamilies({face});
    setFont(f);
    m_applying = false;
}
