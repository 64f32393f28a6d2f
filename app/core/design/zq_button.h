#pragma once

#include "core/design/zq_button_style.h"

#include <QPushButton>
#include <QVariantList>
#include <functional>

// A painted pill button in one of the theme's button styles, with an optional
// leading icon. The style is read from the theme at paint time, so it follows
// the brightness and the interface language. Its minimum size holds the whole
// label and the icon; a label is never cut on purpose.
class ZQButton : public QPushButton {
    Q_OBJECT
    // What the label lost at the current size (layout check).
    Q_PROPERTY(QString zqTextCut READ textCut)
    // The label as painted, for the layout check's contrast measure.
    Q_PROPERTY(QVariantList zqTextRuns READ textRuns)
public:
    enum class Variant { Filled, Elevated, Outlined, Text };
    using StyleFn = std::function<ZQButtonStyle(bool isDark)>;

    explicit ZQButton(Variant variant, const QString &label = QString(), const QString &iconName = QString(),
                      QWidget *parent = nullptr);

    Variant variant() const { return m_variant; }
    void setIconName(const QString &name);
    QString iconName() const { return m_iconName; }
    // Replaces the theme style (ZQButtons::destructive, a screen's own sizes...).
    void setStyleFn(StyleFn fn);
    ZQButtonStyle buttonStyle() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Empty when the label shows whole.
    QString textCut() const;
    QVariantList textRuns() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The room the label gets at the current width.
    qreal labelRoom(const ZQButtonStyle &s) const;

    Variant m_variant;
    QString m_iconName;
    StyleFn m_styleFn;
    bool m_hovered = false;
    bool m_keyboardFocus = false;
};
