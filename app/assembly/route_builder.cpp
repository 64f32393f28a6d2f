/*
 * Connects the navigator to the screens. install() registers a callback that passes a route name
 * and argument through resolve() and then build(), which returns a new widget. build() asks a
 * replaceable builder first and falls back to its own switch, which relies on the argument checks
 * resolve() has made.
 */
#include "assembly/route_table.h"

#include "core/navigator.h"
#include "screens/bookmark_screen.h"
#include "screens/book_catalog_screen.h"
#include "screens/book_detail_screen.h"
#include "screens/google_session_auth_screen.h"
#include "screens/language_screen.h"
#include "screens/login_screen.h"
#include "screens/main_shell_screen.h"
#include "screens/onboarding_screen.h"
#include "screens/splash_screen.h"
#include "screens/specialist_list_screen.h"
#include "screens/profile_screen.h"
#include "widgets/release_error_surface.h"

namespace {
RouteTable::Builder &testBuilder()
{
    // Created on first use and kept for the life of the process; it starts empty.
    static RouteTable::Builder builder;
    return builder;
}

std::optional<AgentModel> agentOf(const RouteTarget &target)
{
    // Without this check, value() on an unset agent would return a default-built AgentModel, which
    // the screens could not tell from a real one.
    if (!RouteTable::holds(target.agent, "AgentModel"))
        return std::nullopt;
    return target.agent.value<AgentModel>();
}
} // namespace

// One place that turns a resolved route into its screen.
QWidget *RouteTable::build(const RouteTarget &target)
{
    // Calling an empty std::function throws, so it is tested before use.
    if (testBuilder()) {
        if (QWidget *screen = testBuilder()(target))
            return screen;
    }
    switch (target.screen) {
    case RouteScreen::Splash:
        return new SplashScreen();
    case RouteScreen::Login:
        return new LoginScreen();
    case RouteScreen::Language:
        return new LanguageScreen(target.next);
    case RouteScreen::Onboarding:
        return new OnboardingScreen(target.next, target.replay);
    case RouteScreen::MainShell:
        return new MainShellScreen;
    case RouteScreen::Specialists:
        return new SpecialistListScreen(target.field);
    case RouteScreen::Bookmarks:
        return new BookmarkScreen;
    case RouteScreen::Profile:
        return new ProfileScreen;
    case RouteScreen::GoogleSessionAuth:
        return new GoogleSessionAuthScreen(target.purpose);
    case RouteScreen::Catalog:
        return new BookCatalogScreen(agentOf(target));
    case RouteScreen::BookDetail:
        // resolve() chooses BookDetail only after confirming the type of book, so value() finds
        // the record here.
        return new BookDetailScreen(target.book.value<CanonicalBookPresentation>(), agentOf(target));
    }
    // Each enumerator returns above, so only a value outside the enum gets here.
    return new SplashScreen();
}

QWidget *RouteTable::failureView()
{
    return ReleaseErrorSurface::installed() ? new ReleaseErrorSurface : nullptr;
}

void RouteTable::install()
{
    Navigator::Routes routes;
    routes.build = [](const QString &name, const QVariant &arguments) { return build(resolve(name, arguments)); };
    routes.failureView = &failureView;
    Navigator::setRoutes(std::move(routes));
}

void RouteTable::setBuilderForTests(Builder builder) { testBuilder() = std::move(builder); }
