/*
 * Judges pages by their address first and by their text only where that is not enough. Hosts come
 * from the build configuration and are compared trimmed and in lower case.
 */
#include "services/google_connection_navigation.h"

#include "core/build_config.h"
#include "platform/page_controller.h"

#include <QPointer>

bool GoogleConnectionNavigation::isAccountPage(const QUrl &address)
{
    // port(443) yields 443 when the address names no port, so both the plain form and ":443" pass
    // while ":8443" fails.
    if (!address.isValid() || address.scheme() != QLatin1String("https") || !address.userInfo().isEmpty()
        || address.port(443) != 443)
        return false;
    if (address.host().toLower() != BuildConfig::instance().accountManagementHost.trimmed().toLower())
        return false;
    // Compares whole path segments: "/v3/signin/x" is refused, "/signin-help" is not.
    const QStringList segments = address.path().toLower().split(QLatin1Char('/'));
    for (const char *blocked : {"signin", "challenge", "reauth", "rejected", "intro"})
        if (segments.contains(QLatin1String(blocked)))
            return false;
    return true;
}

QCoro::Task<bool> GoogleConnectionNavigation::isGoogleRejectionPage(PageController *controller, QUrl address, int limitMs)
{
    const QString accounts = BuildConfig::instance().accountsHost.trimmed().toLower();
    if (accounts.isEmpty() || !address.host().toLower().endsWith(accounts))
        co_return false;
    if (address.path().contains(QLatin1String("/signin/rejected")))
        co_return true;
    // The controller is checked just before use, since the address tests above need none and may
    // already have answered.
    QPointer<PageController> page(controller);
    if (!page)
        co_return false;
    try {
        const QVariant text = co_await page->evaluate(
            QStringLiteral("(document.body&&document.body.innerText||'').slice(0,2000)"), limitMs);
        // A result that is not a string, such as an empty one, is treated as empty text and so as
        // no rejection.
        co_return isGoogleRejectionText(text.typeId() == QMetaType::QString ? text.toString() : QString());
    } catch (...) {
        co_return false;
    }
}

bool GoogleConnectionNavigation::isGoogleRejectionText(const QString &text)
{
    // The text is lowered once, so phrases added to the list must be in lower case to match.
    const QString lowered = text.toLower();
    for (const char *phrase : {"couldn't sign you in", "browser or app may not be secure",
                               "browser doesn't support javascript", "tidak dapat membuat anda login",
                               "tidak bisa login"})
        if (lowered.contains(QLatin1String(phrase)))
            return true;
    return false;
}
