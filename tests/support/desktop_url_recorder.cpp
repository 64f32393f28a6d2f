#include "desktop_url_recorder.h"

#include <QDesktopServices>

DesktopUrlRecorder::DesktopUrlRecorder(const QString &scheme) : m_scheme(scheme)
{
    QDesktopServices::setUrlHandler(m_scheme, this, "open");
}

DesktopUrlRecorder::~DesktopUrlRecorder() { QDesktopServices::unsetUrlHandler(m_scheme); }

void DesktopUrlRecorder::open(const QUrl &url) { opened << url; }
