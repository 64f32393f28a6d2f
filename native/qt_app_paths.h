#pragma once

#include "platform/app_paths.h"

// Standard folders from QStandardPaths (named after the organisation and the
// application, which the host sets before asking).
class QtAppPaths : public AppPaths {
public:
    QString applicationSupportDirectory() const override;
};
