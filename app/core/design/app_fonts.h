#pragma once

#include <QString>
#include <QStringList>

// The five font families shipped with the application, registered once under
// the names the styles use ("NativeOutfit", ...), whatever the files call them.
class AppFonts {
public:
    static constexpr const char *kOutfit = "NativeOutfit";
    static constexpr const char *kNewsreader = "NativeNewsreader";
    static constexpr const char *kArabic = "NativeArabic";
    static constexpr const char *kArabicUI = "NativeArabicUI";
    static constexpr const char *kInter = "NativeInter";

    // Registers the bundled font files and the family names. Safe to call
    // often; needs a QGuiApplication.
    static void ensureLoaded();
    // The family the file behind a style name declares ("Outfit" for
    // "NativeOutfit"); empty before loading or for an unknown name.
    static QString realFamily(const QString &styleFamily);
};
