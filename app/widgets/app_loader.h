#pragma once

#include <QColor>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class MotionClock;
class QTimer;
class ZQButton;
class ZQText;

// The application's one loading indicator. Branded: a backdrop with a field
// of faint dots in rings, an emblem tile with the brand mark, an optional
// title and a caption that steps through stage texts. Compact: four rounded
// squares orbiting and breathing, with an optional title and message.
class AppLoader : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBrandedWaveMs = 5027;
    static constexpr int kCompactWaveMs = 1800;
    static constexpr int kEntranceMs = 1700;
    static constexpr int kStageMs = 2400;
    static constexpr int kCaptionSwitchMs = 360;

    struct Options {
        std::optional<QString> title;
        std::optional<QString> message;
        std::optional<QColor> color;
        std::function<void()> onCancel;
        bool branded = true;
    };

    explicit AppLoader(Options options, QWidget *parent = nullptr);
    ~AppLoader() override;

    // New texts and colour; the clocks and the stage cycle keep running.
    void setTitle(std::optional<QString> title);
    void setMessage(std::optional<QString> message);
    void setColor(std::optional<QColor> color);

    // The stage texts for a message in the current language.
    static QStringList resolveStages(const std::optional<QString> &message);
    QStringList stages() const { return resolveStages(m_options.message); }
    int stageIndex() const { return m_stageIndex; }
    QString caption() const;
    bool stageTimerActive() const;
    // Colours of the current theme.
    QColor accent() const;
    QColor mutedColor() const;
    QColor titleColor() const;
    // The emblem's entrance progress e (1 with reduced motion).
    double emblemProgress() const;
    QString accessibleLabel() const;
    std::optional<QPointF> pointer() const { return m_pointer; }
    bool branded() const { return m_options.branded; }

    MotionClock *waveClock() const { return m_wave; }
    MotionClock *entranceClock() const { return m_entrance; }
    QWidget *indicator() const { return m_indicator; }
    ZQButton *cancelButton() const { return m_cancel; }

    // Freezes the loader as it looks ms after set-up (previews and tests).
    void previewAt(int ms);

    // Stage interval for tests (the real one is kStageMs).
    static void setStageIntervalForTests(int ms);

    // Runs motion sync: starts the wave while shown and animations are
    // allowed, else stops it (and completes the entrance with reduced motion).
    void syncMotion();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildBranded();
    void buildCompact();
    void startStageCycle();
    void refreshTexts();

    Options m_options;
    MotionClock *m_wave;
    MotionClock *m_entrance;
    QTimer *m_stageTimer;
    int m_stageIndex = 0;
    std::optional<QPointF> m_pointer;
    QWidget *m_indicator = nullptr;
    QWidget *m_dots = nullptr;
    ZQText *m_title = nullptr;
    ZQText *m_message = nullptr;
    QWidget *m_caption = nullptr;
    ZQButton *m_cancel = nullptr;
};
