#pragma once

#include <QCoro/QCoroTask>
#include <QMenu>
#include <QVariant>
#include <QWidgetAction>

// One entry of a popup menu: a pill-shaped row with hover, focus and press
// tints of the text colour; choosing it closes the menu with its value.
class ZQPopupMenuItem : public QWidgetAction {
    Q_OBJECT
public:
    static constexpr int kMinContentHeight = 44;

    ZQPopupMenuItem(QVariant value, QWidget *child, int height = 48, QObject *parent = nullptr);

    QVariant value() const { return m_value; }
    int height() const { return m_height; }

    enum class Tint { Hover, Focus, Highlight, Splash };
    // Opacity of the text colour for a tint in a theme.
    static double tintOpacity(Tint tint, bool isDark);
    static QColor textColor(bool isDark);

protected:
    QWidget *createWidget(QWidget *parent) override;

private:
    QVariant m_value;
    QWidget *m_child;
    int m_height;
};

// A popup menu styled by the theme; open() completes with the chosen entry's
// value, or an invalid value when the menu is dismissed.
class ZQPopupMenu : public QMenu {
    Q_OBJECT
public:
    explicit ZQPopupMenu(QWidget *parent = nullptr);

    // Kept this far inside the window.
    static constexpr int kWindowMargin = 8;
    static constexpr int kAnchorGap = 4;

    ZQPopupMenuItem *addItem(QVariant value, QWidget *child, int height = 48);
    QCoro::Task<QVariant> open(QPoint globalPos);
    // Opens under anchor with its end edge on the anchor's end edge, so it
    // runs toward the start side (the right in a right-to-left layout), kept
    // inside the anchor's window; above the anchor when there is no room below.
    QCoro::Task<QVariant> openAt(QWidget *anchor);
    // Shows the menu where openAt puts it, without waiting for a choice.
    void popupAt(QWidget *anchor);
    // Where openAt puts a menu of that size (global coordinates).
    static QPoint placement(const QRect &anchor, const QSize &menu, const QRect &window, bool rightToLeft);

    // Closes the menu with this result (an entry calls it when chosen).
    void choose(const QVariant &value);
    QVariant result() const { return m_result; }
    // Where the window system cannot blend a translucent window, the menu's
    // rounded shape is cut out as a window mask instead (empty elsewhere).
    QRegion shapeMask() const;

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyShape();

    QVariant m_result;
};
