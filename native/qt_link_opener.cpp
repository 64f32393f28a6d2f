#include "qt_link_opener.h"

#include <QDesktopServices>

bool QtLinkOpener::openUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    return QDesktopServices::openUrl(url);
}
