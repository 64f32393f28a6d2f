#pragma once

#include "core/design/zq_text_style.h"

#include <QString>
#include <QWidget>
#include <vector>

// One destination of a navigation bar or rail.
struct ZQDestination {
    QString icon;         // unselected, e.g. "home_outlined"
    QString selectedIcon; // e.g. "home_rounded"
    QString label;
};

// Shared behaviour of the bar and the rail: destinations, the selected one,
// hover, and clicks that select.
class ZQNavigationBase : public QWidget {
    Q_OBJECT
    // Labels cut at the current size (layout check).
    Q_PROPERTY(QString zqTextCut READ textCut)
public:
    explicit ZQNavigationBase(QWidget *parent = nullptr);

    void setDestinations(std::vector<ZQDestination> destinations);
    const std::vector<ZQDestination> &destinations() const { return m_destinations; }
    void setCurrentIndex(int index);
    int currentIndex() const { return m_current; }
    // The area of one destination, in widget coordinates.
    virtual QRect destinationRect(int index) const = 0;
    // Empty when every label shows whole.
    QString textCut() const;

signals:
    void destinationSelected(int index);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    int indexAt(const QPoint &pos) const;
    // The widest label in either of the two label styles.
    int widestLabel(const ZQTextStyle &label, const ZQTextStyle &selected) const;
    // The room a label gets in its destination.
    virtual qreal labelRoom(int index) const = 0;
    virtual ZQTextStyle labelStyle(int index) const = 0;

    std::vector<ZQDestination> m_destinations;
    int m_current = 0;
    int m_hovered = -1;
};

// The bottom navigation bar: 68 high, one equal slot per destination, the
// icon on a pill indicator with its label below. No slot is narrower than
// its indicator or its label.
class ZQNavigationBar : public ZQNavigationBase {
    Q_OBJECT
public:
    explicit ZQNavigationBar(QWidget *parent = nullptr);
    QRect destinationRect(int index) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    qreal labelRoom(int index) const override;
    ZQTextStyle labelStyle(int index) const override;
};

// The side navigation rail: compact (labels under the icons, at least 88
// wide) or extended (labels beside the icons, at least 208 wide), with an
// optional view at its top. It widens for labels that need more room.
class ZQNavigationRail : public ZQNavigationBase {
    Q_OBJECT
public:
    static constexpr int kCompactWidth = 88;
    static constexpr int kExtendedWidth = 208;

    explicit ZQNavigationRail(QWidget *parent = nullptr);
    void setExtended(bool extended);
    bool extended() const { return m_extended; }
    // A view above the destinations (the rail takes ownership).
    void setLeading(QWidget *leading);
    QRect destinationRect(int index) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    qreal labelRoom(int index) const override;
    ZQTextStyle labelStyle(int index) const override;

private:
    int destinationsTop() const;

    bool m_extended = false;
    QWidget *m_leading = nullptr;
};
