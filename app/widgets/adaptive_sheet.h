#pragma once

#include <QCoro/QCoroTask>
#include <QColor>
#include <QPointer>
#include <QRect>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "widgets/sheet_entrance.h"

class ModalLayer;
class QAbstractScrollArea;

// Where a sheet goes in a window: 24 pixels from every edge, at most 560 wide
// and 760 high, exactly the capped width and only as tall as its content.
struct AdaptiveSheetGeometry {
    static constexpr int kInset = 24;
    static constexpr int kMaxWidth = 560;
    static constexpr int kMaxHeight = 760;
    static constexpr int kCorner = 24;

    // The space the content lays out in (its "screen").
    static QSize cappedSize(const QSize &window);
    // The dialog, centred in the window, for content that wants contentHeight.
    static QRect dialogRect(const QSize &window, int contentHeight);

    // A bottom sheet: at most kBottomMaxWidth wide, centred on the window's
    // bottom edge, at most the window's height.
    static constexpr int kBottomMaxWidth = 760;
    static QSize bottomCappedSize(const QSize &window);
    static QRect bottomRect(const QSize &window, int contentHeight);
};

// Completes once with the sheet's value, or empty when dismissed.
class SheetResult : public QObject {
    Q_OBJECT
public:
    void complete(std::optional<QVariant> value);
    bool isDone() const { return m_done; }
    const std::optional<QVariant> &value() const { return m_value; }
signals:
    void done();

private:
    bool m_done = false;
    std::optional<QVariant> m_value;
};

// One open sheet: a rounded panel in the modal layer holding the content.
class AdaptiveSheet : public QWidget {
    Q_OBJECT
public:
    AdaptiveSheet(QColor background, bool scrollControlled, std::shared_ptr<SheetResult> result,
                  QWidget *parent = nullptr);
    ~AdaptiveSheet() override;

    // The sheet that holds widget, or null.
    static AdaptiveSheet *of(const QWidget *widget);
    // The barrier behind this sheet and the widest it may be (a dialog
    // narrower than the usual sheet).
    void setBarrierColor(QColor color) { m_barrier = color; }
    QColor barrierColor() const { return m_barrier; }
    void setMaxWidth(int width) { m_maxWidth = width; }
    int maxWidth() const { return m_maxWidth; }
    // The corner radius of a centred dialog (a bottom sheet keeps its own).
    void setCornerRadius(int radius);
    int cornerRadius() const { return m_corner; }
    // A line drawn along the panel's edge; none while width is 0.
    void setOutline(QColor color, double width);
    QColor outlineColor() const { return m_outline; }
    double outlineWidth() const { return m_outlineWidth; }
    // What assistive technology announces for the barrier behind this sheet
    // (a click there dismisses it); empty for none.
    void setBarrierLabel(const QString &label) { m_barrierLabel = label; }
    QString barrierLabel() const { return m_barrierLabel; }
    // Where the keyboard focus was when the sheet opened: it goes back there
    // once the sheet closes.
    void setReturnFocus(QWidget *widget) { m_returnFocus = widget; }
    QWidget *returnFocus() const { return m_returnFocus; }
    // Plays the entrance once the sheet is shown; the barrier fades in with it.
    void playEntrance(const SheetEntrance &entrance);
    // The entrance this sheet plays or played, if any.
    std::optional<SheetEntrance> entrance() const { return m_entrance; }
    SheetEntranceEffect *entranceEffect() const { return m_entranceEffect; }
    // How far the barrier has faded in: 0..1, 1 without an entrance.
    double barrierOpacity() const;
    // The size content should treat as the screen: the capped size inside a
    // sheet, the window's size elsewhere.
    static QSize screenSizeOf(const QWidget *widget);

    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }
    // The scroll area the sheet wraps its content in; null when the content
    // scrolls itself.
    QAbstractScrollArea *scrollFrame() const;
    bool scrollControlled() const { return m_scrollControlled; }
    // Placed on the window's bottom edge with rounded top corners.
    bool atBottom() const { return m_atBottom; }
    void setAtBottom(bool atBottom);
    // Whether a click outside or Escape dismisses the sheet.
    bool barrierDismissible() const { return m_barrierDismissible; }
    void setBarrierDismissible(bool dismissible) { m_barrierDismissible = dismissible; }
    QSize screenSize() const { return m_screenSize; }
    // Closes the sheet with a value (the future completes with it).
    void close(const QVariant &value = QVariant());
    // Closes the sheet without a value (a click outside, Escape).
    void dismiss();
    // Content height wanted at width.
    int preferredHeight(int width) const;
    // The panel height at width within the screen size: the content's height,
    // with a scroll bar only when it does not fit.
    int fitHeight(int width);
    void setScreenSize(const QSize &size) { m_screenSize = size; }

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Clicks on the panel stay here and never reach the barrier.
    void mousePressEvent(QMouseEvent *event) override;

