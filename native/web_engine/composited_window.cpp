#include "composited_window.h"

#include <QBackingStore>
#include <QDebug>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformbackingstore.h>

bool CompositedWindow::switchInPlace(QWidget *window)
{
    if (!window || !window->isWindow())
        return false;
    QWindow *handle = window->windowHandle();
    if (!handle || !handle->handle())
        return false;
    if (handle->surfaceType() == QSurface::OpenGLSurface)
        return true;
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    if (QQuickWindow::graphicsApi() == QSGRendererInterface::Software)
        return false;
    QBackingStore *store = window->backingStore();
    if (!store || !store->handle())
        return false;
    // Qt looks at the surface type to decide whether the native window must
    // be made again; an X11 window of the screen's visual takes OpenGL as it
    // is. The store's drawing through OpenGL starts here instead of with a
    // new window (it makes its context current on this window, so a window
    // OpenGL cannot draw into leaves it without one).
    handle->setSurfaceType(QSurface::OpenGLSurface);
    store->handle()->setRhiConfig(QPlatformBackingStoreRhiConfig(QPlatformBackingStoreRhiConfig::OpenGL));
    if (store->handle()->rhi())
        return true;
    handle->setSurfaceType(QSurface::RasterSurface);
    qDebug().noquote() << "[WebView] The window cannot be drawn through OpenGL in place; Qt makes it again";
    return false;
}
