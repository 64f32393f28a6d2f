#pragma once

#include "models/agent_model.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <optional>

class QWidget;

// What the specialist list opens that belongs to other parts of the app: the
// main shell around it, the coming-soon dialog, the research library and the
// learning module's introduction. One place, so each can be swapped for its
// owner's entry point as that lands.
namespace SpecialistLinks {

// Wires the specialist cards to what they open here.
void install();

// True when the view sits inside the main shell (the list is its studies page).
bool insideShell(const QWidget *view);
// Inside the main shell: switches it back to its home tab and returns true.
// Outside the shell it does nothing and returns false.
bool returnToShellHome(QWidget *view);

// The "coming soon" dialog for an assistant; completes when it closes.
QCoro::Task<void> showComingSoon(QWidget *context, AgentModel agent, std::optional<QString> title = std::nullopt);
// The research library of an assistant; completes when it closes.
QCoro::Task<void> openResearchLibrary(QWidget *context, AgentModel agent);
// The learning module's introduction deck about the assistant's field, whose
// last step runs handOver.
QCoro::Task<void> openIntroductionDeck(QWidget *context, AgentModel agent, std::function<void()> handOver);

} // namespace SpecialistLinks
