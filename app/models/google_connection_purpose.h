#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

// Why the Google sign-in screen was opened, and how it ended.
enum class GoogleConnectionPurpose { appEntry, aiRoom };
enum class GoogleConnectionResult { verified, deferred };

Q_DECLARE_METATYPE(GoogleConnectionPurpose)
Q_DECLARE_METATYPE(GoogleConnectionResult)

// "GoogleConnectionPurpose.appEntry" and the like.
QString toText(GoogleConnectionPurpose purpose);
QString toText(GoogleConnectionResult result);

// The purpose carried by a route argument; anything else reads as appEntry.
GoogleConnectionPurpose googleConnectionPurposeFrom(const QVariant &argument);
