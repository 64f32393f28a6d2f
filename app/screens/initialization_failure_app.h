#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>
#include <functional>

class AppErrorState;
class QPushButton;

// Shown instead of the root view when the cloud back end cannot start: one
// dark failure panel with a single "Coba lagi" retry at a time. Also shown,
// without a retry, when start-up stops for good.
class InitializationFailureApp : public QWidget {
    Q_OBJECT
public:
    // recover runs the steps after a successful cloud start and shows the root view.
    InitializationFailureApp(QString title, QString message, int timeoutMs, std::function<void()> recover,
                             QWidget *parent = nullptr);
    // Start-up has stopped: the panel says why and offers no retry.
    InitializationFailureApp(QString title, QString message, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    QString message() const { return m_message; }
    bool busy() const { return m_busy; }
    // Null when start-up has stopped.
    QPushButton *retryButton() const { return m_retryButton; }
    AppErrorState *errorState() const { return m_errorState; }

    QCoro::Task<void> retry();

signals:
    void busyChanged(bool busy);

private:
    void setBusy(bool busy);

    QString m_title;
    QString m_message;
    int m_timeoutMs;
    std::function<void()> m_recover;
    bool m_busy = false;
    AppErrorState *m_errorState = nullptr;
    QPushButton *m_retryButton = nullptr;
};
