#include "env_display_preferences.h"

#include "x11_compositing.h"

#include <QGuiApplication>
#include <QtGlobal>

bool EnvDisplayPreferences::reduceMotion() const { return qEnvironmentVariableIntValue("ZQ_REDUCE_MOTION") == 1; }

bool EnvDisplayPreferences::darkMode() const { return qEnvironmentVariableIntValue("ZQ_DARK_MODE") == 1; }

double EnvDisplayPreferences::textScale() const
{
    bool ok = false;
    const double scale = qEnvironmentVariable("ZQ_TEXT_SCALE").toDouble(&ok);
    return ok && scale > 0 ? scale : 1.0;
}

bool EnvDisplayPreferences::blendsTranslucentWindows() const
{
    // Wayland, macOS and Windows always composite; X11 only with a manager.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    return x11CompositingManagerRunning();
}
