#pragma once

#include <QStandardPaths>
#include <QString>

class WebViewPlatform;

// The library that holds the Qt WebEngine runtime (see native/web_engine/),
// and the one function the program looks up in it.
namespace WebEngineModule {
inline constexpr const char *kFileName = "libZqWebEngine.so";
inline constexpr const char *kFactoryName = "zqCreateWebViewPlatform";
// A new runtime keeping its storage under storageRoot; the caller owns it.
using Factory = WebViewPlatform *(*)(const QString &storageRoot);
// Where the runtime keeps its storage in a data folder.
inline QString storageRootIn(const QString &dataFolder) { return dataFolder + QStringLiteral("/webview"); }
// Where the runtime keeps its storage: in the user's data folder.
inline QString defaultStorageRoot()
{
    return storageRootIn(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}
} // namespace WebEngineModule