private:
    void finish(std::optional<QVariant> value);

    QColor m_background;
    bool m_scrollControlled;
    bool m_atBottom = false;
    bool m_barrierDismissible = true;
    std::shared_ptr<SheetResult> m_result;
    QWidget *m_content = nullptr;
    QWidget *m_frame = nullptr; // the content, or the scroll area around it
    QSize m_screenSize;
    QColor m_barrier = QColor(0, 0, 0, 0x8A);
    int m_maxWidth = AdaptiveSheetGeometry::kMaxWidth;
    int m_corner = AdaptiveSheetGeometry::kCorner;
    QColor m_outline;
    double m_outlineWidth = 0;
    QString m_barrierLabel;
    QPointer<QWidget> m_returnFocus;
    std::optional<SheetEntrance> m_entrance;
    QPointer<SheetEntranceEffect> m_entranceEffect;
};

// The layer above the pages where sheets and dialogs open, each over a dimmed
// barrier; a click on the barrier or Escape dismisses the top one. The top
// sheet keeps the keyboard: Tab and Shift+Tab go round its own controls only,
// nothing behind the barrier can take the focus, and the focus goes back to
// where it was when the sheet closes.
class ModalLayer : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBarrierAlpha = 0x8A;

    explicit ModalLayer(QWidget *parent);
    static ModalLayer *of(const QWidget *widget);

    void open(AdaptiveSheet *sheet);
    AdaptiveSheet *top() const;
    int count() const;
    void relayout();

    // The controls of sheet that Tab reaches, in focus-chain order.
    static QList<QWidget *> tabStops(const QWidget *sheet);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void removeSheet(AdaptiveSheet *sheet);
    void keepFocusInside(QWidget *old, QWidget *now);
    void labelBarrier();

    std::vector<QPointer<AdaptiveSheet>> m_sheets;
    bool m_refocusing = false;
    // The control Tab or Shift+Tab last moved to, and how.
    QPointer<QWidget> m_tabbedTo;
    Qt::FocusReason m_tabbedReason = Qt::TabFocusReason;
};

struct AdaptiveSheetOptions {
    std::optional<QColor> backgroundColor; // default: the theme's raised surface
    bool isScrollControlled = false;       // true: the content scrolls itself
    bool atBottom = false;                 // a bottom sheet instead of a centred dialog
    bool barrierDismissible = true;        // false: only the content closes it
    std::optional<QColor> barrierColor;    // default: black at 54 %
    std::optional<int> maxWidth;           // default: 560
    std::optional<int> cornerRadius;       // default: 24 (centred dialogs)
    double outlineWidth = 0;               // > 0: an edge line in the theme's dialog border colour
    QString barrierLabel;                  // announced for the barrier; default none
    std::optional<SheetEntrance> entrance; // default: the dialog shows at once
};

// Builds the content; the sheet is its parent and the way to close it.
using AdaptiveSheetBuilder = std::function<QWidget *(AdaptiveSheet *sheet)>;

// Opens a modal panel over the window: a centred dialog of bounded size.
// Completes with the value the content closes it with, or empty when the user
// dismisses it (or there is no modal layer above context).
QCoro::Task<std::optional<QVariant>> showAdaptiveSheetValue(QWidget *context, AdaptiveSheetBuilder builder,
                                                            AdaptiveSheetOptions options = {});

template<typename T = QVariant>
QCoro::Task<std::optional<T>> showAdaptiveSheet(QWidget *context, AdaptiveSheetBuilder builder,
                                                AdaptiveSheetOptions options = {})
{
    const std::optional<QVariant> value = co_await showAdaptiveSheetValue(context, std::move(builder), options);
    if (!value)
        co_return std::nullopt;
    if constexpr (std::is_same_v<T, QVariant>) {
        co_return *value;
    } else {
        if (!value->template canConvert<T>())
            co_return std::nullopt;
        co_return value->template value<T>();
    }
}
