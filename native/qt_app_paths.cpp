#include "qt_app_paths.h"

QtAppPaths::QtAppPaths(QString dataFolder) : m_dataFolder(std::move(dataFolder)) {}

QString QtAppPaths::applicationSupportDirectory() const { return m_dataFolder; }
