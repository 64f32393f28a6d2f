#include "qt_web_view_platform.h"
#include "web_engine_module.h"

#include <QQuickWindow>

extern "C" Q_DECL_EXPORT WebViewPlatform *zqCreateWebViewPlatform(const QString &storageRoot)
{
    // Qt WebEngine asks for this itself when it is loaded before the
    // application object; loaded later, it is asked for here.
    const QSGRendererInterface::GraphicsApi api = QQuickWindow::graphicsApi();
    if (api != QSGRendererInterface::OpenGLRhi && api != QSGRendererInterface::Vulkan)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGLRhi);
    return new QtWebViewPlatform(storageRoot);
}

// The factory's type is the one the program looks it up by.
static_assert(std::is_same_v<decltype(&zqCreateWebViewPlatform), WebEngineModule::Factory>);
