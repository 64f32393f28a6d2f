#pragma once

#include "models/google_connection_purpose.h"

#include <QPointer>
#include <QWidget>

class GoogleAuthCover;
class GoogleAuthRecoveryPanel;
class ZQButton;

// The sign-in screen's main card: the recovery panel while the session could
// not be verified; otherwise the web view filling the card, the report
// button along its bottom while Google refuses the sign-in, and the loading
// cover over all of it.
class GoogleAuthCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCorner = 20;
    static constexpr int kReportMargin = 16;

    explicit GoogleAuthCard(GoogleConnectionPurpose purpose, QWidget *parent = nullptr);

    // Takes a web view into the card (it fills the card under the cover).
    void setWebView(QWidget *view);
    QWidget *webView() const { return m_webView; }
    QWidget *webHost() const { return m_webHost; }

    void setRecoveryVisible(bool visible);
    void setCoverVisible(bool visible);
    void setReportVisible(bool visible);

    GoogleAuthCover *cover() const { return m_cover; }
    GoogleAuthRecoveryPanel *recoveryPanel() const { return m_recovery; }
    ZQButton *reportButton() const { return m_report; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void relayout();

    QWidget *m_webHost = nullptr;
    QPointer<QWidget> m_webView;
    GoogleAuthCover *m_cover = nullptr;
    GoogleAuthRecoveryPanel *m_recovery = nullptr;
    ZQButton *m_report = nullptr;
    bool m_recoveryVisible = false;
    bool m_coverVisible = true;
    bool m_reportVisible = false;
};
