/*
 * Registers the bundled fonts from the resources and maps each style name to the family its files
 * declare. One registry holds the files of each family and a counter of those already tried; both
 * ways of loading, at once for a family or one file per event loop turn, advance that same
 * counter. They can therefore be mixed freely without a file being registered twice. No lock
 * guards the registry.
 */
#include "core/design/app_fonts.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QTimer>

namespace {
struct FamilyFiles {
    const char *styleFamily;
    const char *filePrefix;
};

// Scheherazade New is the Arabic reading face; Noto Sans Arabic the Arabic
// interface face.
constexpr FamilyFiles kFamilies[] = {
    {AppFonts::kOutfit, "Outfit_"},
    {AppFonts::kNewsreader, "Newsreader_"},
    {AppFonts::kArabic, "ScheherazadeNew_"},
    {AppFonts::kArabicUI, "NotoSansArabic_"},
    {AppFonts::kInter, "Inter_"},
};
constexpr int kFamilyCount = int(std::size(kFamilies));

struct FontRegistry {
    QHash<QString, QString> realFamilies;
    // Per family, how many of its files have been tried.
    int done[kFamilyCount] = {};
    // Sorted by name; done[i] is the index of the next file to try in familyFiles[i].
    QStringList familyFiles[kFamilyCount];
    bool listed = false;
    // True while a chain of timer steps is pending, so that a second chain is not started.
    bool stepping = false;
};

FontRegistry &fontRegistry()
{
    static FontRegistry registry;
    return registry;
}

QDir fontDir() { return QDir(QStringLiteral(":/assets/fonts")); }

FontRegistry &listedFonts()
{
    FontRegistry &r = fontRegistry();
    if (!r.listed) {
        // The resource folder is read once; file lists stay fixed from here on, which the counters
        // rely on.
        r.listed = true;
        const QStringList files =
            fontDir().entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files, QDir::Name);
        for (int i = 0; i < kFamilyCount; ++i)
            for (const QString &file : files)
                if (file.startsWith(QLatin1String(kFamilies[i].filePrefix)))
                    r.familyFiles[i] << file;
    }
    return r;
}

bool fontsUsable() { return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr; }

// Registers the next file of the family; false when none is left.
bool loadNextFileOf(int index)
{
    FontRegistry &r = listedFonts();
    if (r.done[index] >= r.familyFiles[index].size())
        return false;
    // The counter moves before the load is attempted, so a broken file is skipped, not retried
    // forever.
    const QString file = r.familyFiles[index].at(r.done[index]++);
    const int id = QFontDatabase::addApplicationFont(fontDir().filePath(file));
    const QStringList names = QFontDatabase::applicationFontFamilies(id);
    if (id < 0 || names.isEmpty()) {
        qWarning().noquote() << "[AppFonts] Cannot load" << file;
        // True means "a file was tried", not "it loaded"; false here would end loadFamily() before
        // the remaining files.
        return true;
    }
    const QString style = QLatin1String(kFamilies[index].styleFamily);
    // The first file that loads decides the real family; later weights of the same style leave the
    // mapping as it is.
    if (!r.realFamilies.contains(style)) {
        r.realFamilies.insert(style, names.first());
        // Style sheets and QFont("NativeOutfit") find the face through this.
        QFont::insertSubstitution(style, names.first());
    }
    return true;
}

void loadFamily(int index)
{
    while (loadNextFileOf(index)) {
    }
}

// One file per turn: an animation on screen keeps its pace.
void loadNextFontFile()
{
    // Each turn searches from the first family again, so files that ensureLoaded() registered in
    // between are simply passed over.
    FontRegistry &r = fontRegistry();
    for (int i = 0; i < kFamilyCount; ++i) {
        if (loadNextFileOf(i)) {
            QTimer::singleShot(0, QCoreApplication::instance(), &loadNextFontFile);
            return;
        }
    }
    r.stepping = false;
}
} // namespace

void AppFonts::ensureLoaded()
{
    if (!fontsUsable())
        return;
    for (int i = 0; i < kFamilyCount; ++i)
        loadFamily(i);
}

void AppFonts::ensureLoaded(const QStringList &styleFamilies)
{
    if (!fontsUsable())
        return;
    for (const QString &name : styleFamilies)
        for (int i = 0; i < kFamilyCount; ++i)
            if (name == QLatin1String(kFamilies[i].styleFamily))
                loadFamily(i);
}

void AppFonts::loadRestInSteps()
{
    FontRegistry &r = fontRegistry();
    // The application check comes first, because allLoaded() may have to list the font folder.
    if (!fontsUsable() || r.stepping || allLoaded())
        return;
    r.stepping = true;
    QTimer::singleShot(0, QCoreApplication::instance(), &loadNextFontFile);
}

bool AppFonts::allLoaded()
{
    // Compares files tried, so a file that failed to load does not keep this false.
    const FontRegistry &r = listedFonts();
    for (int i = 0; i < kFamilyCount; ++i)
        if (r.done[i] < r.familyFiles[i].size())
            return false;
    return true;
}

QString AppFonts::realFamily(const QString &styleFamily) { return fontRegistry().realFamilies.value(styleFamily); }
