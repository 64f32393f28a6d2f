#pragma once

#include "models/corpus_kind.h"

#include <QAbstractButton>
#include <QVariantAnimation>
#include <functional>

// One tab of the corpus switch: the label with a 2-pixel underline as wide as
// the label, coloured while selected. The whole tab is one tap target.
class CorpusKindTab : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(QString zqTextCut READ textCut)
public:
    static constexpr int kTopSpace = 12;
    static constexpr int kUnderlineGap = 8;
    static constexpr int kUnderline = 2;
    static constexpr int kColourMs = 180;

    CorpusKindTab(const QString &label, bool selected, std::function<void()> onTap, QWidget *parent = nullptr);

    void setSelected(bool selected);
    bool selected() const { return m_selected; }
    // The underline colour now (animating towards its target).
    QColor underlineColor() const;
    QString textCut() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QColor targetUnderline() const;

    bool m_selected;
    bool m_hovered = false;
    QVariantAnimation m_underline;
};

// The switch between the two corpora of the specialist list: "Disciplines"
// and "Scholars" tabs over a thin rule. A tap, also on the selected tab,
// gives a selection tick and calls onChanged with that tab's kind.
class CorpusKindControl : public QWidget {
    Q_OBJECT
public:
    CorpusKindControl(CorpusKind current, std::function<void(CorpusKind)> onChanged, QWidget *parent = nullptr);

    CorpusKind current() const { return m_current; }
    void setCurrent(CorpusKind kind);
    CorpusKindTab *tab(CorpusKind kind) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyTexts();

    CorpusKind m_current;
    std::function<void(CorpusKind)> m_onChanged;
    CorpusKindTab *m_discipline = nullptr;
    CorpusKindTab *m_scholar = nullptr;
};
