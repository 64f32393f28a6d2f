/*
 * Adapts theme text and button styles to the Arabic interface face and resolves colours from the
 * brightness a widget is shown in. The button functions return closures that build the style when
 * called, so each call uses the brightness passed to it. The page helpers set up direction,
 * background and first focus; the focus part uses an event filter that acts on one show and then
 * removes itself.
 */
#include "widgets/catalog/catalog_style.h"

#include "core/design/app_fonts.h"
#include "core/design/app_theme.h"
#include "core/design/native_fonts.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace CatalogStyle {

ZQTextStyle arabic(ZQTextStyle style)
{
    style.family = QLatin1String(AppFonts::kArabicUI);
    style.fallbackFamilies = NativeFonts::arabicFallbacks();
    style.letterSpacing = 0.0;
    // A missing height or one below 1.5 becomes 1.5; a larger one such as 1.75 is kept.
    if (!style.height || *style.height < 1.5)
        style.height = 1.5;
    return style;
}

ZQButton::StyleFn button(ZQButton::Variant variant)
{
    // Captures only the variant; the theme is looked up at each call.
    return [variant](bool isDark) {
        const AppThemeData &theme = AppTheme::forBrightness(isDark);
        ZQButtonStyle s;
        switch (variant) {
        case ZQButton::Variant::Filled:
            s = theme.filledButton;
            break;
        case ZQButton::Variant::Elevated:
            s = theme.elevatedButton;
            break;
        case ZQButton::Variant::Outlined:
            s = theme.outlinedButton;
            break;
        case ZQButton::Variant::Text:
            s = theme.textButton;
            break;
        }
        s.label = arabic(s.label);
        return s;
    };
}

ZQButton::StyleFn compactOutlined()
{
    return [](bool isDark) {
        ZQButtonStyle s = ZQButtons::compactOutlined(isDark);
        s.label = arabic(s.label);
        return s;
    };
}

bool dark(const QWidget *widget) { return AppTheme::isDarkAt(widget); }
QColor ink(const QWidget *widget) { return ZQColors::ink(dark(widget)); }
QColor secondary(const QWidget *widget) { return ZQColors::secondaryText(dark(widget)); }
QColor muted(const QWidget *widget) { return ZQColors::tertiaryText(dark(widget)); }

namespace {
class FocusOnFirstShow : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            auto *page = static_cast<QWidget *>(watched);
            // Focus is left alone if a widget inside the page already holds it. When nothing in
            // the application has focus, isAncestorOf gets null and returns false, so the page
            // takes it.
            if (!page->focusWidget() || !page->isAncestorOf(QApplication::focusWidget()))
                page->setFocus(Qt::OtherFocusReason);
            // Deferred, because the filter is still running its own eventFilter. Later shows then
            // leave the focus untouched.
            deleteLater();
        }
        return false;
    }
};
} // namespace

void makePage(QWidget *page)
{
    page->setLayoutDirection(Qt::RightToLeft);
    page->setAutoFillBackground(true);
    focusWhenShown(page);
}

void focusWhenShown(QWidget *page)
{
    // The page can take focus by a click but stays out of the Tab order.
    page->setFocusPolicy(Qt::ClickFocus);
    // The page is the filter's parent, so a page that is never shown still frees it.
    page->installEventFilter(new FocusOnFirstShow(page));
}

} // namespace CatalogStyle
