#pragma once

#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>

class ZQButton;
class ZQText;

// The hint under a slow notebook load: nothing at first, after waitingAfter
// a note asking for patience, after actionsAfter a restart button and a
// "more fixes" button. Each change of stage cross-fades.
class AiSlowLoadHint : public QWidget {
    Q_OBJECT
public:
    enum class Stage { hidden, waiting, actions };

    static constexpr int kFadeMs = 280;
    static constexpr int kMaxWidth = 440;
    static constexpr int kWaitingAfterMs = 20000;
    static constexpr int kActionsAfterMs = 50000;

    struct Options {
        std::function<void()> onRestart;
        std::function<void()> onMore;
        int waitingAfterMs = kWaitingAfterMs;
        int actionsAfterMs = kActionsAfterMs;
    };

    explicit AiSlowLoadHint(Options options, QWidget *parent = nullptr);

    Stage stage() const { return m_stage; }
    // The card of the current stage (named "ai-slow-waiting" or
    // "ai-slow-actions"); null while hidden.
    QWidget *card() const { return m_card; }
    ZQButton *restartButton() const { return m_restart; }
    ZQButton *moreButton() const { return m_more; }
    // The card's opacity now (the cross-fade).
    double cardOpacity() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_card != nullptr; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void setStage(Stage stage);
    void build();
    void place();

    Options m_options;
    Stage m_stage = Stage::hidden;
    QTimer m_waiting;
    QTimer m_actions;
    QVariantAnimation m_fade;
    QWidget *m_card = nullptr;
    ZQButton *m_restart = nullptr;
    ZQButton *m_more = nullptr;
};
