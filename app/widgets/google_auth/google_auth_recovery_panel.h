#pragma once

#include <QWidget>

class ZQButton;
class ZQText;

// Shown in place of the web view when the session could not be verified: a
// lock, a title, the explanation, "Try again" and "Connect later".
class GoogleAuthRecoveryPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 440;

    explicit GoogleAuthRecoveryPanel(QWidget *parent = nullptr);

    ZQButton *retryButton() const { return m_retry; }
    ZQButton *laterButton() const { return m_later; }

signals:
    void retryRequested();
    void laterRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyTexts();

    ZQText *m_title = nullptr;
    ZQText *m_body = nullptr;
    ZQButton *m_retry = nullptr;
    ZQButton *m_later = nullptr;
};
