#include "core/loc.h"

#include "core/app_config.h"
#include "core/text_table.h"

namespace {
int languageIndex(const QString &code)
{
    if (code == QLatin1String("en"))
        return 1;
    if (code == QLatin1String("ar"))
        return 2;
    return 0;
}

QString fill(QString text, const QStringList &args)
{
    for (int i = 0; i < args.size(); ++i)
        text.replace(QStringLiteral("{%1}").arg(i), args.at(i));
    return text;
}

QString lookup(const QString &key, int index, const QStringList &args)
{
    const TextTable::Row *row = TextTable::instance().find(key);
    return row ? fill(row->texts[index], args) : key;
}
} // namespace

QString Loc::language()
{
    const QString code = AppConfig::localeNotifier().value();
    return AppConfig::isSupportedLocale(code) ? code : QStringLiteral("id");
}

bool Loc::isArabic() { return language() == QLatin1String("ar"); }

QString Loc::tr(const QString &key, const QStringList &args) { return lookup(key, languageIndex(language()), args); }

QString Loc::trAr(const QString &key, const QStringList &args) { return lookup(key, 2, args); }

bool Loc::hasKey(const QString &key) { return TextTable::instance().find(key) != nullptr; }
