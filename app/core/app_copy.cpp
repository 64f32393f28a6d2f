#include "core/app_copy.h"

#include "core/loc.h"

QString AppCopy::appName() { return Loc::tr(QStringLiteral("appName")); }
QString AppCopy::deviceNotSupportedTitle() { return Loc::tr(QStringLiteral("deviceNotSupportedTitle")); }
QString AppCopy::deviceNotSupportedMessage() { return Loc::tr(QStringLiteral("deviceNotSupportedMessage")); }
QString AppCopy::cannotConnectTitle() { return Loc::tr(QStringLiteral("cannotConnectTitle")); }
QString AppCopy::cannotConnectMessage() { return Loc::tr(QStringLiteral("cannotConnectMessage")); }
