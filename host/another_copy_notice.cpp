/*
 * Settles a language first, switches the app's texts to it, then blocks in a modal box whose
 * closing gives a failing exit status.
 */
#include "another_copy_notice.h"

#include "sqlite_preferences_store.h"

#include "core/app_config.h"
#include "core/loc.h"
#include "services/language_gate.h"

#include <QAbstractButton>
#include <QDebug>
#include <QMessageBox>

#include <optional>

QString AnotherCopyNotice::language(const QString &storePath)
{
    const std::optional<QString> saved =
        SqlitePreferencesStore::peekString(storePath, QString::fromLatin1(LanguageGate::kLocaleKey));
    // A missing or unsupported saved value falls through to the suggestion.
    if (saved && AppConfig::isSupportedLocale(*saved))
        return *saved;
    return LanguageGate::suggest();
}

int AnotherCopyNotice::show(const QString &storePath)
{
    // Set before the box is built, since its texts are looked up while it is constructed.
    AppConfig::localeNotifier().setValue(language(storePath));
    qWarning().noquote() << "[Host] Telling the user that the running copy does not answer, in" << Loc::language();
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Zarqelin AI"), Loc::tr(QStringLiteral("anotherCopyNotAnswering")),
                    QMessageBox::Close);
    box.button(QMessageBox::Close)->setText(Loc::tr(QStringLiteral("close")));
    if (Loc::isArabic())
        box.setLayoutDirection(Qt::RightToLeft);
    box.exec();
    return 1;
}
