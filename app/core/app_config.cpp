/*
 * Holds the theme mode and language in two notifiers and copies changes to the preferences store.
 * Loading turns unknown stored values into system mode and "id". A setter first awaits the
 * transition, then changes the notifier, then writes the store, so the new value is already in
 * force when a failed write throws.
 */
#include "core/app_config.h"

#include "core/app_transition.h"
#include "core/preferences.h"
#include "platform/display_preferences.h"
#include "platform/native_services.h"
#include "platform/preferences_store.h"

#include <stdexcept>

namespace {
const QString kThemeKey = QStringLiteral("app_theme_mode");
const QString kLocaleKey = QStringLiteral("app_locale");
} // namespace

ValueNotifier<ThemeMode> &AppConfig::themeNotifier()
{
    // Created on first use and never deleted, so it stays valid for code that runs late in process
    // exit.
    static auto *n = new ValueNotifier<ThemeMode>(ThemeMode::System);
    return *n;
}

ValueNotifier<QString> &AppConfig::localeNotifier()
{
    static auto *n = new ValueNotifier<QString>(QStringLiteral("id"));
    return *n;
}

bool AppConfig::isDark()
{
    switch (themeNotifier().value()) {
    case ThemeMode::Dark:
        return true;
    case ThemeMode::Light:
        return false;
    case ThemeMode::System:
        break;
    }
    // Without a display service, system mode counts as light.
    const auto display = NativeServices::instance().display;
    return display && display->darkMode();
}

bool AppConfig::isSupportedLocale(const QString &code)
{
    return code == QLatin1String("id") || code == QLatin1String("en") || code == QLatin1String("ar");
}

QString AppConfig::themeModeName(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::Light:
        return QStringLiteral("light");
    case ThemeMode::Dark:
        return QStringLiteral("dark");
    case ThemeMode::System:
        break;
    }
    return QStringLiteral("system");
}

QCoro::Task<void> AppConfig::init()
{
    PreferencesStore *prefs = co_await Preferences::obtain();
    if (!prefs)
        throw std::runtime_error("preferences store unavailable");
    // A missing entry becomes an empty string, which matches neither name and so gives system
    // mode.
    const QString theme = prefs->getString(kThemeKey).value_or(QString());
    themeNotifier().setValue(theme == QLatin1String("light") ? ThemeMode::Light
                             : theme == QLatin1String("dark") ? ThemeMode::Dark
                                                              : ThemeMode::System);
    const QString locale = prefs->getString(kLocaleKey).value_or(QString());
    localeNotifier().setValue(isSupportedLocale(locale) ? locale : QStringLiteral("id"));
}

// The code is taken by value because the coroutine still needs it after its suspensions.
QCoro::Task<void> AppConfig::setLocale(QString code)
{
    // An unsupported code is ignored without an exception, leaving notifier and store untouched.
    if (!isSupportedLocale(code))
        co_return;
    // The transition must picture the old language before the notifier tells its listeners.
    // Choosing the current language again skips the animation but still writes the store.
    if (code != localeNotifier().value())
        co_await AppTransition::begin(AppTransitionKind::Language, code == QLatin1String("ar"));
    localeNotifier().setValue(code);
    PreferencesStore *prefs = co_await Preferences::obtain();
    // A store that could not be obtained counts as a failed write.
    const bool stored = prefs && co_await prefs->setString(kLocaleKey, code);
    if (!stored)
        throw std::runtime_error("app_locale could not be stored");
}

QCoro::Task<void> AppConfig::setThemeMode(ThemeMode mode)
{
    // As with the language, the old look has to be captured before the mode changes.
    if (mode != themeNotifier().value())
        co_await AppTransition::begin(AppTransitionKind::Theme, false);
    themeNotifier().setValue(mode);
    PreferencesStore *prefs = co_await Preferences::obtain();
    const bool stored = prefs && co_await prefs->setString(kThemeKey, themeModeName(mode));
    if (!stored)
        throw std::runtime_error("app_theme_mode could not be stored");
}

// Resets the notifiers only; stored preferences stay, and a later init() would read them again.
void AppConfig::resetForTests()
{
    themeNotifier().setValue(ThemeMode::System);
    localeNotifier().setValue(QStringLiteral("id"));
}
