#pragma once

#include <QAbstractScrollArea>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>

class AppleInteractiveWrapper;
class QHBoxLayout;
class QScrollArea;

// One filter chip of the field row: filled with the foreground colour and
// semi-bold while selected, an outlined pill otherwise; the change animates.
class FieldChip : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString zqTextCut READ textCut)
public:
    static constexpr int kPaddingH = 16;
    static constexpr int kChangeMs = 180;

    FieldChip(QString id, bool selected, QWidget *parent = nullptr);

    QString id() const { return m_id; }
    void setLabel(const QString &label);
    QString label() const { return m_label; }
    void setSelected(bool selected);
    bool selected() const { return m_selected; }
    // 0 unselected .. 1 selected, as drawn now.
    double selection() const;
    QString textCut() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_id;
    QString m_label;
    bool m_selected;
    QVariantAnimation m_change;
};

// The field filter of the specialist list: "all fields" and one chip per
// built-in field in a row that scrolls sideways (the wheel scrolls it too).
// The id "all" stands for the first chip.
class FieldChipRow : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *kAll = "all";

    explicit FieldChipRow(std::function<void(QString)> onSelect, QWidget *parent = nullptr);

    // Marks the chip of `id` selected ("all" or empty: the first chip).
    void setSelectedId(const QString &id);
    QString selectedId() const { return m_selected; }
    // The chips in order, the "all" chip first.
    QList<FieldChip *> chips() const { return m_chips; }
    FieldChip *chip(const QString &id) const;
    AppleInteractiveWrapper *wrapperOf(const QString &id) const;
    QScrollArea *scrollArea() const { return m_scroll; }
    // The row's height: 40, or 52 in the Arabic interface.
    static int rowHeight();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyTexts();

    std::function<void(QString)> m_onSelect;
    QString m_selected = QString::fromLatin1(kAll);
    QScrollArea *m_scroll = nullptr;
    QList<FieldChip *> m_chips;
    QList<AppleInteractiveWrapper *> m_wrappers;
};
