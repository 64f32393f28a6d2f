#pragma once

#include <QString>
#include <QStringList>

// The five font families shipped with the application, registered under the
// names the styles use ("NativeOutfit", ...), whatever the files call them.
// A family is registered when a style first asks for it; the rest follow in
// small steps once the first frame is drawn, so the start does not wait for
// faces it does not show.
class AppFonts {
public:
    static constexpr const char *kOutfit = "NativeOutfit";
    static constexpr const char *kNewsreader = "NativeNewsreader";
    static constexpr const char *kArabic = "NativeArabic";
    static constexpr const char *kArabicUI = "NativeArabicUI";
    static constexpr const char *kInter = "NativeInter";

    // Registers every bundled face not registered yet. Safe to call often;
    // needs a QGuiApplication.
    static void ensureLoaded();
    // Registers the faces of these style families only; other names are
    // ignored.
    static void ensureLoaded(const QStringList &styleFamilies);
    // Registers the faces still missing one file per turn of the event loop.
    static void loadRestInSteps();
    // Every bundled face is registered.
    static bool allLoaded();
    // The family the file behind a style name declares ("Outfit" for
    // "NativeOutfit"); empty before that family is loaded or for an unknown name.
    static QString realFamily(const QString &styleFamily);
};
