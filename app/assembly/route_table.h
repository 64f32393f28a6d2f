#pragma once

#include "models/field_model.h"
#include "models/google_connection_purpose.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class QWidget;

enum class RouteScreen {
    Splash,
    Login,
    Language,
    Onboarding,
    MainShell,
    Specialists,
    Bookmarks,
    Profile,
    GoogleSessionAuth,
    Catalog,
    BookDetail,
};

// What a named route builds, with its argument already checked.
struct RouteTarget {
    RouteScreen screen = RouteScreen::Splash;
    QString name;                       // the route name asked for
    QString next;                       // Language, Onboarding
    bool replay = false;                // Onboarding
    int initialTab = 0;                 // MainShell
    std::optional<FieldModel> field;    // Specialists
    GoogleConnectionPurpose purpose = GoogleConnectionPurpose::appEntry;
    QVariant agent;                     // Catalog, BookDetail: an AgentModel or invalid
    QVariant book;                      // BookDetail: a CanonicalBookPresentation
};

namespace RouteTable {
// Makes the table the navigator's way from route names to pages.
void install();
// Resolves a route name and argument; unknown names and wrong arguments fall back.
RouteTarget resolve(const QString &name, const QVariant &argument);
// Builds the screen for a resolved route.
QWidget *build(const RouteTarget &target);
// What shows in place of a screen that failed to build, or null while no
// failure view is installed (start-up installs it).
QWidget *failureView();
// A builder tried before the table's own; it answers null for the routes it
// leaves to the table. Empty restores the table alone.
using Builder = std::function<QWidget *(const RouteTarget &)>;
void setBuilderForTests(Builder builder);
// True when the value holds the named record type (registered with Q_DECLARE_METATYPE).
bool holds(const QVariant &value, const char *typeName);
} // namespace RouteTable
