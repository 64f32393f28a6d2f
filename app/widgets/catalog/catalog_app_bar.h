#pragma once

#include "core/design/zq_text.h"

#include <QWidget>

class RoundIconButton;
class QHBoxLayout;

// The top bar of a catalogue page: a back button while the page can go back,
// the title (with an optional subtitle under it) and actions at the far end.
// Without a back button the title keeps the usual 20 px from the edge.
class CatalogAppBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinHeight = 64;

    explicit CatalogAppBar(QWidget *parent = nullptr);

    ZQText *title() const { return m_title; }
    ZQText *subtitle() const { return m_subtitle; }
    RoundIconButton *backButton() const { return m_back; }
    void setTitle(const QString &text, ZQText::StyleFn style);
    // Hidden when empty.
    void setSubtitle(const QString &text);
    void addAction(QWidget *action);
    // Shows the back button when the page holding the bar can go back.
    void refreshBack();

protected:
    bool event(QEvent *event) override;

private:
    RoundIconButton *m_back;
    QWidget *m_spacer;
    ZQText *m_title;
    ZQText *m_subtitle;
    QHBoxLayout *m_actions;
};
