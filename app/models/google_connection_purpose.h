#pragma once

#include <QMetaType>

// Why the Google sign-in screen was opened, and how it ended.
enum class GoogleConnectionPurpose { appEntry, aiRoom };
enum class GoogleConnectionResult { verified, deferred };

Q_DECLARE_METATYPE(GoogleConnectionPurpose)
Q_DECLARE_METATYPE(GoogleConnectionResult)
