#pragma once

#include "models/output_language.h"
#include "widgets/adaptive_sheet.h"

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class AdaptiveSheet;
class QSlider;
class QTimer;

// The sheets and dialogs of the assistant room. None of them talks to the
// notebook page: each hands the user's answer back to the room or the tab.

// Applies a chosen answer language in the page; true when it took.
using OutputLanguageChoice = std::function<QCoro::Task<bool>(OutputLanguage)>;

// The answer-language sheet: one row per built-in language, a check on the
// current code. A tap starts one choice (the other rows stop reacting) and
// the sheet closes once the choice is over, whatever its result. Completes
// when the sheet has closed.
QCoro::Task<void> showOutputLanguageSheet(QWidget *context, std::optional<QString> currentCode,
                                          OutputLanguageChoice choose);

// "Stop generating?": true when the user confirms (Enter does at once),
// false for keep or a dismissal.
// A card at most 360 wide; it comes in over a black barrier at 42 %, fading
// in while it grows from 0.94 of its size over 220 ms.
AdaptiveSheetOptions stopGeneratingDialogOptions();
QCoro::Task<bool> showStopGeneratingDialog(QWidget *context);

// "Clear chat history?": true when the user chose delete.
QCoro::Task<bool> confirmClearChatHistory(QWidget *context);

// One row of the answer-language sheet: the label, and at its end a spinner
// while its choice runs, else a check when it is the current language; a ring
// while the keyboard is on it.
class OutputLanguageRow : public QAbstractButton {
    Q_OBJECT
public:
    OutputLanguageRow(OutputLanguage language, QWidget *parent = nullptr);
    const OutputLanguage &language() const { return m_language; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    OutputLanguage m_language;
    bool m_keyboardFocus = false;
    bool m_selected = false;
    bool m_busy = false;
    int m_spin = 0;
    QTimer *m_spinTimer = nullptr;
};

// The body of the answer-language sheet.
class OutputLanguageSheet : public QWidget {
    Q_OBJECT
public:
    OutputLanguageSheet(AdaptiveSheet *sheet, std::optional<QString> currentCode, OutputLanguageChoice choose);
    QList<OutputLanguageRow *> rows() const { return m_rows; }
    // The code whose choice is under way, if any.
    std::optional<QString> pending() const { return m_pending; }
    QCoro::Task<void> choose(OutputLanguage language);

private:
    AdaptiveSheet *m_sheet;
    std::optional<QString> m_selected;
    std::optional<QString> m_pending;
    OutputLanguageChoice m_choose;
    QList<OutputLanguageRow *> m_rows;
};

// The reading font size sheet: a slider over six steps from 0.85 to 1.60.
class FontScaleSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMin = 0.85;
    static constexpr double kMax = 1.6;
    static constexpr int kSteps = 5; // divisions: six values

    static double valueAt(int step);
    // The step nearest to a scale clamped to kMin..kMax.
    static int nearestStep(double scale);

    // onChanged runs for every move of the slider, never for the start value.
    FontScaleSheet(double scale, std::function<void(double)> onChanged, QWidget *parent = nullptr);
    QSlider *slider() const { return m_slider; }

private:
    QSlider *m_slider;
};
