#pragma once

#include <QCoro/QCoroTask>

// Starts the registered cloud back end's default app; throws when there is
// none or it fails. With onlyWhenMissing an app started earlier is kept as it
// is.
QCoro::Task<void> startCloudApp(bool onlyWhenMissing = false);
