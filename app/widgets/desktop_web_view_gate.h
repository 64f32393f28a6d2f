#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>

class ZQText;
class QPushButton;

// Wraps a web view's content: while the web-view runtime's unavailable message
// is set it shows that message with a download button and a retry instead,
// and never builds the content.
class DesktopWebViewGate : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPanelMaxWidth = 480;
    static constexpr int kRetryLimitMs = 25000;
    static const QString kRetryText;
    static const QString kCheckingText;

    using Builder = std::function<QWidget *(QWidget *parent)>;
    explicit DesktopWebViewGate(Builder builder, QWidget *parent = nullptr);

    // The built content, or null while the panel is shown.
    QWidget *content() const { return m_content; }
    bool isShowingPanel() const { return m_panel != nullptr; }
    bool isChecking() const { return m_checking; }

    ZQText *messageLabel() const { return m_message; }
    QPushButton *downloadButton() const { return m_download; }
    QPushButton *retryButton() const { return m_retry; }

    static void setRetryLimitMsForTests(int ms);

signals:
    // A short notice for the snack bar (the browser could not be opened).
    void notice(const QString &text);

private:
    void buildPanel(const QString &message);
    void openDownloadPage();
    QCoro::Task<void> retry();
    void setChecking(bool checking);

    QWidget *m_content = nullptr;
    QWidget *m_panel = nullptr;
    ZQText *m_message = nullptr;
    QPushButton *m_download = nullptr;
    QPushButton *m_retry = nullptr;
    bool m_checking = false;
};
