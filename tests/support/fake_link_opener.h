#pragma once

#include "platform/link_opener.h"

#include <QList>

// Records the addresses handed to the system browser.
class FakeLinkOpener : public LinkOpener {
public:
    bool result = true;
    QList<QUrl> opened;
    bool openUrl(const QUrl &url) override
    {
        opened << url;
        return result;
    }
};
