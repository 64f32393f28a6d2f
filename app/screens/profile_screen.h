#pragma once

#include "base/stream.h"
#include "models/user_model.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <optional>
#include <utility>

class QScrollArea;

// The settings page: who is signed in, theme and language, the introduction
// again, help with the assistants, the about box with the legal documents,
// the meaning of the mark, sign-out and account deletion.
class ProfileScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 760;
    // Narrower than this, the theme segments stand one under another.
    static constexpr int kStackBelow = 240;

    explicit ProfileScreen(QWidget *parent = nullptr);
    ~ProfileScreen() override;

    bool isLoggingOut() const { return m_isLoggingOut; }
    bool isDeletingAccount() const { return m_isDeletingAccount; }
    QString appVersion() const { return m_appVersion; }

    // The header's name and e-mail for the user shown.
    QString headerName() const;
    QString headerEmail() const;
    // An address that may break after its at signs.
    static QString breakableEmail(const QString &email);
    // The badge's letter: the name's first character in upper case, else the app's.
    static QString badgeLetter(const QString &name);
    // The language segment shown as selected.
    static QString selectedLanguage();

    QCoro::Task<void> loadAppVersion();
    QCoro::Task<void> logout();
    QCoro::Task<void> deleteAccount();
    void showAboutModal();
    void showLogoPhilosophy();
    void replayIntroduction();

signals:
    // The assistant trouble-shooting page (opened by its owner).
    void aiHelpRequested();
    void rebuilt();

protected:
    void changeEvent(QEvent *event) override;

private:
    void rebuild();
    QWidget *buildHeader();
    QWidget *buildAppearanceCard();
    QWidget *buildGeneralCard();
    QWidget *buildDangerCard();
    QCoro::Task<bool> confirm(QString title, QString body, QString action, bool withWarningIcon);

    bool m_isLoggingOut = false;
    bool m_isDeletingAccount = false;
    bool m_headerEntered = false;
    QString m_appVersion = QStringLiteral("\u2014");
    std::optional<UserModel> m_streamUser;
    // The name and address the header was built with.
    std::pair<QString, QString> m_shownUser;
    zq::Subscription m_userSubscription;
    QWidget *m_root = nullptr;
    QScrollArea *m_scroll = nullptr;
    bool m_dark = false;
};
