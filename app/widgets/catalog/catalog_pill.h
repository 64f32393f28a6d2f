#pragma once

#include <QVariantAnimation>
#include <QWidget>

#include <functional>

class AppleInteractiveWrapper;

// The painted face of a pill-shaped control (a filter chip, a bordered or
// filled button) that AppleInteractiveWrapper makes pressable. Its colours
// change over 180 ms when it is selected or deselected; its minimum size
// holds the whole label.
class CatalogPill : public QWidget {
    Q_OBJECT
    // What the label lost at the current size (layout check).
    Q_PROPERTY(QString zqTextCut READ textCut)
public:
    enum class Kind { Chip, Outlined, Filled };
    static constexpr int kChangeMs = 180;

    // The label is set in the Arabic interface face when arabic is true, in
    // the interface face otherwise.
    CatalogPill(Kind kind, const QString &label, bool arabic, int height, QWidget *parent = nullptr);

    void setText(const QString &label);
    QString text() const { return m_label; }
    void setSelected(bool selected, bool animate = true);
    bool selected() const { return m_selected; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    QString textCut() const;

    // Colours of the face now (tests).
    QColor currentFill() const;
    QColor currentLabel() const;

    // A pill inside AppleInteractiveWrapper: the whole thing to add to a layout.
    static AppleInteractiveWrapper *pressable(CatalogPill *face, std::function<void()> onTap, double pressedScale,
                                              bool selectionHaptic, const QString &accessibleName = {});

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QColor fillFor(bool selected) const;
    QColor labelFor(bool selected) const;
    int paddingH() const;

    Kind m_kind;
    QString m_label;
    bool m_arabic;
    int m_height;
    bool m_selected = false;
    QVariantAnimation m_change; // 0: unselected look, 1: selected look
};
