#pragma once

#include "models/agent_model.h"

#include <QWidget>
#include <functional>

class ZQButton;
class ZQInkCard;
class ZQText;

// The grid card of one assistant: a dark card with the assistant's Arabic
// watermark, its title, "not yet available" while it is coming soon, and an
// open button (a lock while coming soon) with, for an open assistant that has
// a library, a references button beside it.
class AssistantGridCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kOpenWidth = 72;
    static constexpr int kButtonHeight = 48;

    AssistantGridCard(AgentModel agent, std::function<void()> onOpen, std::function<void()> onReferences = {},
                      QWidget *parent = nullptr);

    const AgentModel &agent() const { return m_agent; }
    bool comingSoon() const;
    // "Open <title>", or "not yet available" while coming soon.
    QString actionLabel() const;

    ZQText *titleView() const { return m_title; }
    ZQText *comingSoonCaption() const { return m_caption; }
    ZQButton *openButton() const { return m_open; }
    // Null when the card shows no references button.
    ZQButton *referencesButton() const { return m_references; }

private:
    void applyTexts();

    AgentModel m_agent;
    std::function<void()> m_onOpen;
    std::function<void()> m_onReferences;
    ZQInkCard *m_card = nullptr;
    ZQText *m_title = nullptr;
    ZQText *m_caption = nullptr;
    ZQButton *m_open = nullptr;
    ZQButton *m_references = nullptr;
};
