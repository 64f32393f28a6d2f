#pragma once

#include "models/agent_model.h"
#include "models/ai_library_metadata.h"
#include "models/sub_agent_model.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class AppleInteractiveWrapper;
class Navigator;
class VavezedazeDiagram;
class VavezedazeHeroSurface;
class ZQButton;
class ZQText;

// One library figure as shown: the count and its unit word.
struct LibraryStat {
    QString value;
    QString unit;

    bool operator==(const LibraryStat &) const = default;

    // Books, volumes, pages and lectures, in that order, each only when the
    // figures have it; empty without figures.
    static QList<LibraryStat> from(const std::optional<AiLibraryMetadata> &metadata);
};

// The dark hero of the Vavezedaze field: a badge, the title, the library
// figures and the actions (open, references when given, introduction), with
// the module's diagram beside them when wide, below them when narrow.
class VavezedazeHero : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 720;
    static constexpr double kWideMaxTextScale = 1.5;
    static constexpr int kWideDiagram = 280;
    static constexpr int kNarrowDiagram = 180;

    struct Actions {
        std::function<void()> onOpen;
        std::function<void()> onViewReferences; // no button without it
        std::function<void()> onIntro;
    };

    VavezedazeHero(Actions actions, QStringList stats, QWidget *parent = nullptr);

    // Whether the introduction deck is switched on by the remote flags.
    static bool introductionReady();
    // Wide at 720 px and more, while text is scaled by at most 1.5.
    static bool isWide(int width);
    bool wide() const { return m_wide; }
    VavezedazeHeroSurface *surface() const { return m_surface; }
    VavezedazeDiagram *diagram() const { return m_diagram; }

    ZQText *badgeView() const { return m_badge; }
    ZQText *titleView() const { return m_title; }
    QList<ZQText *> statViews() const { return m_stats; }
    ZQButton *openButton() const { return m_open; }
    ZQButton *referencesButton() const { return m_references; }
    AppleInteractiveWrapper *introButton() const { return m_intro; }
    ZQText *introLabel() const { return m_introLabel; }
    // The "coming soon" chip of the introduction button; null while the
    // introduction is open.
    QWidget *introChip() const { return m_introChip; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyWidth(int width);
    // The height of the content and the diagram together at an inner width.
    int bodyHeight(int width, bool wide) const;

    Actions m_actions;
    bool m_wide = false;
    VavezedazeHeroSurface *m_surface = nullptr;
    QWidget *m_body = nullptr;
    VavezedazeDiagram *m_diagram = nullptr;
    QWidget *m_content = nullptr;
    ZQText *m_badge = nullptr;
    ZQText *m_title = nullptr;
    QList<ZQText *> m_stats;
    ZQButton *m_open = nullptr;
    ZQButton *m_references = nullptr;
    AppleInteractiveWrapper *m_intro = nullptr;
    ZQText *m_introLabel = nullptr;
    QWidget *m_introChip = nullptr;
};

// The entry card of the Vavezedaze field on the specialist list. Its open
// action shows the sub-assistant picker; its introduction action opens the
// introduction, or the coming-soon dialog while the remote switch is off. It
// follows the language and the remote flags.
class VavezedazeFlagshipCard : public QWidget {
    Q_OBJECT
public:
    // What the card opens outside itself; the application wires them once.
    struct Links {
        // The learning module's introduction deck, whose last step runs handOver.
        std::function<void(QWidget *context, AgentModel agent, std::function<void()> handOver)> openIntroductionDeck;
        // Closes the learning module's pages while they are on top of navigator.
        std::function<void(Navigator *navigator)> closeLearningPages;
    };
    static void setLinks(Links links);

    VavezedazeFlagshipCard(AgentModel agent, std::function<void(SubAgentModel)> onPickSubAgent,
                           std::function<void()> onViewReferences = {},
                           std::optional<AiLibraryMetadata> metadata = std::nullopt, QWidget *parent = nullptr);

    const AgentModel &agent() const { return m_agent; }
    const std::optional<AiLibraryMetadata> &metadata() const { return m_metadata; }
    // Figures that arrived later: only the hero, which shows them, is made again.
    void setMetadata(std::optional<AiLibraryMetadata> metadata);
    VavezedazeHero *hero() const { return m_hero; }

    // The open action: the picker with the assistant's sub-assistants.
    void choose();
    // The picker over context's window; a pick first closes the learning
    // module's pages still open above, then runs onPick. It needs nothing of
    // the card, so the introduction deck can hand over after the card was
    // rebuilt.
    static QCoro::Task<void> showPicker(QWidget *context, QList<SubAgentModel> subAgents,
                                        std::function<void(SubAgentModel)> onPick);
    // The introduction action.
    void openIntroduction();

private:
    void rebuild();

    AgentModel m_agent;
    std::function<void(SubAgentModel)> m_onPickSubAgent;
    std::function<void()> m_onViewReferences;
    std::optional<AiLibraryMetadata> m_metadata;
    VavezedazeHero *m_hero = nullptr;
};
