#pragma once

#include "models/sub_agent_model.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>
#include <functional>

class AdaptiveSheet;
class AppleInteractiveWrapper;
class QScrollArea;
class ZQText;

// The sheet in which the user picks one sub-assistant of the Vavezedaze
// assistant: a title, a short line, then one row per sub-assistant with an
// icon, its name and a one-line description. Rows that are coming soon are
// dimmed and carry a "coming soon" chip, but can still be picked: the caller
// decides what a pick means. The picker stores and opens nothing itself.
class VavezedazeAiPicker : public QWidget {
    Q_OBJECT
public:
    using ComingSoonTest = std::function<bool(const SubAgentModel &)>;
    using OnPick = std::function<void(const SubAgentModel &)>;

    static constexpr int kMaxWidth = 760;
    static constexpr double kHeightShare = 0.85;
    static constexpr int kRowGap = 12;
    static constexpr double kSoonOpacity = 0.55;

    VavezedazeAiPicker(QList<SubAgentModel> subAgents, ComingSoonTest isComingSoon, AdaptiveSheet *sheet);

    // Opens the picker over context's window. When a row is tapped the sheet
    // closes first, then onPick runs with that row's sub-assistant; closing
    // it otherwise picks nothing. Completes once the sheet has closed.
    static QCoro::Task<void> show(QWidget *context, QList<SubAgentModel> subAgents, ComingSoonTest isComingSoon,
                                  OnPick onPick);

    // The icon of the row at a position (the five repeat).
    static QString iconFor(int position);
    // The description shown for a row: the record's Arabic one in Arabic,
    // otherwise the line of its position in English or Indonesian.
    static QString descriptionFor(const SubAgentModel &sub, int position);

    QList<AppleInteractiveWrapper *> rows() const { return m_rows; }
    // Whether the row at index is shown as coming soon.
    bool rowIsComingSoon(int index) const { return m_soon.value(index); }
    QWidget *handle() const { return m_handle; }
    ZQText *titleView() const { return m_title; }
    ZQText *subtitleView() const { return m_subtitle; }
    QScrollArea *scrollArea() const { return m_scroll; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

private:
    QWidget *buildRow(const SubAgentModel &sub, int position, bool soon);
    int maxHeight() const;

    AdaptiveSheet *m_sheet;
    QList<SubAgentModel> m_subAgents;
    QList<bool> m_soon;
    QList<AppleInteractiveWrapper *> m_rows;
    QWidget *m_handle = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_list = nullptr;
    ZQText *m_title = nullptr;
    ZQText *m_subtitle = nullptr;
};
