#pragma once

#include <QUrl>

// Opens an address in the system browser.
class LinkOpener {
public:
    virtual ~LinkOpener() = default;
    // False when the system cannot open it.
    virtual bool openUrl(const QUrl &url) = 0;
};
