#include "qt_app_paths.h"

QtAppPaths::QtAppPaths(QString dataFolder, QString refused)
    : m_dataFolder(std::move(dataFolder)), m_refused(std::move(refused))
{
}

QString QtAppPaths::applicationSupportDirectory() const { return m_refused.isEmpty() ? m_dataFolder : QString(); }
