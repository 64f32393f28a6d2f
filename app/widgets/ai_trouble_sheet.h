#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>
#include <functional>

class AdaptiveSheet;
class ZQButton;
class ZQText;

// The trouble sheet: the title, the numbered steps and a wide "close &
// reopen" button.
class AiTroubleSheet : public QWidget {
    Q_OBJECT
public:
    explicit AiTroubleSheet(AdaptiveSheet *sheet);

    static QColor background(bool isDark);

    ZQText *titleView() const { return m_title; }
    ZQButton *restartButton() const { return m_restart; }

private:
    ZQText *m_title = nullptr;
    ZQButton *m_restart = nullptr;
};

// Opens the trouble sheet over context's window. Its restart button closes
// the sheet first and then calls onRestart; closing it any other way calls
// nothing. Completes once the sheet has closed (after onRestart, if pressed).
QCoro::Task<void> showAiTroubleSheet(QWidget *context, std::function<void()> onRestart);
