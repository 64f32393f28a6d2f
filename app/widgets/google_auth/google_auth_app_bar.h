#pragma once

#include "models/google_connection_purpose.h"

#include <QWidget>

class AuthIconButton;
class ZQButton;
class ZQText;

// The sign-in screen's app bar: back, the title, then help, reload and, when
// joining an assistant, "Continue" and close.
class GoogleAuthAppBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 56;

    explicit GoogleAuthAppBar(GoogleConnectionPurpose purpose, QWidget *parent = nullptr);

    // The help button's tooltip, chosen by language.
    static QString helpTooltip();

    AuthIconButton *backButton() const { return m_back; }
    AuthIconButton *helpButton() const { return m_help; }
    AuthIconButton *reloadButton() const { return m_reload; }
    ZQButton *continueButton() const { return m_continue; }   // null for the app entry
    AuthIconButton *closeButton() const { return m_close; }   // null for the app entry
    ZQText *title() const { return m_title; }

    void applyTexts();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    GoogleConnectionPurpose m_purpose;
    AuthIconButton *m_back = nullptr;
    ZQText *m_title = nullptr;
    AuthIconButton *m_help = nullptr;
    AuthIconButton *m_reload = nullptr;
    ZQButton *m_continue = nullptr;
    AuthIconButton *m_close = nullptr;
};

// The load progress under the app bar: a line 2 high, an empty strip of the
// same height once the page has loaded.
class GoogleAuthProgressLine : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 2;
    explicit GoogleAuthProgressLine(QWidget *parent = nullptr);
    void setProgress(double progress);
    double progress() const { return m_progress; }
    // Whether a line is drawn (false once the page has loaded).
    bool lineShown() const { return m_progress < 1.0; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_progress = 0;
};
