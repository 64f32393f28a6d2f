#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

class OnboardingPager;
class OnboardingProgress;
class PagerKeys;
class ZQButton;
class QKeyEvent;

// The first-run introduction: five pages, each a picture and a short text,
// with a progress bar and Skip (Close in a replay) above and Next, then
// Get started, below. Finishing, skipping or closing records that the
// introduction was seen, then goes on to `next` (or back, in a replay).
class OnboardingScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPageCount = 5;
    static constexpr int kGoMs = 448; // 320 ms x 1.4
    static constexpr int kButtonFadeMs = 180;
    static constexpr int kMaxButtonWidth = 420;

    OnboardingScreen(QString next, bool replay, QWidget *parent = nullptr);

    QString next() const { return m_next; }
    bool replay() const { return m_replay; }
    int pageIndex() const { return m_page; }
    bool finishing() const { return m_finishing; }

    OnboardingPager *pager() const { return m_pager; }
    OnboardingProgress *progress() const { return m_progress; }
    ZQButton *skipButton() const { return m_skip; }
    ZQButton *nextButton() const { return m_next_button; }
    ZQButton *startButton() const { return m_start; }
    // The button that is (becoming) the bottom action.
    ZQButton *bottomAction() const;
    QVariantAnimation *buttonFade() { return &m_buttonFade; }

    // Moves delta pages, within the five.
    void go(int delta);
    // Records the introduction as seen and leaves; runs once.
    QCoro::Task<void> finish();
    // The introduction's keys; true when the key was handled.
    bool handleKey(QKeyEvent *event);

    // Shows page `page` as it looks ms after it appeared (previews).
    void previewAt(int page, int ms);

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QWidget *buildPage(int index);
    void onPageChanged(int page);
    void applyTexts();
    void showBottomAction(bool animate);

    QString m_next;
    bool m_replay;
    int m_page = 0;
    bool m_finishing = false;
    bool m_dark = false;
    OnboardingPager *m_pager = nullptr;
    OnboardingProgress *m_progress = nullptr;
    PagerKeys *m_keys = nullptr;
    ZQButton *m_skip = nullptr;
    ZQButton *m_next_button = nullptr;
    ZQButton *m_start = nullptr;
    QVariantAnimation m_buttonFade;
};
