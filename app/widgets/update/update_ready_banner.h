#pragma once

#include "services/update/update_status.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>

class LinearProgressBar;
class QVBoxLayout;
class ZQButton;
class ZQText;

// The top of the home dashboard: follows the update service through every
// state (download progress, the error with a retry, the metered-network
// question, the ready card that offers the update) and takes no space while
// there is nothing to show. It keeps no state of its own.
class UpdateReadyBanner : public QWidget {
    Q_OBJECT
public:
    // Progress repaints at most this often, however fast the pieces arrive.
    static constexpr int kProgressRepaintMs = 250;
    static constexpr int kBadge = 40;

    explicit UpdateReadyBanner(QWidget *parent = nullptr);

    // What the banner shows now (tests).
    std::optional<UpdateStatus> shownState() const { return m_shown; }
    bool showsReadyCard() const { return m_readyCard; }
    LinearProgressBar *progressBar() const { return m_bar; }
    ZQText *messageView() const { return m_message; }
    ZQText *titleView() const { return m_title; }
    ZQButton *actionButton() const { return m_action; }

    // The ready card's button: starts the installation and reports a refusal.
    QCoro::Task<void> install();

private:
    void rebuild();
    void onServiceChanged();
    void applyProgress();
    QWidget *buildRow(const QString &text);
    QWidget *buildReadyCard();

    QVBoxLayout *m_layout = nullptr;
    QWidget *m_content = nullptr;
    std::optional<UpdateStatus> m_shown;
    bool m_readyCard = false;
    LinearProgressBar *m_bar = nullptr;
    ZQText *m_message = nullptr;
    ZQText *m_title = nullptr;
    ZQButton *m_action = nullptr;
    QTimer m_progressTimer;
    bool m_progressPending = false;
};
