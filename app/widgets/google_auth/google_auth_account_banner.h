#pragma once

#include <QWidget>

class LoginGuidance;
class ZQText;

// The banner above the web view while joining an assistant: which account to
// sign in with, the sign-in guidance and the application user's e-mail.
// Its content scrolls when the banner is short.
class GoogleAuthAccountBanner : public QWidget {
    Q_OBJECT
public:
    // email: the application user's e-mail, trimmed; empty when unknown.
    explicit GoogleAuthAccountBanner(QString email, QWidget *parent = nullptr);

    // "Please sign in ... same account" with ": " and the e-mail when known.
    static QString instruction(const QString &email);

    ZQText *instructionText() const { return m_instruction; }
    // The chip with the e-mail, or null when the e-mail is unknown.
    QWidget *emailChip() const { return m_chip; }
    LoginGuidance *guidance() const { return m_guidance; }

    // The height its content needs at a width (it scrolls when given less).
    int contentHeight(int width) const;

private:
    void applyTexts();

    QString m_email;
    ZQText *m_title = nullptr;
    ZQText *m_instruction = nullptr;
    LoginGuidance *m_guidance = nullptr;
    QWidget *m_chip = nullptr;
    QWidget *m_content = nullptr;
};
