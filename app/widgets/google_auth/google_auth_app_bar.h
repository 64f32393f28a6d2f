#pragma once

#include "models/google_connection_purpose.h"

#include <QWidget>

class RoundIconButton;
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

    RoundIconButton *backButton() const { return m_back; }
    RoundIconButton *helpButton() const { return m_help; }
    RoundIconButton *reloadButton() const { return m_reload; }
    ZQButton *continueButton() const { return m_continue; }   // null for the app entry
    RoundIconButton *closeButton() const { return m_close; }   // null for the app entry
    ZQText *title() const { return m_title; }

    void applyTexts();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    GoogleConnectionPurpose m_purpose;
    RoundIconButton *m_back = nullptr;
    ZQText *m_title = nullptr;
    RoundIconButton *m_help = nullptr;
    RoundIconButton *m_reload = nullptr;
    ZQButton *m_continue = nullptr;
    RoundIconButton *m_close = nullptr;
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
