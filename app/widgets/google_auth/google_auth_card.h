#pragma once

#include "models/google_connection_purpose.h"

#include <QPointer>
#include <QWidget>

class GoogleAuthCover;
class GoogleAuthRecoveryPanel;
class QTimer;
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

    // How long a new web view may take to draw before the cover goes anyway.
    static constexpr int kFirstPictureLimitMs = 2000;

    explicit GoogleAuthCard(GoogleConnectionPurpose purpose, QWidget *parent = nullptr);

    // Takes a web view into the card (it fills the card under the cover).
    // The cover stays over a new view until it has drawn its first picture
    // (noteWebViewDrawn) or the limit passed, whatever setCoverVisible says:
    // a view that has drawn nothing shows as a black hole.
    void setWebView(QWidget *view);
    void noteWebViewDrawn(QWidget *view);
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
    bool m_webViewDrawn = false;
    QTimer *m_firstPictureLimit = nullptr;
};
