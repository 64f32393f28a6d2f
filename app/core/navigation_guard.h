#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariant>

class QWidget;

// The way screens push named routes: a second push of the same route name
// within 450 ms is refused.
class NavigationGuard {
public:
    static constexpr int kReleaseMs = 450;

    // Completes with the pushed route's result, or an invalid QVariant when
    // the push was refused or the context has no navigator.
    static QCoro::Task<QVariant> safePushNamed(QWidget *context, QString routeName, QVariant arguments = {});

    static bool isInFlight(const QString &routeName);
    static void resetForTests(int releaseMs = kReleaseMs);
};
