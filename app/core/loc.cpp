#include "core/loc.h"

#include "core/app_config.h"
#include "core/locale_scope.h"
#include "core/text_table.h"

#include <QHash>
#include <QRegularExpression>

namespace {
const QHash<QString, QString> &aliases()
{
    static const QHash<QString, QString> map = {
        {QStringLiteral("app_name"), QStringLiteral("appName")},
        {QStringLiteral("coming_soon"), QStringLiteral("comingSoon")},
        {QStringLiteral("settings"), QStringLiteral("navSettings")},
        {QStringLiteral("logout"), QStringLiteral("logoutButton")},
        {QStringLiteral("welcome"), QStringLiteral("ahlanDefault")},
        {QStringLiteral("subtitle_dash"), QStringLiteral("defaultFieldDesc")},
        {QStringLiteral("unlimited_research"), QStringLiteral("academicSlogan")},
        {QStringLiteral("explore_corpus"), QStringLiteral("chooseField")},
        {QStringLiteral("theme_mode"), QStringLiteral("appearance")},
        {QStringLiteral("theme_system"), QStringLiteral("modeSystem")},
        {QStringLiteral("theme_light"), QStringLiteral("modeLight")},
        {QStringLiteral("theme_dark"), QStringLiteral("modeDark")},
    };
    return map;
}

constexpr int kArabic = 2;

QString fill(QString text, const QStringList &args)
{
    for (int i = 0; i < args.size(); ++i)
        text.replace(QLatin1Char('{') + QString::number(i) + QLatin1Char('}'), args.at(i));
    return text;
}

QString lookup(const QString &key, int index, const QStringList &args)
{
    const TextTable::Row *row = TextTable::instance().find(Loc::resolveAlias(key));
    return fill(row ? row->texts[size_t(index)] : key, args);
}
} // namespace

const QStringList &Loc::languages()
{
    static const QStringList codes = {QStringLiteral("id"), QStringLiteral("en"), QStringLiteral("ar")};
    return codes;
}

QString Loc::language()
{
    const QString &code = AppConfig::localeNotifier().value();
    return languages().contains(code) ? code : languages().first();
}

bool Loc::isArabic() { return language() == QLatin1String("ar"); }

QString Loc::resolveAlias(const QString &key) { return aliases().value(key, key); }

QString Loc::tr(const QString &key, const QStringList &args)
{
    return lookup(key, int(languages().indexOf(language())), args);
}

QString Loc::trAr(const QString &key, const QStringList &args) { return lookup(key, kArabic, args); }

bool Loc::hasKey(const QString &key) { return TextTable::instance().find(resolveAlias(key)) != nullptr; }

QString Loc::text(const QString &text)
{
    const auto key = TextTable::instance().keyForText(text);
    return key ? tr(*key) : text;
}

QString Loc::textAr(const QString &text)
{
    const auto key = TextTable::instance().keyForText(text);
    return key ? trAr(*key) : text;
}

QString Loc::ltr(const QString &text) { return QChar(0x2066) + text + QChar(0x2069); }

QString Loc::ltrPhrase(const QString &text) { return ltr(QString(text).replace(QLatin1Char(' '), QChar(0x00A0))); }

QString Loc::atLeast(const QString &figure, const QString &suffix)
{
    const QString suffixPart = suffix.isEmpty() ? QString() : QLatin1Char(' ') + suffix;
    if (isArabic())
        return ltr(QLatin1Char('+') + figure) + suffixPart;
    return figure + suffixPart + QLatin1Char('+');
}

QString Loc::cleanTitle(const QString &title)
{
    static const QRegularExpression prefix(QStringLiteral("^(?:Super\\s+)?AI\\s+"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString cleaned = title;
    return cleaned.remove(prefix).trimmed();
}

QMetaObject::Connection Loc::watch(QObject *owner, std::function<void()> rebuild)
{
    return LocaleScope::watch(owner, std::move(rebuild));
}
