#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;
class ZQIconView;

// A single-line text field painted from the theme's input style: always
// filled, 28-pixel corners, a 1-pixel border that turns ink and 1.5 pixels on
// focus; an optional leading icon and an optional clear control.
class ZQTextField : public QWidget {
    Q_OBJECT
public:
    explicit ZQTextField(QWidget *parent = nullptr);

    QLineEdit *lineEdit() const { return m_edit; }
    QString text() const;
    void setText(const QString &text);
    void setHint(const QString &hint);
    void setLeadingIcon(const QString &iconName);
    // Shows a clear control (x) while the text is not empty.
    void setClearable(bool clearable, const QString &tooltip = QString());
    bool hasFieldFocus() const;

    QSize sizeHint() const override;

signals:
    void textChanged(const QString &text);
    void cleared();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void restyle();
    void updateClear();

    QLineEdit *m_edit = nullptr;
    ZQIconView *m_leading = nullptr;
    QToolButton *m_clear = nullptr;
    bool m_clearable = false;
};
