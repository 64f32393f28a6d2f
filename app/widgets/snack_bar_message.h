#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QVariantAnimation;

enum class SnackType { Info, Success, Warning, Error };

// The optional labelled button at the end of a message.
struct SnackAction {
    QString label;
    std::function<void()> onPressed;
};

// One transient message panel: an icon, the text (wrapping) and an optional
// action, on a dark panel in both themes. It can be swiped away sideways.
class SnackBarMessage : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text)
    // What the message lost at the current size (layout check).
    Q_PROPERTY(QString zqTextCut READ textCut)
public:
    struct Look {
        QColor panel, text, icon, border;
        QString iconName;
    };
    // The colours and icon of a kind in one brightness.
    static Look lookFor(SnackType type, bool isDark);

    SnackBarMessage(SnackType type, QString text, bool isDark, std::optional<SnackAction> action,
                    QWidget *parent = nullptr);

    SnackType type() const { return m_type; }
    QString text() const { return m_text; }
    const Look &look() const { return m_look; }
    bool hasAction() const { return m_action.has_value(); }
    // Presses the action (as a click on it would).
    void triggerAction();

    // The painted panel inside the widget (the rest is shadow).
    QRectF panelRect() const;
    // Where the action's label is pressed; empty without an action.
    QRectF actionRect() const;

    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }
    // No narrower than the longest word of the message beside the icon
    // and the action.
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;
    // Empty when the whole message shows.
    QString textCut() const;
    // Outer margin the panel leaves for its shadow.
    static constexpr int kShadow = 6;

signals:
    // The user swiped the message away or used its action.
    void dismissRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    qreal actionWidth() const;
    // Everything beside the text across the widget.
    qreal chromeWidth() const;
    // The text's width in a panel of the given width (never below its
    // longest word).
    qreal textWidthIn(qreal panelWidth) const;

    SnackType m_type;
    QString m_text;
    Look m_look;
    std::optional<SnackAction> m_action;
    qreal m_opacity = 0;
    qreal m_dragStart = 0;
    qreal m_dragOffset = 0;
    bool m_pressed = false;
    bool m_dragging = false;
    QVariantAnimation *m_fade = nullptr;
};
