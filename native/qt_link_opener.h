#pragma once

#include "platform/link_opener.h"

// Opens web addresses with the desktop's browser; refuses every other scheme.
class QtLinkOpener : public LinkOpener {
public:
    bool openUrl(const QUrl &url) override;
};
