#pragma once

#include "models/google_connection_purpose.h"
#include "screens/google_session_auth_state.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class AdaptiveSheet;
class AppLoader;
class GoogleAuthAccountBanner;
class GoogleAuthAppBar;
class GoogleAuthCard;
class GoogleAuthProgressLine;
class QStackedLayout;

// The screen behind "/google_session_auth": Google's sign-in inside an
// embedded web view, then proof that the stored Google session belongs to
// the right account. For appEntry (from the login screen) the Google account
// becomes the application's user and the screen replaces the route stack
// with "/dashboard". For aiRoom (from an assistant tab) it returns
// GoogleConnectionResult::verified or ::deferred to the route that pushed it.
class GoogleSessionAuthScreen : public QWidget, public GoogleSessionAuthHost {
    Q_OBJECT
public:
    explicit GoogleSessionAuthScreen(GoogleConnectionPurpose purpose, QWidget *parent = nullptr);
    ~GoogleSessionAuthScreen() override;

    // Pushes the screen for `purpose` above context and waits for it to
    // close: the result it returned, or absent when it left otherwise (the
    // push was refused, or the route stack was replaced).
    static QCoro::Task<std::optional<GoogleConnectionResult>> open(QWidget *context, GoogleConnectionPurpose purpose);
    // The result carried by a popped route's value, or absent.
    static std::optional<GoogleConnectionResult> resultFrom(const QVariant &popped);

    GoogleConnectionPurpose purpose() const { return m_state->purpose(); }
    GoogleSessionAuthState *state() const { return m_state; }
    GoogleAuthAppBar *appBar() const { return m_appBar; }
    GoogleAuthProgressLine *progressLine() const { return m_progress; }
    GoogleAuthAccountBanner *banner() const { return m_banner; } // null for appEntry
    GoogleAuthCard *card() const { return m_card; }
    AppLoader *connectedLoader() const { return m_connectedLoader; }
    bool showsConnected() const;

    // The help dialog (its "Try again" retries).
    QCoro::Task<void> showSignInHelp();

    // GoogleSessionAuthHost
    void mountWebView(QWidget *view) override;
    bool isDarkTheme() const override;
    QCoro::Task<std::optional<bool>> askCancelConnection() override;
    QCoro::Task<std::optional<bool>> askSameAccount(QString appEmail) override;
    QCoro::Task<std::optional<MismatchChoice>> askAccountMismatch(QString googleEmail, QString appEmail) override;
    void warnSignInUnfinished() override;
    void closeWith(GoogleConnectionResult result) override;
    void replaceStackWith(const QString &route) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void sync();
    // Puts a web view handed over before the screen showed into the card.
    void placeWebView();
    void layoutBody();
    // Remembers a dialog this screen opened, so the screen can take it away
    // when it goes.
    void trackSheets();

    GoogleSessionAuthState *m_state = nullptr;
    QStackedLayout *m_pages = nullptr;
    QWidget *m_main = nullptr;
    GoogleAuthAppBar *m_appBar = nullptr;
    GoogleAuthProgressLine *m_progress = nullptr;
    QWidget *m_body = nullptr;
    GoogleAuthAccountBanner *m_banner = nullptr;
    GoogleAuthCard *m_card = nullptr;
    QWidget *m_connectedPage = nullptr;
    AppLoader *m_connectedLoader = nullptr;
    std::vector<QPointer<AdaptiveSheet>> m_sheets;
    QPointer<QWidget> m_pendingView;
};
