#pragma once

#include <QString>

// Named common texts of the application.
class AppCopy {
public:
    static QString appName();
    static QString deviceNotSupportedTitle();
    static QString deviceNotSupportedMessage();
    static QString cannotConnectTitle();
    static QString cannotConnectMessage();
};
