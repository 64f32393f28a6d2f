#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>

class AiTroubleSteps;
class ZQButton;
class ZQText;

// The full-area failure panel: an icon in a circle, a title, an explanation,
// optional numbered trouble steps and up to three actions, centred in a
// scrolling column at most 400 wide. It has no background of its own. In a
// narrow area its side margins shrink before the column would be cut.
class AppErrorState : public QWidget {
    Q_OBJECT
public:
    struct Fields {
        QString title;
        QString message;
        QString icon;                     // a bundled icon name
        std::function<void()> onAction;   // no primary button when empty
        QString actionLabel;
        QString actionIcon;
        std::function<void()> onSecondary; // no secondary button when empty
        QString secondaryLabel;
        std::function<void()> onTertiary;  // no third button when empty
        QString tertiaryLabel = QStringLiteral("Kembali");
        QStringList steps;                 // shown only when not empty
    };

    static constexpr int kMaxColumnWidth = 400;
    static constexpr int kMarginH = 32;
    static constexpr int kMinMarginH = 12;
    static constexpr int kMarginV = 24;

    explicit AppErrorState(Fields fields, QWidget *parent = nullptr);

    const Fields &fields() const { return m_fields; }
    ZQText *titleView() const { return m_title; }
    ZQText *messageView() const { return m_message; }
    AiTroubleSteps *stepsView() const { return m_steps; }
    ZQButton *actionButton() const { return m_action; }
    ZQButton *secondaryButton() const { return m_secondary; }
    ZQButton *tertiaryButton() const { return m_tertiary; }
    QWidget *column() const { return m_column; }

    // The height that shows the whole column at a width without scrolling.
    int contentHeightForWidth(int width) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int marginFor(int width) const;

    QWidget *m_page = nullptr;
    Fields m_fields;
    QWidget *m_column = nullptr;
    ZQText *m_title = nullptr;
    ZQText *m_message = nullptr;
    AiTroubleSteps *m_steps = nullptr;
    ZQButton *m_action = nullptr;
    ZQButton *m_secondary = nullptr;
    ZQButton *m_tertiary = nullptr;
};
