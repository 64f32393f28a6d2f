#pragma once

#include "core/navigator.h"
#include "widgets/learning/learning_page.h"
#include "widgets/learning/slide_deck_data.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class ChapterProgress;
class Navigator;
class OnboardingPager;
class PagerKeys;
class QKeyEvent;
class VavezedazeSlideView;
class ZQButton;
class ZQText;

// The introduction to the Vavezedaze field: a full-screen deck of slides read
// from the shipped deck file, grouped in chapters. Above the slides a
// progress bar with a segment per chapter, the chapter's title and a close
// button; below, previous, a counter and next. It pages by the buttons, the
// arrow keys and space (left and right swap in Arabic), a mouse or touch
// drag, a trackpad swipe and a sideways wheel. Its last slide hands over to
// the sub-assistant picker or opens the study path. Close and Escape leave it
// in every state, also while it loads or after it failed to.
class VavezedazeSlidesScreen : public LearningPage {
    Q_OBJECT
public:
    static constexpr int kGoMs = 320;
    // The deck's own route: a fade, in over 320 ms and out over 180 ms.
    static constexpr Navigator::Transition kRouteTransition{320, 180, 0.0};
    static constexpr int kChapterTitleMax = 112;
    static constexpr const char *kDeckFile = "assets/data/slides_mengenal.json";
    static constexpr const char *kRouteName = "/vavezedaze_slides";

    enum class State { Loading, Failed, Ready };

    explicit VavezedazeSlidesScreen(std::function<void()> onAsk, QWidget *parent = nullptr);

    // Pushes the deck on the navigator of context; completes when it closes.
    static QCoro::Task<void> show(QWidget *context, std::function<void()> onAsk);
    // Closes the study path and the deck while they are the pages on top, so
    // what opens next (an assistant) is not hidden under them.
    static void closeLearningPages(Navigator *navigator);

    State state() const { return m_state; }
    int index() const { return m_index; }
    int count() const { return m_deck ? m_deck->count() : 0; }
    const learning::SlideDeck *deck() const { return m_deck ? &*m_deck : nullptr; }
    QString failure() const { return m_failure; }

    ChapterProgress *progress() const { return m_progress; }
    ZQText *chapterTitle() const { return m_chapterTitle; }
    ZQButton *closeButton() const { return m_close; }
    ZQButton *previousButton() const { return m_previous; }
    ZQButton *nextButton() const { return m_next; }
    ZQText *counter() const { return m_counter; }
    OnboardingPager *pager() const { return m_pager; }
    // The view of slide i while it is built (in view).
    VavezedazeSlideView *slideView(int i) const;

    // Moves delta slides within the deck.
    void go(int delta);
    // The deck's keys; true when the key was handled.
    bool handleKey(QKeyEvent *event);
    // Shows slide i at once, with its reveals and scene finished (previews).
    void previewSlide(int i);

signals:
    void stateChanged();
    void indexChanged(int index);

protected:
    void changeEvent(QEvent *event) override;

private:
    void showFile(const QByteArray &bytes) override;
    void showFailure(const QString &why) override;
    void showDeck(learning::SlideDeck deck);
    QWidget *buildSlide(int i);
    void onPageChanged(int page);
    void updateBars();
    void applyTexts();
    void askAfterClosing();
    void openStudyPath();

    std::function<void()> m_onAsk;
    State m_state = State::Loading;
    std::optional<learning::SlideDeck> m_deck;
    QString m_failure;
    int m_index = 0;
    bool m_dark = false;

    QWidget *m_topBar = nullptr;
    QWidget *m_bottomBar = nullptr;
    ChapterProgress *m_progress = nullptr;
    ZQText *m_chapterTitle = nullptr;
    ZQButton *m_close = nullptr;
    ZQButton *m_previous = nullptr;
    ZQButton *m_next = nullptr;
    ZQText *m_counter = nullptr;
    OnboardingPager *m_pager = nullptr;
    PagerKeys *m_keys = nullptr;
};
