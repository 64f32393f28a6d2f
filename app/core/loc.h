#pragma once

#include <QString>
#include <QStringList>

// Interface texts in the current language, from the three-language text table.
class Loc {
public:
    static QString language();
    static bool isArabic();
    // The row's text in the current language, "{0}".. filled; a missing key shows the key.
    static QString tr(const QString &key, const QStringList &args = {});
    static QString trAr(const QString &key, const QStringList &args = {});
    static bool hasKey(const QString &key);
};
