#pragma once

#include "models/agent_model.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <optional>

class AdaptiveSheet;
class AppleInteractiveWrapper;
class ZQText;

// The shared "coming soon" dialog for an assistant, a sub-assistant or a
// part of the learning module that is not open yet: a lock-and-clock tile,
// the title, "coming soon" and a close button. It asks nothing and leads
// nowhere; a tap on the barrier also closes it.
class TahqiqKhazanahDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 400;
    static constexpr int kBarrierAlpha = 191; // black at 75 %
    static constexpr int kCloseHeight = 46;

    TahqiqKhazanahDialog(AgentModel agent, std::optional<QString> title, AdaptiveSheet *sheet);

    // Shows the dialog over the window of context; completes when it closes.
    static QCoro::Task<void> show(QWidget *context, AgentModel agent, std::optional<QString> title = std::nullopt);

    // The given title; without one the assistant's title (its Arabic title
    // in Arabic when it has one).
    static QString resolveTitle(const AgentModel &agent, const std::optional<QString> &title);

    ZQText *titleView() const { return m_title; }
    ZQText *subtitleView() const { return m_subtitle; }
    AppleInteractiveWrapper *closeButton() const { return m_close; }

private:
    void applyTexts();

    AgentModel m_agent;
    std::optional<QString> m_givenTitle;
    ZQText *m_title = nullptr;
    ZQText *m_subtitle = nullptr;
    AppleInteractiveWrapper *m_close = nullptr;
    class CatalogPill *m_closeFace = nullptr;
};
