#pragma once

#include "widgets/learning/learning_json.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

class QScrollArea;
class ScenePlayerView;
class SlideReveal;
class ZQButton;

// One slide of the introduction deck: its texts, revealed one after another,
// beside its scene on a wide slide (the text at the start side) or under it
// on a narrow one. A slide marked "lvl": "text", or one whose scene the
// library lacks, is always stacked. A slide marked "end" ends with the two
// hand-over actions.
class VavezedazeSlideView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSideBySideFrom = 860;
    static constexpr int kSideTextMax = 560;
    static constexpr int kStackedMax = 640;

    VavezedazeSlideView(learning::Json slide, bool dark, bool active, std::function<void()> onAsk,
                        std::function<void()> onPath, QWidget *parent = nullptr);

    // Whether this is the slide the deck shows: its scene plays while it is.
    void setActive(bool active);
    bool isActive() const { return m_active; }

    // The slide after its language overrides.
    const learning::Json &resolved() const { return m_slide; }
    bool isTitle() const { return m_title; }
    bool isEnd() const { return m_end; }
    // Stacked at every width ("lvl": "text" or no scene).
    bool alwaysStacked() const { return m_alwaysStacked; }
    bool sideBySide() const { return m_side; }
    static bool sideBySideAt(int width, bool alwaysStacked) { return !alwaysStacked && width >= kSideBySideFrom; }

    ScenePlayerView *scene() const { return m_scene; }
    QWidget *textColumn() const { return m_text; }
    QScrollArea *scrollArea() const { return m_scroll; }
    QList<SlideReveal *> reveals() const { return m_reveals; }
    ZQButton *askButton() const { return m_ask; }
    ZQButton *pathButton() const { return m_path; }

    // Every reveal finished and the scene on its last frame (previews).
    void showFinished();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildText();
    void buildTitle();
    void buildBlocks();
    void buildEnd();
    QWidget *reveal(QWidget *child);
    void gap(int px);
    void arrange(bool side);
    void placeParts();

    learning::Json m_slide;
    bool m_dark;
    bool m_active;
    bool m_arabic;
    bool m_title = false;
    bool m_end = false;
    bool m_alwaysStacked = false;
    bool m_side = false;
    bool m_arranged = false;
    std::function<void()> m_onAsk;
    std::function<void()> m_onPath;

    QScrollArea *m_scroll = nullptr;
    ScenePlayerView *m_scene = nullptr;
    QWidget *m_text = nullptr;
    class QVBoxLayout *m_textLayout = nullptr;
    QList<SlideReveal *> m_reveals;
    // Styles that follow the arrangement (sizes differ side by side).
    std::vector<std::function<void()>> m_restyle;
    ZQButton *m_ask = nullptr;
    ZQButton *m_path = nullptr;
};
