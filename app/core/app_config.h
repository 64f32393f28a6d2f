#pragma once

#include "core/notifier.h"

#include <QCoro/QCoroTask>
#include <QString>

enum class ThemeMode { System, Light, Dark };

// The user's theme mode and interface language, process-wide and observable.
class AppConfig {
public:
    static ValueNotifier<ThemeMode> &themeNotifier();
    static ValueNotifier<QString> &localeNotifier();

    // Reads "app_theme_mode" and "app_locale" into the notifiers. Throws when
    // the preferences store cannot be opened.
    static QCoro::Task<void> init();
    static QCoro::Task<void> setLocale(QString code);
    static QCoro::Task<void> setThemeMode(ThemeMode mode);

    static QString themeModeName(ThemeMode mode);
    // Whether the interface is dark: the theme mode, or the platform's
    // choice in system mode.
    static bool isDark();
    static bool isSupportedLocale(const QString &code);

    // Back to the start values (tests).
    static void resetForTests();
};
