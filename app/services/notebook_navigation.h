#pragma once

#include <QString>
#include <QUrl>

class PageController;

// The URL policy of the embedded web views: what is a notebook page, what is a
// Google sign-in page, which pages belong to the sign-in flow and which pages
// of the provider are never opened. Pure and stateless; hosts come from
// BuildConfig.
class NotebookNavigation {
public:
    static bool isNotebookHost(const QUrl &address);
    static bool authentication(const QUrl &address);
    static bool allowed(const QUrl &address);
    static bool isInteractiveGoogleSignIn(const QUrl &address);
    static bool signInFlow(const QUrl &address);
    static bool isUpsellDestination(const QUrl &address);
    static QString directGoogleLoginUrl(const QString &email = {}, const QString &continueUrl = {});

    // https with no user info on port 443.
    static bool trustedHttps(const QUrl &address);
    // The provider's main domain and its relatives (notebook hosts included).
    static bool isProviderFamily(const QString &host);
    // The accounts host or one of its regional variants, each named in the
    // build's settings.
    static bool isAccountsHost(const QString &host);
    // The notebook service's root address.
    static QUrl notebookRoot();

    // What may be the top frame of an embedded web view, which shows no
    // address: https on port 443 to the notebook hosts and to the sign-in,
    // consent and account hosts the notebook's own flows pass through. Any
    // other page, even one of the provider's, could imitate a sign-in there.
    static bool topFrameAllowed(const QUrl &address);

    // What an embedded web view (an assistant tab's or the sign-in screen's)
    // does with a navigation of its page. Sub-frames load any web document,
    // and nothing of another scheme.
    enum class Decision { allow, cancel, openExternally };
    static Decision navigation(const QUrl &address, bool mainFrame);

    // What a web view does with the page's request for a new window.
    enum class WindowAction { ignore, loadHere, openExternally };
    static WindowAction tabNewWindow(const QUrl &address);
    static WindowAction signInNewWindow(const QUrl &address);

    // Hands an http(s) address to the system browser through the link opener;
    // any other scheme is refused. False when nothing was opened.
    static bool openExternally(const QUrl &address);
    // The same for an address a page asked for: only when the user started
    // the request, and at most once per press in the page's view.
    static bool openForUser(PageController *page, const QUrl &address, bool userInitiated);
};

// Pins a notebook address to one Google account.
class NativeAgentLauncher {
public:
    static QString appendAuthUser(const QString &url, const QString &email);
};
