#pragma once

#include <QCoro/QCoroTask>
#include <QLocale>
#include <QString>

#include <optional>

// Remembers whether an interface language was ever chosen. A store that
// cannot be opened or read counts as "chosen", so a broken store never keeps
// the user on the language screen.
class LanguageGate {
public:
    static constexpr const char *kChosenKey = "language_chosen_v1";
    static constexpr const char *kLocaleKey = "app_locale";
    // How long opening or writing the store may take before it counts as failed.
    static constexpr int kStoreLimitMs = 3000;

    // True when "language_chosen_v1" is true or "app_locale" exists at all.
    static QCoro::Task<bool> chosen();
    // Stores "language_chosen_v1" = true; a failure is logged and ignored.
    static QCoro::Task<void> markChosen();
    // The language to offer first: "ar" for Arabic, "id" for Indonesian
    // (also under its old code "in"), "en" for every other language.
    static QString suggest();
    static QString suggestFor(const QLocale &locale);

    // The platform locale suggest() reads (tests set their own).
    static QLocale systemLocale();
    static void setSystemLocaleForTests(std::optional<QLocale> locale);
    static void setStoreLimitMsForTests(int ms);
    static void resetForTests();
};
