#include "widgets/adab_icons.h"

#include <QStringList>

std::optional<QString> AdabIcons::forSection(const QString &sectionId)
{
    static const QStringList icons = {
        QStringLiteral("school_outlined"),        QStringLiteral("manage_search_rounded"),
        QStringLiteral("diversity_3_outlined"),   QStringLiteral("verified_user_outlined"),
        QStringLiteral("warning_amber_rounded"),  QStringLiteral("hub_outlined"),
        QStringLiteral("speaker_notes_outlined"), QStringLiteral("edit_note_rounded"),
    };
    if (!sectionId.startsWith(QLatin1String("guideline_")))
        return std::nullopt;
    bool ok = false;
    const int number = sectionId.mid(sectionId.lastIndexOf(QLatin1Char('_')) + 1).toInt(&ok);
    if (!ok || number < 2 || number > 9)
        return std::nullopt;
    return icons.at(number - 2);
}
