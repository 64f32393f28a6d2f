#include "qt_app_paths.h"

#include <QStandardPaths>

QString QtAppPaths::applicationSupportDirectory() const
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}
