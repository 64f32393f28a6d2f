/*
 * Decides what may happen to an address that a notebook or sign-in page wants to load: show it
 * here, hand it to the system browser or drop it. Small host and path tests, fed by the build
 * configuration, combine into the decisions for frames and new windows. The functions that leave
 * the application apply their own checks on top. The last function is separate and adds the
 * account to an agent's address. Apart from the user's press, which is used up, no state is kept
 * here.
 */
#include "services/notebook_navigation.h"

#include "core/build_config.h"
#include "platform/link_opener.h"
#include "platform/native_services.h"
#include "platform/page_controller.h"

#include <QDebug>
#include <QUrlQuery>

namespace {

// Applied to configured hosts, so blanks or capitals in the configuration do not spoil a
// comparison.
QString lower(const QString &s) { return s.trimmed().toLower(); }

QString hostOf(const QUrl &address) { return address.host().toLower(); }

// A proper sub-domain: the domain itself does not end with "." + itself.
bool isSubdomainOf(const QString &host, const QString &domain)
{
    // The added dot forces a label boundary: for "b.org", "a.b.org" matches and "ab.org" does not.
    // The host must already be in lower case.
    return !domain.isEmpty() && host.endsWith(QLatin1Char('.') + lower(domain));
}

QStringList notebookHosts()
{
    const BuildConfig &c = BuildConfig::instance();
    return {lower(c.notebookHost), lower(c.notebookAltHost)};
}

bool isSignInHost(const QString &host)
{
    const BuildConfig &c = BuildConfig::instance();
    return NotebookNavigation::isAccountsHost(host) || host == lower(c.accountManagementHost)
           || host == lower(c.videoAccountsHost) || host == lower(c.consentHost) || host == lower(c.accountBarHost)
           || (!host.isEmpty() && host == lower(c.accountInterstitialHost));
}

bool isNotebookHostName(const QString &host) { return !host.isEmpty() && notebookHosts().contains(host); }

// Matches whole segments without regard to case, so "/x/Login" contains "login" but "/login-help"
// does not. The names passed in must be in lower case.
bool hasPathSegment(const QUrl &address, std::initializer_list<const char *> names)
{
    const QStringList segments = address.path().toLower().split(QLatin1Char('/'));
    for (const char *name : names)
        if (segments.contains(QLatin1String(name)))
            return true;
    return false;
}

// Query-component encoding: everything but unreserved characters escaped, blanks as "+".
QString encodeComponent(const QString &text)
{
    // A literal "+" has become "%2B" before blanks turn into "+", so the two stay distinct: "a
    // b+c" gives "a+b%2Bc".
    return QString::fromLatin1(QUrl::toPercentEncoding(text).replace("%20", "+"));
}

bool isWebScheme(const QUrl &address)
{
    const QString scheme = address.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// What a frame inside a page may load: web documents and those the page
// makes itself. Any other scheme belongs to some program of the desktop.
bool isFrameScheme(const QUrl &address)
{
    const QString scheme = address.scheme().toLower();
    return isWebScheme(address) || scheme == QLatin1String("about") || scheme == QLatin1String("blob")
           || scheme == QLatin1String("data");
}

} // namespace

// User info is refused because text before an "@" can look like the host. An explicit port passes
// only if it is 443.
bool NotebookNavigation::trustedHttps(const QUrl &address)
{
    return address.isValid() && address.scheme() == QLatin1String("https") && address.userInfo().isEmpty()
           && address.port(443) == 443;
}

bool NotebookNavigation::isNotebookHost(const QUrl &address)
{
    return trustedHttps(address) && isNotebookHostName(hostOf(address));
}

// A sign-in host counts with any path, a notebook host only when a path segment names a login.
bool NotebookNavigation::authentication(const QUrl &address)
{
    if (!trustedHttps(address))
        return false;
    const QString host = hostOf(address);
    if (isSignInHost(host))
        return true;
    return isNotebookHostName(host) && hasPathSegment(address, {"login", "signin", "servicelogin"});
}

// The login paths of a notebook host are taken out, so no address is both allowed() and
// authentication().
bool NotebookNavigation::allowed(const QUrl &address)
{
    return isNotebookHost(address) && !authentication(address);
}

bool NotebookNavigation::isAccountsHost(const QString &rawHost)
{
    const QString host = rawHost.toLower();
    if (host.isEmpty())
        return false;
    const BuildConfig &c = BuildConfig::instance();
    if (host == lower(c.accountsHost))
        return true;
    for (const QString &regional : c.accountsRegionalHosts)
        if (host == lower(regional))
            return true;
    return false;
}

// Narrower than isSignInHost(): the account bar and interstitial hosts do not count, and the
// notebook and account-management hosts are ruled out before the list is consulted.
bool NotebookNavigation::isInteractiveGoogleSignIn(const QUrl &address)
{
    if (!trustedHttps(address))
        return false;
    const QString host = hostOf(address);
    const BuildConfig &c = BuildConfig::instance();
    if (isNotebookHostName(host) || host == lower(c.accountManagementHost))
        return false;
    return isAccountsHost(host) || host == lower(c.videoAccountsHost) || host == lower(c.consentHost);
}

bool NotebookNavigation::isProviderFamily(const QString &rawHost)
{
    const QString host = rawHost.toLower();
    if (host.isEmpty())
        return false;
    const BuildConfig &c = BuildConfig::instance();
    const QString main = lower(c.providerDomain);
    // The provider's main domain counts itself along with its sub-domains; for the family domains
    // below only proper sub-domains do.
    if (!main.isEmpty() && (host == main || isSubdomainOf(host, main)))
        return true;
    for (const QString &domain : c.providerFamilyDomains)
        if (isSubdomainOf(host, domain))
            return true;
    return host == lower(c.videoAccountsHost);
}

bool NotebookNavigation::signInFlow(const QUrl &address)
{
    if (allowed(address))
        return false;
    const QString scheme = address.scheme().toLower();
    // Documents without a host are accepted as steps of the flow here, although navigation()
    // refuses them as a top frame.
    if (scheme == QLatin1String("about") || scheme == QLatin1String("data") || scheme == QLatin1String("blob"))
        return true;
    if (!trustedHttps(address))
        return false;
    if (authentication(address))
        return true;
    const QString host = hostOf(address);
    // Reached by https hosts that are not known sign-in hosts; any other host of the provider's
    // family still belongs to the flow.
    return !isNotebookHostName(host) && isProviderFamily(host);
}

bool NotebookNavigation::isUpsellDestination(const QUrl &address)
{
    const QString host = hostOf(address);
    if (host.isEmpty())
        return false;
    const BuildConfig &c = BuildConfig::instance();
    // These entries are compared as they stand, without lower(), so they have to be configured in
    // lower case.
    if (c.upsellHosts.contains(host))
        return true;
    if (!isNotebookHostName(host) && host != lower(c.assistantHost))
        return false;
    const QString path = address.path().toLower();
    // A substring test, unlike hasPathSegment(): "/x/plans-new" matches as well. It applies only
    // to the notebook and assistant hosts, so such a path elsewhere has no effect.
    for (const char *part : {"/upgrade", "/plus", "/plans", "/pricing", "/subscriptions"})
        if (path.contains(QLatin1String(part)))
            return true;
    return false;
}

QUrl NotebookNavigation::notebookRoot()
{
    QUrl root;
    root.setScheme(QStringLiteral("https"));
    root.setHost(lower(BuildConfig::instance().notebookHost));
    root.setPath(QStringLiteral("/"));
    return root;
}

// Both values are encoded as single components, so an "&" or "?" inside the target stays part of
// it and does not start a new parameter. An empty target leads to the notebook's root, and a blank
// e-mail leaves the parameter out.
QString NotebookNavigation::directGoogleLoginUrl(const QString &email, const QString &continueUrl)
{
    QString target = continueUrl.trimmed();
    if (target.isEmpty())
        target = notebookRoot().toString();
    QString url = QStringLiteral("https://") + lower(BuildConfig::instance().accountsHost)
                  + QStringLiteral("/ServiceLogin?continue=") + encodeComponent(target);
    const QString e = email.trimmed();
    if (!e.isEmpty())
        url += QStringLiteral("&Email=") + encodeComponent(e);
    return url;
}

bool NotebookNavigation::topFrameAllowed(const QUrl &address)
{
    if (!trustedHttps(address) || isUpsellDestination(address))
        return false;
    const QString host = hostOf(address);
    return isNotebookHostName(host) || isSignInHost(host);
}

NotebookNavigation::Decision NotebookNavigation::navigation(const QUrl &address, bool mainFrame)
{
    if (address.isEmpty() || !address.isValid())
        return Decision::cancel;
    // A frame inside a page is judged by scheme alone; the host rules below concern only the top
    // frame.
    if (!mainFrame)
        return isFrameScheme(address) ? Decision::allow : Decision::cancel;
    // data:, blob: and about: documents are never a top frame: the page that
    // made them would choose what the view shows.
    if (!isWebScheme(address) || isUpsellDestination(address))
        return Decision::cancel;
    // Plain http ends in the system browser even for a notebook host, because topFrameAllowed()
    // demands https.
    return topFrameAllowed(address) ? Decision::allow : Decision::openExternally;
}

NotebookNavigation::WindowAction NotebookNavigation::tabNewWindow(const QUrl &address)
{
    if (!address.isValid() || address.isEmpty() || isUpsellDestination(address))
        return WindowAction::ignore;
    if (topFrameAllowed(address))
        return WindowAction::loadHere;
    return isWebScheme(address) ? WindowAction::openExternally : WindowAction::ignore;
}

NotebookNavigation::WindowAction NotebookNavigation::signInNewWindow(const QUrl &address)
{
    if (!address.isValid() || address.isEmpty())
        return WindowAction::ignore;
    // Unlike tabNewWindow(), this never opens the system browser: what cannot load here is
    // dropped. Upsell addresses fall out through topFrameAllowed().
    return topFrameAllowed(address) ? WindowAction::loadHere : WindowAction::ignore;
}

bool NotebookNavigation::openExternally(const QUrl &address)
{
    // Only web addresses ever reach the desktop: a custom scheme could start
    // any registered program.
    if (!isWebScheme(address) || address.host().isEmpty())
        return false;
    // A copy of the shared pointer keeps the opener alive during the call, even if the service is
    // replaced meanwhile.
    const std::shared_ptr<LinkOpener> opener = NativeServices::instance().linkOpener;
    if (!opener)
        return false;
    try {
        return opener->openUrl(address);
    } catch (...) {
        qDebug().noquote() << "[NotebookNavigation] System browser refused the address";
        return false;
    }
}

bool NotebookNavigation::openForUser(PageController *page, const QUrl &address, bool userInitiated)
{
    // A page may ask at any moment and as often as it likes; only what the
    // user's own press started leaves the application, once per press.
    if (!userInitiated || !page || !page->takeUserActivation()) {
        qDebug().noquote() << "[NotebookNavigation] Not opened without the user:" << address.host();
        return false;
    }
    return openExternally(address);
}

QString NativeAgentLauncher::appendAuthUser(const QString &url, const QString &email)
{
    QString text = url;
    // Removes each occurrence before parsing, so the early returns below also give the address
    // without "/preview".
    text.remove(QStringLiteral("/preview"));
    const QUrl parsed(text, QUrl::StrictMode);
    if (!parsed.isValid())
        return text;
    const QString e = email.trimmed().toLower();
    if (e.isEmpty())
        return text;

    // One value per key, first position kept, a repeated key's last value wins.
    QList<QPair<QString, QString>> items;
    // The query "a=1&b=2&a=3" becomes a=3, b=2: the later value lands in the first position.
    for (const auto &item : QUrlQuery(parsed).queryItems(QUrl::FullyDecoded)) {
        auto it = std::find_if(items.begin(), items.end(), [&](const auto &p) { return p.first == item.first; });
        if (it != items.end())
            it->second = item.second;
        else
            items << item;
    }
    auto auth = std::find_if(items.begin(), items.end(), [](const auto &p) { return p.first == QLatin1String("authuser"); });
    // An account already named in the address is replaced where it stands, so the key appears
    // once.
    if (auth != items.end())
        auth->second = e;
    else
        items << qMakePair(QStringLiteral("authuser"), e);

    QStringList parts;
    for (const auto &[key, value] : items)
        parts << encodeComponent(key) + QLatin1Char('=') + encodeComponent(value);
    QUrl rebuilt = parsed;
    // The parts are already encoded, so the query is taken as it is. Path and fragment come from
    // the copy of the parsed address.
    rebuilt.setQuery(parts.join(QLatin1Char('&')), QUrl::StrictMode);
    return rebuilt.toString(QUrl::FullyEncoded);
}
