#pragma once

#include <QWidget>

class AiTroubleSteps;
class PageAppBar;
class QScrollArea;
class ZQText;

// The "AI not working?" page: a short line and the numbered trouble steps
// in a centred column, under a bar with the page's title.
class AiTroubleScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 560;

    explicit AiTroubleScreen(QWidget *parent = nullptr);

    PageAppBar *appBar() const { return m_appBar; }
    ZQText *subtitleView() const { return m_subtitle; }
    AiTroubleSteps *stepsView() const { return m_steps; }

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();

    PageAppBar *m_appBar = nullptr;
    QScrollArea *m_scroll = nullptr;
    ZQText *m_subtitle = nullptr;
    AiTroubleSteps *m_steps = nullptr;
};
