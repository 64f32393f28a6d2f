#pragma once

#include <QString>
#include <QUrl>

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
    // The accounts host with its top-level part replaced by 2-6 of [a-z.].
    static bool matchesAccountsHostPattern(const QString &host);
    // The notebook service's root address.
    static QUrl notebookRoot();

    // What a tab's web view does with a navigation of the page.
    enum class Decision { allow, cancel, openExternally };
    static Decision tabNavigation(const QUrl &address, bool mainFrame);

    // What a web view does with the page's request for a new window.
    enum class WindowAction { ignore, loadHere, openExternally };
    static WindowAction tabNewWindow(const QUrl &address);
    static WindowAction signInNewWindow(const QUrl &address);

    // Hands an http(s) address to the system browser through the link opener;
    // any other scheme is refused. False when nothing was opened.
    static bool openExternally(const QUrl &address);
};

// Pins a notebook address to one Google account.
class NativeAgentLauncher {
public:
    static QString appendAuthUser(const QString &url, const QString &email);
};
