#include "core/arabic_ui_labels.h"

#include <QHash>

namespace {
const QHash<QString, QString> &fieldLabels()
{
    static const QHash<QString, QString> map = {
        {QStringLiteral("fiqh"), QStringLiteral("الفقه")},
        {QStringLiteral("hadits"), QStringLiteral("الحديث")},
        {QStringLiteral("hadith"), QStringLiteral("الحديث")},
        {QStringLiteral("tafsir"), QStringLiteral("التفسير")},
        {QStringLiteral("aqidah"), QStringLiteral("العقيدة")},
        {QStringLiteral("lughah"), QStringLiteral("علوم العربية")},
        {QStringLiteral("tarikh"), QStringLiteral("التاريخ")},
        {QStringLiteral("tasawwuf"), QStringLiteral("التصوف")},
        {QStringLiteral("bibliografi"), QStringLiteral("الفهارس")},
        {QStringLiteral("arabic"), QStringLiteral("علوم العربية")},
        {QStringLiteral("arabic_language"), QStringLiteral("علوم العربية")},
        {QStringLiteral("usul"), QStringLiteral("أصول الفقه")},
        {QStringLiteral("ushul_fiqh"), QStringLiteral("أصول الفقه")},
    };
    return map;
}

const QHash<QString, QString> &agentLabels()
{
    static const QHash<QString, QString> map = {
        {QStringLiteral("fiqh_syafii"), QStringLiteral("الشافعي")},
        {QStringLiteral("fiqh_hanafi"), QStringLiteral("الحنفي")},
        {QStringLiteral("fiqh_maliki"), QStringLiteral("المالكي")},
        {QStringLiteral("fiqh_hanbali"), QStringLiteral("الحنبلي")},
        {QStringLiteral("fiqh_muqaran"), QStringLiteral("الفقه المقارن")},
        {QStringLiteral("hadits"), QStringLiteral("الحديث")},
        {QStringLiteral("hadith"), QStringLiteral("الحديث")},
        {QStringLiteral("tafsir"), QStringLiteral("التفسير")},
        {QStringLiteral("aqidah"), QStringLiteral("العقيدة")},
        {QStringLiteral("nahwu_sharaf"), QStringLiteral("علوم العربية")},
        {QStringLiteral("ushul_fiqh"), QStringLiteral("أصول الفقه")},
        {QStringLiteral("tarikh"), QStringLiteral("التاريخ")},
        {QStringLiteral("tasawwuf"), QStringLiteral("التصوف")},
        {QStringLiteral("musthalah_hadits"), QStringLiteral("مصطلح الحديث")},
        {QStringLiteral("syarah_hadits"), QStringLiteral("شروح الحديث")},
        {QStringLiteral("thabaqat_rijal"), QStringLiteral("الرجال")},
        {QStringLiteral("tajwid_qiraat"), QStringLiteral("القراءات")},
        {QStringLiteral("bibliografi_faharis"), QStringLiteral("الفهارس")},
    };
    return map;
}
} // namespace

QString ArabicUiLabels::forField(const QString &id, const QString &fallback) { return fieldLabels().value(id, fallback); }

QString ArabicUiLabels::forAgent(const QString &id, const QString &fallback) { return agentLabels().value(id, fallback); }
