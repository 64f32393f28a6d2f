/*
 * Turns a route name and a loosely typed argument into a RouteTarget that build() can use. Names
 * are compared in full and by case, and an argument is copied only when its type fits; otherwise
 * the field keeps its default. The name alone picks the screen, except for "/book_detail", where
 * the argument decides too.
 */
#include "assembly/route_table.h"

#include <QMetaType>

namespace {
constexpr const char *kAgentType = "AgentModel";
constexpr const char *kBookType = "CanonicalBookPresentation";

// Anything but a QString, a missing argument included, gives "/login"; an empty string is passed
// on unchanged.
QString nextRoute(const QVariant &argument)
{
    if (argument.typeId() == QMetaType::QString)
        return argument.toString();
    return QStringLiteral("/login");
}
} // namespace

// Compares type names, so the check needs no definition of the record. The match is exact, with no
// conversion.
bool RouteTable::holds(const QVariant &value, const char *typeName)
{
    return value.isValid() && qstrcmp(value.metaType().name(), typeName) == 0;
}

RouteTarget RouteTable::resolve(const QString &name, const QVariant &argument)
{
    RouteTarget t;
    t.name = name;
    if (name == QLatin1String("/")) {
        t.screen = RouteScreen::Splash;
    } else if (name == QLatin1String("/login")) {
        t.screen = RouteScreen::Login;
    } else if (name == QLatin1String("/language")) {
        t.screen = RouteScreen::Language;
        t.next = nextRoute(argument);
    } else if (name == QLatin1String("/onboarding")) {
        t.screen = RouteScreen::Onboarding;
        t.next = nextRoute(argument);
        t.replay = false;
    } else if (name == QLatin1String("/dashboard") || name == QLatin1String("/agent")) {
        // Both names give the same shell; only t.name still tells them apart.
        t.screen = RouteScreen::MainShell;
        t.initialTab = 0;
    } else if (name == QLatin1String("/specialists")) {
        t.screen = RouteScreen::Specialists;
        // canConvert() alone would also accept types convertible to FieldModel; the metaType
        // comparison demands exactly that type.
        if (argument.canConvert<FieldModel>() && argument.metaType() == QMetaType::fromType<FieldModel>())
            t.field = argument.value<FieldModel>();
        else if (argument.typeId() == QMetaType::QString)
            t.field = FieldModel::byId(argument.toString());
    } else if (name == QLatin1String("/bookmarks")) {
        t.screen = RouteScreen::Bookmarks;
    } else if (name == QLatin1String("/profile")) {
        t.screen = RouteScreen::Profile;
    } else if (name == QLatin1String("/google_session_auth")) {
        t.screen = RouteScreen::GoogleSessionAuth;
        if (argument.metaType() == QMetaType::fromType<GoogleConnectionPurpose>())
            t.purpose = argument.value<GoogleConnectionPurpose>();
    } else if (name == QLatin1String("/catalog")) {
        t.screen = RouteScreen::Catalog;
        if (holds(argument, kAgentType))
            t.agent = argument;
    } else if (name == QLatin1String("/book_detail")) {
        // The book comes either bare or under "book" in a map. A map whose "agent" is, say, a
        // number still opens the detail, with agent left invalid.
        if (holds(argument, kBookType)) {
            t.screen = RouteScreen::BookDetail;
            t.book = argument;
        } else if (argument.typeId() == QMetaType::QVariantMap
                   && holds(argument.toMap().value(QStringLiteral("book")), kBookType)) {
            const QVariantMap map = argument.toMap();
            t.screen = RouteScreen::BookDetail;
            t.book = map.value(QStringLiteral("book"));
            if (holds(map.value(QStringLiteral("agent")), kAgentType))
                t.agent = map.value(QStringLiteral("agent"));
        } else {
            // Without a usable book the catalog opens instead, and an agent in the map is not
            // carried over.
            t.screen = RouteScreen::Catalog;
        }
    } else {
        // For example, "/Login" matches nothing above and ends here, with t.name still "/Login".
        t.screen = RouteScreen::Splash;
    }
    return t;
}
