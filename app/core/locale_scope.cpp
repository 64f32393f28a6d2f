#include "core/locale_scope.h"

#include "core/app_config.h"

#include <QObject>

QMetaObject::Connection LocaleScope::watch(QObject *owner, std::function<void()> rebuild)
{
    if (!owner || !rebuild)
        return {};
    // The owner is the connection's context, so a destroyed view is never called.
    return QObject::connect(&AppConfig::localeNotifier(), &ChangeNotifier::changed, owner, std::move(rebuild));
}
