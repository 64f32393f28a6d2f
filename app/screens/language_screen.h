#pragma once

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QVariantAnimation>
#include <QWidget>

class ZQButton;
class ZQIconView;
class ZQText;

// One language on the language screen: its label, a check mark at the end
// when selected, a fill that fades in over 200 ms and a heavier border.
class LanguageTile : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kFillMs = 200;

    LanguageTile(const QString &code, const QString &label, QWidget *parent = nullptr);

    QString code() const { return m_code; }
    void setSelected(bool selected);
    bool isSelected() const { return isChecked(); }
    QVariantAnimation *fill() { return &m_fill; }
    ZQIconView *checkMark() const { return m_check; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void paintCheck();

    QString m_code;
    ZQText *m_label;
    ZQIconView *m_check;
    QVariantAnimation m_fill;
    bool m_hovered = false;
};

// The first-run language choice: the three languages, the suggested one
// picked and previewed at once, and a continue button labelled in the picked
// language. Continuing records the choice and goes on to `next`, through the
// introduction when it was never seen.
class LanguageScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 420;

    explicit LanguageScreen(QString next, QWidget *parent = nullptr);

    QString next() const { return m_next; }
    QString picked() const { return m_picked; }
    bool busy() const { return m_busy; }
    LanguageTile *tile(const QString &code) const;
    ZQButton *continueButton() const { return m_continue; }

    // "Continue" for English, "متابعة" for Arabic, else "Lanjutkan".
    static QString continueLabel(const QString &code);

    // A tile was chosen: picks and stores the language (ignored while busy).
    QCoro::Task<void> pick(QString code);
    // Stores the choice and leaves, once.
    QCoro::Task<void> continueToNext();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void applyPicked();

    QString m_next;
    QString m_picked;
    bool m_busy = false;
    bool m_previewed = false;
    QList<LanguageTile *> m_tiles;
    ZQButton *m_continue = nullptr;
};
