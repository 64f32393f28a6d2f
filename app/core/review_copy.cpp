/*
 * Compares the language code exactly; any code but "ar" and "en" gives the Indonesian text.
 */
#include "core/review_copy.h"

#include "core/loc.h"

QString reviewCopy(const QString &id, const QString &ar, const QString &en)
{
    const QString language = Loc::language();
    if (language == QLatin1String("ar"))
        return ar;
    if (language == QLatin1String("en"))
        return en;
    return id;
}
