#include "core/design/app_fonts.h"

#include <QDebug>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>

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

QHash<QString, QString> &realFamilies()
{
    static QHash<QString, QString> map;
    return map;
}
} // namespace

void AppFonts::ensureLoaded()
{
    static bool loaded = false;
    if (loaded || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    loaded = true;
    const QDir dir(QStringLiteral(":/assets/fonts"));
    const QStringList files = dir.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files, QDir::Name);
    for (const FamilyFiles &family : kFamilies) {
        QString real;
        for (const QString &file : files) {
            if (!file.startsWith(QLatin1String(family.filePrefix)))
                continue;
            const int id = QFontDatabase::addApplicationFont(dir.filePath(file));
            const QStringList names = QFontDatabase::applicationFontFamilies(id);
            if (id < 0 || names.isEmpty()) {
                qWarning().noquote() << "[AppFonts] Cannot load" << file;
                continue;
            }
            if (real.isEmpty())
                real = names.first();
        }
        if (real.isEmpty())
            continue;
        realFamilies().insert(QLatin1String(family.styleFamily), real);
        // Style sheets and QFont("NativeOutfit") find the face through this.
        QFont::insertSubstitution(QLatin1String(family.styleFamily), real);
    }
}

QString AppFonts::realFamily(const QString &styleFamily) { return realFamilies().value(styleFamily); }
