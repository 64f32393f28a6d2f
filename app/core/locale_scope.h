#pragma once

#include <QMetaObject>
#include <functional>

class QObject;

// Ties a view to the interface language: the view's rebuild runs after every
// change of AppConfig::localeNotifier(), and stops when the view is destroyed.
class LocaleScope {
public:
    static QMetaObject::Connection watch(QObject *owner, std::function<void()> rebuild);
};
